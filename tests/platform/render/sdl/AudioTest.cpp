/*
 * Drives the SDL audio service with the shipped sound files on a driver that needs no hardware.
 * SetUp() prepares the environment and the resource root and then creates the mixer. The tests
 * play, pause or set volumes and read the state back, with the captured log as a second result, as
 * failures to load are reported there.
 */
#include "platform/files/Files.h"
#include "platform/services/sdl/SdlAudio.h"
#include "platform/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace platform::services::sdl {
namespace {

// The mixer on SDL's dummy sound driver: the real decoding and mixing, no sound card.
class SdlMixer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        Files::setResourceRoot(LUMBROOK_RES_DIR);
        // Comes after the driver choice above, because SDL reads that variable when it initialises
        // audio.
        audio = SdlAudio::create();
        ASSERT_NE(audio, nullptr) << log.dump();
    }
    void TearDown() override
    {
        // The mixer goes first, while the resource root it played from is still set.
        audio.reset();
        Files::setResourceRoot({});
    }

    // Declared ahead of the mixer, so it is destroyed after it and also catches what create()
    // logs.
    platform::testing::LogCapture log;
    std::shared_ptr<SdlAudio> audio;
};

TEST_F(SdlMixer, PlaysTheShippedLoopsAndPausesAndResumes)
{
    for (const char* tune : {"music/bgmusic/login.mp3", "music/bgmusic/maincity.mp3", "music/bgmusic/fight.mp3"}) {
        audio->playMusic(tune, true);
        EXPECT_TRUE(audio->isMusicPlaying()) << tune << "\n" << log.dump();
    }
    // A paused tune counts as not playing, though it can be resumed.
    audio->pauseMusic();
    EXPECT_FALSE(audio->isMusicPlaying());
    audio->resumeMusic();
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->stopMusic();
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_FALSE(log.hasError()) << log.dump();
}

TEST_F(SdlMixer, EffectsPlayOnTheirOwnChannels)
{
    const int a = audio->playEffect("music/eff/button.mp3", false);
    const int b = audio->playEffect("music/eff/win.mp3", true);
    // 0 is the answer for an effect that could not be played, so a real one has to be above it.
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_NE(a, b);
    audio->stopAllEffects();
    EXPECT_FALSE(log.hasError()) << log.dump();
}

TEST_F(SdlMixer, MissingOrBrokenFilesLogOnceAndPlayNothing)
{
    log.expectError("music/eff/none.mp3");
    log.expectError("config/musicandeff.json");
    // Three rounds must leave one log line per file, so a bad sound requested again and again does
    // not flood the log.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(audio->playEffect("music/eff/none.mp3", false), 0);
        audio->playMusic("config/musicandeff.json", true); // a file, but not sound
    }
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_EQ(log.count(LogLevel::Error, "music/eff/none.mp3"), 1u) << log.dump();
    EXPECT_EQ(log.count(LogLevel::Error, "config/musicandeff.json"), 1u) << log.dump();
}

TEST_F(SdlMixer, VolumesAreClampedToZeroToOne)
{
    // Out-of-range values move to the nearest limit: 1.7 becomes 1 and -0.5 becomes 0, while 0.25
    // is kept as it is.
    audio->setMusicVolume(1.7f);
    EXPECT_FLOAT_EQ(audio->getMusicVolume(), 1.0f);
    audio->setEffectsVolume(-0.5f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.0f);
    audio->setMusicVolume(0.25f);
    EXPECT_FLOAT_EQ(audio->getMusicVolume(), 0.25f);
}

} // namespace
} // namespace platform::services::sdl
