/*
 * Checks the music and effect switches, what they store, and which sounds reach the audio service.
 * Tests call the manager and then read the audio service's state and the key-value store, the two
 * places its work shows. A restart is imitated by reopening the store and building a new manager,
 * so settings have to survive through stored text alone. Turning music off pauses it rather than
 * dropping the tune, which decides what is heard when it comes back on.
 */
#include "game/shell/ui/MusicMgr.h"

#include <gtest/gtest.h>

#include "ShellUiTest.h"

namespace game {
namespace {

using platform::services::AudioOp;

class MusicMgrTest : public testing::ShellUiTest {
protected:
    // Looks the manager up on each call, so a test that restarts does not hold on to the earlier
    // one.
    musicMgr& mgr() { return *qz.G_audio; }
    std::string stored(std::string_view key) { return platform::Storage::getInstance().getString(key); }
    // The values go in before the manager is rebuilt, because it takes its settings from the
    // store. An empty list restarts with whatever the switches saved before.
    void storeAndRestart(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const auto& [k, v] : values)
            platform::Storage::getInstance().setString(k, v);
        // A restart: the store is opened again and the manager reads it.
        platform::Storage::resetInstance();
        newAudioManager();
    }
};

TEST_F(MusicMgrTest, FirstRunHasBothOnAtTheDefaultVolumes)
{
    EXPECT_TRUE(mgr().getMusicState());
    EXPECT_TRUE(mgr().getEffState());
    EXPECT_FLOAT_EQ(audio->getMusicVolume(), 0.8f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
    // Reading writes nothing: the keys stay empty until a switch is flipped.
    EXPECT_TRUE(platform::Storage::getInstance().keys().empty());
}

TEST_F(MusicMgrTest, StoredSettingsAreReadBack)
{
    // A stored volume of "0" is a real setting and must not be taken for a missing one, which
    // would bring back 0.8.
    storeAndRestart({{"isPlayBgMusic", "false"}, {"isPlayEff", "no"}, {"MusicVolume", "0"}, {"EffectsVolume", "0.5"}});
    EXPECT_FALSE(mgr().getMusicState());
    EXPECT_FALSE(mgr().getEffState()); // any text but "true" is off
    EXPECT_FLOAT_EQ(audio->getMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.5f);
}

TEST_F(MusicMgrTest, SwitchesPersistTheirStateAndVolumeAcrossARestart)
{
    mgr().switchMusic();
    mgr().switchEffect();
    EXPECT_EQ(stored("isPlayBgMusic"), "false");
    EXPECT_EQ(stored("MusicVolume"), "0");
    EXPECT_EQ(stored("isPlayEff"), "false");
    EXPECT_EQ(stored("EffectsVolume"), "0");
    EXPECT_FLOAT_EQ(audio->getMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.0f);

    storeAndRestart({});
    EXPECT_FALSE(mgr().getMusicState());
    EXPECT_FALSE(mgr().getEffState());
    EXPECT_FLOAT_EQ(audio->getMusicVolume(), 0.0f);

    // Switching off has overwritten the stored volumes with 0, so switching on cannot restore them
    // from there; it goes back to the defaults, 0.8 and 1.
    mgr().switchMusic();
    mgr().switchEffect();
    EXPECT_EQ(stored("isPlayBgMusic"), "true");
    EXPECT_EQ(stored("MusicVolume"), "0.8");
    EXPECT_EQ(stored("isPlayEff"), "true");
    EXPECT_EQ(stored("EffectsVolume"), "1");
    EXPECT_FLOAT_EQ(audio->getMusicVolume(), 0.8f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
}

TEST_F(MusicMgrTest, TuneAskedForWhileOffPlaysWhenSwitchedOn)
{
    storeAndRestart({{"isPlayBgMusic", "false"}});
    // The request is remembered although nothing starts, and the switch later uses it to start the
    // tune.
    mgr().playBGM("login");
    EXPECT_TRUE(audio->getMusic().empty());
    mgr().switchMusic();
    EXPECT_EQ(audio->getMusic(), "music/bgmusic/login.mp3");
    EXPECT_TRUE(audio->isMusicLooping());
    EXPECT_EQ(stored("isPlayBgMusic"), "true");
    EXPECT_EQ(stored("MusicVolume"), "0.8");
}

TEST_F(MusicMgrTest, SwitchingBackOnResumesThePausedTuneNotTheLastAskedFor)
{
    mgr().playBGM("login");
    mgr().switchMusic();
    EXPECT_TRUE(audio->isMusicPaused());
    // The newer request updates the last tune but does not replace the paused one, so resuming
    // brings back "login".
    mgr().playBGM("maincity");
    EXPECT_EQ(mgr().getLastTune(), "maincity");
    mgr().switchMusic();
    EXPECT_EQ(audio->getMusic(), "music/bgmusic/login.mp3");
    EXPECT_FALSE(audio->isMusicPaused());
}

TEST_F(MusicMgrTest, EffectsByTextIdOnly)
{
    mgr().playEffById("1003");
    mgr().playEffById(1003);       // a number is another id
    mgr().playEffById("999999");   // no record
    mgr().playEffById("1004", true);
    EXPECT_EQ(audio->getPlayedEffects(), (std::vector<std::string>{"music/eff/button.mp3", "music/eff/award.mp3"}));
    EXPECT_EQ(audio->getActiveEffects().size(), 1u);

    mgr().switchEffect();
    // Clears the two effects recorded above, so the check below sees only what is played while the
    // switch is off.
    audio->clearCalls();
    mgr().playEffById("1003");
    EXPECT_TRUE(audio->getPlayedEffects().empty());
}

TEST_F(MusicMgrTest, EffectWhoseFileIsMissingPlaysNothing)
{
    // The record is added straight to the table so that the id lookup succeeds; the missing file
    // alone is what stops playback.
    mgr().cfg["77"] = Value{{"itemid", "77"}, {"musicname", "missing_sound"}};
    mgr().playEffById("77");
    EXPECT_TRUE(audio->getPlayedEffects().empty());
}

TEST(ComboEffectId, CountsAboveEightSoundAsEight)
{
    struct Case {
        int combo;
        const char* id;
    };
    // The id is 10012 + min(combo, 8): a combo of 2 gives 10014, while 8, 9 and 20 share 10020.
    const Case cases[] = {{1, "10013"}, {2, "10014"}, {8, "10020"}, {9, "10020"}, {20, "10020"}, {0, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(comboEffectId(c.combo), c.id) << c.combo;
}

TEST_F(MusicMgrTest, StartupVolumesAreClamped)
{
    setStartupVolumes();
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
    // A first run leaves music at 0.8, so this call overrides the volume the manager had applied.
    EXPECT_FLOAT_EQ(audio->getMusicVolume(), 0.7f);
}

} // namespace
} // namespace game
