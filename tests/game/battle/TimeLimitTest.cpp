// The battle manager, the time limit of timed stages and the world-boss battle it ends.
#include "tests/game/battle/BattleTest.h"

#include "game/battle/stageView.h"
#include "game/layers/CountdownMgr.h"
#include "game/link/Proto.h"
#include "game/progression/ProgressionHooks.h"
#include "platform/storage/Storage.h"
#include "platform/ui/Text.h"

namespace battle::testing {
namespace {

namespace gs = board::gameState;

// Starts one layout twice, through the panel and straight through the manager, and compares what
// the two scenes were set up with. Both ways have to pass on the same settings.
TEST_F(BattleTest, StartBattleAndTheStagePanelGiveTheSameScene)
{
    game::stageData::getInstance()->setCurStage(4);
    auto panel = std::dynamic_pointer_cast<stageView>(makeStageView("stage"));
    ASSERT_NE(panel, nullptr);
    director().getRunningScene()->addChild(panel);
    panel->showEvent(game::Value());
    // Read before the panel starts its battle, so the direct start is given the value the panel
    // had and not one changed by that start.
    const bool firstIn = game::stageData::getInstance()->isFirstIn;
    ASSERT_TRUE(panel->stageBattle());
    runFrames(60); // the power flight
    auto* fromPanel = dynamic_cast<eliminateGmaeScene*>(director().getRunningScene());
    ASSERT_NE(fromPanel, nullptr);
    const int layout = game::stageData::getInstance()->getCfgStageId().get<int>();

    ASSERT_TRUE(battleMgr::getInstance()->startBattle(layout, {}, firstIn));
    // The direct start has no power flight, so one frame is enough to bring its scene up.
    runFrames(1);
    auto* fromMgr = dynamic_cast<eliminateGmaeScene*>(director().getRunningScene());
    ASSERT_NE(fromMgr, nullptr);
    ASSERT_NE(fromMgr, fromPanel) << "pushed over the first";
    // The first scene is still read here, which needs it to stay alive beneath the second.
    EXPECT_EQ(fromMgr->stageId, fromPanel->stageId);
    EXPECT_EQ(fromMgr->subType, fromPanel->subType);
    EXPECT_EQ(fromMgr->_isNeedUpdateOnOp, fromPanel->_isNeedUpdateOnOp);
    EXPECT_EQ(fromMgr->_curPickOnList, fromPanel->_curPickOnList);
    EXPECT_EQ(fromMgr->getChildByName("battleLoading") != nullptr, fromPanel->getChildByName("battleLoading") != nullptr);

    EXPECT_FALSE(battleMgr::getInstance()->startBattle(99999)) << "no row: nothing pushed";
    EXPECT_EQ(director().getRunningScene(), fromMgr);
}

// Runs the battle clock through the countdown manager, which must be started before a battle
// opens. Requests are recorded with their bodies, so a test can read what was reported.
class TimeLimit : public BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        game::CountdownMgr::getInstance()->startLifeCycle();
        game::progression::setSenderForTest(
            [this](int id, std::optional<game::Value> body, game::ReplyCallback, bool) { sent.emplace_back(id, body); });
    }
    void TearDown() override
    {
        game::progression::setSenderForTest({});
        BattleTest::TearDown();
    }
    /// Stage 13: 60 seconds, no target.
    void openTimed()
    {
        ASSERT_NE(startBattle(13), nullptr);
        ASSERT_TRUE(runUntilIdle());
        ASSERT_TRUE(data().getStageTime());
    }
    // "?" stands for no label, so an empty string after the end means that the label is still
    // there and has been cleared.
    std::string timeText() { return battle()._stageTime ? battle()._stageTime->getString() : "?"; }
    std::vector<std::pair<int, std::optional<game::Value>>> sent;
};

