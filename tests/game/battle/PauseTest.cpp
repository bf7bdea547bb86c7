// The pause panel holds the board as it stands and gives it back as it was; its buttons.
#include "tests/game/battle/BattleTest.h"

#include "game/shell/ui/MusicMgr.h"

namespace battle::testing {
namespace {

namespace gs = board::gameState;

// Each test opens stage 1, lets the board come to rest, and then stops it through the panel,
// opened either directly or by its on-screen button. What the tests compare is the state, the tile
// positions and the count of settled turns before, during and after the stop. The last two tests
// work the panel's own buttons and follow them through the confirm box they open.
class Pause : public BattleTest {
protected:
    void open()
    {
        ASSERT_NE(startBattle(1), nullptr);
        ASSERT_TRUE(runUntilIdle());
    }
    // Writes the children of the element layer in child order, so a tile at (32, 64) gives
    // "32.000000,64.000000;". Two snapshots differ when a tile moves by a visible amount, and also
    // when a child is added or removed.
    std::string tilePositions()
    {
        std::string out;
        for (const auto& c : view().getObjLayer()->getChildren())
            out += std::to_string(c->getPositionX()) + "," + std::to_string(c->getPositionY()) + ";";
        return out;
    }
};

TEST_F(Pause, WhileFallingTheBoardStandsStillAndFallsOnAfterTheClose)
{
    open();
    const BotMove m = firstSwap();
    drag(m.x1, m.y1, m.x2, m.y2);
    int frames = 0;
    // The swap is animated before anything falls, so the driver is polled frame by frame. The
    // limit of 600 frames turns a fall that never starts into a failure instead of an endless
    // loop.
    while (!battle().driver()->busy() && frames++ < 600)
        runFrames(1);
    ASSERT_TRUE(battle().driver()->busy()) << "nothing fell";
    const int settled = battle().turnsSettled();
    // Taken in the middle of the fall, because closing the panel has to bring back this very state
    // and not simply the idle one.
    const int was = battle().state();
    battle().createStopPanel();
    ASSERT_NE(battle().getChildByName("stopNode"), nullptr);
    ASSERT_NE(battle().getChildByName("maskBt_stop"), nullptr);
    EXPECT_EQ(battle().state(), gs::stop);
    const std::string before = tilePositions();
    runFor(3.0);
    EXPECT_EQ(tilePositions(), before) << "no tile moves under the panel";
    EXPECT_EQ(battle().turnsSettled(), settled);
    EXPECT_FALSE(battle().isIdleForInput());
    EXPECT_TRUE(tap("exit_bt"));
    EXPECT_EQ(battle().getChildByName("stopNode"), nullptr);
    EXPECT_EQ(battle().state(), was) << "given back as it was";
    ASSERT_TRUE(runUntilIdle());
    // The count was read during the fall, so the interrupted move must add exactly one turn once
    // the panel is closed, neither losing it nor counting it twice.
    EXPECT_EQ(battle().turnsSettled(), settled + 1);
    EXPECT_EQ(tilesAgainstModel(), "");
}

TEST_F(Pause, AnAimIsGivenUpAndABracketClosingBehindThePanelSettlesOnlyAfterIt)
{
    open();
    // The aim is put together by hand from an id and the onUseItem state, without going through
    // useItem.
    battle()._curUseId = 203001;
    battle().setState(gs::onUseItem);
    battle().createStopPanel();
    EXPECT_FALSE(battle()._curUseId) << "the aim is given up";
    const int settled = battle().turnsSettled();
    // This pair opens and closes one animation bracket. Without the panel, the turn would settle
    // on the next frame.
    battle().changeGameState(gs::moving);
    battle().changeGameState(gs::nor);
    runFor(1.0);
    EXPECT_EQ(battle().state(), gs::stop) << "a bracket ending behind the panel keeps the stop";
    EXPECT_EQ(battle().turnsSettled(), settled) << "no turn settles under the panel";
    // Closing releases the turn end that was held back, which is why the count rises by one only
    // from here on.
    battle().closeStopPanel();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(battle().turnsSettled(), settled + 1);
    EXPECT_EQ(battle().state(), gs::nor);
}

TEST_F(Pause, TheButtonsSwitchTheSoundAndLeaveAfterAConfirm)
{
    open();
    EXPECT_TRUE(tap("stopBt"));
    ASSERT_TRUE(battle().isPaused());
    auto audio = game::musicMgr::getInstance();
    const bool music = audio->getMusicState();
    auto* musicBt = battle().getChildByName("stopNode")->findByName("music_bt");
    EXPECT_TRUE(tap("music_bt"));
    EXPECT_NE(audio->getMusicState(), music);
    // The mark shows while the music is off. If the music was on, music is true, the tap turns it
    // off and the mark must be visible, so the old value is the expected visibility.
    EXPECT_EQ(musicBt->findByName("img")->isVisible(), music) << "the off mark follows the switch";
    EXPECT_TRUE(tap("music_bt"));
    EXPECT_EQ(audio->getMusicState(), music);

    EXPECT_TRUE(tap("exit_battle"));
    runFrames(2);
    EXPECT_TRUE(tap("tips_cancel"));
    runFrames(2);
    EXPECT_FALSE(log().contains("battle: left")) << "cancelled: nothing changes";
    EXPECT_TRUE(battle().isPaused());
    EXPECT_TRUE(tap("exit_battle"));
    runFrames(2);
    EXPECT_TRUE(tap("tips_confirm"));
    runFrames(2);
    EXPECT_TRUE(log().contains("battle: left"));
}

TEST_F(Pause, RestartOpensTheRetryPanel)
{
    open();
    battle().createStopPanel();
    EXPECT_TRUE(tap("again_bt"));
    runFrames(2);
    EXPECT_TRUE(tap("tips_confirm"));
    runFrames(2);
    ASSERT_NE(battle().getChildByName("retryPanel"), nullptr);
    runFrames(40); // the start button grows in as the goals land
    EXPECT_TRUE(tap("start_bt"));
    runFrames(60); // the power flight
    // battle() still refers to the first scene, so the new one is taken from the director. A
    // different pointer with the same stage number shows a fresh battle, not the old one resumed.
    auto* next = dynamic_cast<eliminateGmaeScene*>(director().getRunningScene());
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, &battle());
    EXPECT_EQ(next->stageId, 1);
}

} // namespace
} // namespace battle::testing
