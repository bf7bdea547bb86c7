/*
 * Exercises the audio interface through a recording implementation, which logs calls and tracks
 * player state, and a silent one, which serves as the fallback. It also checks the process-wide
 * Services registry, where optional services are null when absent but audio is reachable even
 * after a reset.
 */
#include "platform/services/NullAudio.h"
#include "platform/services/RecordingAudio.h"
#include "platform/services/Services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform::services {
namespace {

TEST(RecordingAudio, KeepsALogAndThePlayerState)
{
    RecordingAudio audio;
    audio.playMusic("music/bgmusic/login.mp3", true);
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.pauseMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_TRUE(audio.isMusicPaused());
    audio.resumeMusic();
    const int once = audio.playEffect("music/eff/click.mp3", false);
    const int loop = audio.playEffect("music/eff/rain.mp3", true);
    // Zero is what the silent implementation returns for an effect, so a recorded effect must have
    // another id.
    EXPECT_NE(once, 0);
    EXPECT_NE(once, loop);
    // The one-shot effect is logged but not held as active; only the looping one stays until it is
    // stopped.
    EXPECT_EQ(audio.getActiveEffects(), (std::map<int, std::string>{{loop, "music/eff/rain.mp3"}}));
    audio.preloadEffect("music/eff/win.mp3");
    audio.stopAllEffects();
    EXPECT_TRUE(audio.getActiveEffects().empty());
    audio.stopMusic();
    EXPECT_EQ(audio.getMusic(), "");

    const std::vector<AudioOp> ops = {AudioOp::PlayMusic, AudioOp::PauseMusic, AudioOp::ResumeMusic, AudioOp::PlayEffect,
        AudioOp::PlayEffect, AudioOp::PreloadEffect, AudioOp::StopAllEffects, AudioOp::StopMusic};
    // Stops the test on a length mismatch, since the loop below indexes the log by position.
    // Queries such as isMusicPlaying leave no entry.
    ASSERT_EQ(audio.getCalls().size(), ops.size());
    for (std::size_t i = 0; i < ops.size(); ++i)
        EXPECT_EQ(audio.getCalls()[i].op, ops[i]) << i;
    EXPECT_TRUE(audio.getCalls()[0].loop);
    EXPECT_EQ(audio.getCalls()[4].id, loop);
    EXPECT_EQ(audio.getPlayedEffects(), (std::vector<std::string>{"music/eff/click.mp3", "music/eff/rain.mp3"}));
}

TEST(Audio, VolumesAreClampedForEveryImplementation)
{
    // Pairs of input and expected volume. NaN needs care: it compares false with both bounds, so a
    // plain clamp would let it through, and here it must become 0.
    const std::vector<std::pair<float, float>> cases = {
        {0.8f, 0.8f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {1.4f, 1.0f}, {-0.5f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {std::numeric_limits<float>::infinity(), 1.0f},
    };
    RecordingAudio recording;
    NullAudio null;
    for (Audio* audio : {static_cast<Audio*>(&recording), static_cast<Audio*>(&null)}) {
        for (const auto& [in, out] : cases) {
            audio->setMusicVolume(in);
            audio->setEffectsVolume(in);
            EXPECT_EQ(audio->getMusicVolume(), out) << in;
            EXPECT_EQ(audio->getEffectsVolume(), out) << in;
        }
    }
    // Each case logs two calls, music then effects, so entry 6 is the music call of the fourth
    // case: 1.4 in, 1.0 stored.
    EXPECT_EQ(recording.getCalls()[6].op, AudioOp::MusicVolume);
    EXPECT_EQ(recording.getCalls()[6].volume, 1.0f) << "the log holds the clamped value";
}

TEST(Services, AnAbsentServiceIsTheDesktopPath)
{
    // The registry outlives a single test, so start from its empty state.
    Services::reset();
    EXPECT_EQ(Services::nativeHost(), nullptr);
    EXPECT_EQ(Services::adverts(), nullptr);
    EXPECT_EQ(Services::socialLogin(), nullptr);
    EXPECT_EQ(Services::crashReporter(), nullptr);
    Services::audio().playMusic("music/bgmusic/login.mp3", true); // no device: plays nothing, no crash
    EXPECT_EQ(Services::audio().playEffect("music/eff/a.mp3", false), 0);

    auto recording = std::make_shared<RecordingAudio>();
    Services::setAudio(recording);
    Services::audio().playEffect("music/eff/a.mp3", false);
    EXPECT_EQ(recording->getPlayedEffects().size(), 1u);
    Services::reset();
    // The local shared pointer keeps the recording alive, so its address cannot be reused and the
    // comparison is meaningful.
    EXPECT_NE(&Services::audio(), recording.get());
    EXPECT_FALSE(Services::audio().isMusicPlaying()) << "reset clears the fallback's state too";
}

} // namespace
} // namespace platform::services