TEST_F(TimeLimit, TheClockCountsDownAndItsEndWinsAnIdleBoard)
{
    openTimed();
    ASSERT_NE(battle().stopBt, nullptr);
    EXPECT_FALSE(battle().stopBt->isVisible()) << "a timed stage has no pause";
    runFor(1.0);
    const std::string first = timeText();
    // Two values are allowed because settling the board also takes some time off the clock.
    EXPECT_TRUE(first == "00:00:59" || first == "00:00:58") << first;
    runFor(30.0);
    // Comparing as text works because the fields have a fixed width: "00:00:29" sorts before
    // "00:00:59".
    EXPECT_LT(timeText(), first);
    EXPECT_FALSE(battle().isOver());
    // 1 + 30 + 31 = 62 seconds in all, past the limit of 60.
    runFor(31.0);
    EXPECT_TRUE(log().contains("倒计时借宿x"));
    EXPECT_EQ(timeText(), "");
    EXPECT_TRUE(battle()._bossEnd);
    EXPECT_TRUE(battle()._isWin.value_or(false)) << "won with no target met";
    EXPECT_EQ(log().count(platform::LogLevel::Info, "倒计时借宿x"), 1u);
}

// Where the board is when the time runs out.
enum class When { Moving, Aiming };

class TimeUp : public TimeLimit, public ::testing::WithParamInterface<When> {};

// Calls bossTimeEnd directly instead of waiting out the minute, so the end falls exactly in the
// wanted state. In both states the end is noted at once, but the win is only required after the
// board has come to rest.
TEST_P(TimeUp, WinsOnlyOnceTheBoardHasSettled)
{
    openTimed();
    const When when = GetParam();
    if (when == When::Moving) {
        const BotMove m = firstSwap();
        // Twenty frames after the drag the board is still busy, which the assertion below confirms
        // before the time is ended.
        drag(m.x1, m.y1, m.x2, m.y2);
        runFrames(20);
        ASSERT_NE(battle().state(), gs::nor) << "the swap's clear still runs";
    } else {
        // Puts the board into aiming by hand, with an item in use and no cell chosen yet.
        battle()._curUseId = 203001;
        battle().setState(gs::onUseItem);
    }
    battle().bossTimeEnd();
    EXPECT_TRUE(battle()._bossEnd);
    EXPECT_TRUE(battle().isTriggerComplete());
    if (when == When::Moving)
        EXPECT_FALSE(battle().isOver()) << "no win mid-cascade";
    else
        EXPECT_FALSE(battle()._curUseId) << "the aim is given up";
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(battle()._isWin.value_or(false));
}

INSTANTIATE_TEST_SUITE_P(Table, TimeUp, ::testing::Values(When::Moving, When::Aiming),
    [](const auto& info) { return info.param == When::Moving ? std::string("Moving") : std::string("Aiming"); });

TEST_F(TimeLimit, AWorldBossBattleShowsDamageNoBannerAndReportsItWhenItsClockEnds)
{
    // A known value put in beforehand, so that finding "5" at the end shows that the win wrote
    // nothing over it.
    platform::Storage::getInstance().setString(game::stageData::kCurStageKey, "5");
    ASSERT_NE(startWorldBoss(9001), nullptr);
    EXPECT_EQ(battle().subType, board::levelType::worldBoss);
    // Steps one frame at a time so that the banner is looked for as soon as the battle is ready;
    // the limit of 600 keeps a stuck start from hanging the test.
    for (int i = 0; i < 600 && !battle().isInit(); ++i)
        runFrames(1);
    ASSERT_TRUE(battle().isInit());
    EXPECT_EQ(battle().getChildByName("startBanner"), nullptr) << "no start banner";
    auto* damage = dynamic_cast<platform::ui::Text*>(battle().targetBg->getChildByName("damageTx"));
    ASSERT_NE(damage, nullptr);
    battle().updateScore(1299);
    // The label shows whole hundreds of the score and drops the rest: 1299 gives 12.
    EXPECT_EQ(damage->getString(), "12");
    // Taken before the clock runs out and with no move made afterwards, so the reported score must
    // equal it.
    const long long expected = battle().bossDamage();
    ASSERT_TRUE(runUntilIdle());
    runFor(61.0);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_TRUE(battle()._isWin.value_or(false));
    const auto it = std::find_if(sent.begin(), sent.end(), [](const auto& s) { return s.first == 271; });
    ASSERT_NE(it, sent.end());
    ASSERT_TRUE(it->second);
    EXPECT_EQ((*it->second)["score"], expected);
    // Ties the number searched for above to the named request, so a change to the constant shows
    // up here.
    EXPECT_EQ(game::Proto::worldBoss::settlement, 271);
    EXPECT_EQ(platform::Storage::getInstance().getString(game::stageData::kCurStageKey), "5")
        << "a world-boss win stores no stage";
}

} // namespace
} // namespace battle::testing
