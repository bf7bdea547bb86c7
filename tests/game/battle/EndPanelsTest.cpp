// The end of a stage: the reward sums and titles, the once rules of the banner and the reward
// panel, the lose panel and its one retry panel.
#include "tests/game/battle/BattleTest.h"

#include "game/battle/WinRewards.h"
#include "game/battle/stageView.h"
#include "platform/storage/Storage.h"

namespace battle::testing {
namespace {

struct RewardCase {
    const char* name;
    std::map<int, int> award;
    long long endScore;
    bool doubled;
    std::optional<FiredCard> card;
    long long coins, coinBonus, diamondBonus;
    bool counted;
};

class Rewards : public ::testing::TestWithParam<RewardCase> {};

TEST_P(Rewards, CoinsScoreDoublingAndTheCardBonus)
{
    const RewardCase& c = GetParam();
    const WinReward r = winReward(c.award, c.endScore, c.doubled, c.card);
    EXPECT_EQ(r.coins, c.coins);
    EXPECT_EQ(r.coinBonus, c.coinBonus);
    EXPECT_EQ(r.diamondBonus, c.diamondBonus);
    EXPECT_EQ(r.cardCounted, c.counted);
}

INSTANTIATE_TEST_SUITE_P(Table, Rewards,
    ::testing::Values(RewardCase{"DoubleCoinStage", {{kCoinItem, 100}}, 12345, true, std::nullopt, 446, 0, 0, false},
        RewardCase{"TypeOneCardAt20", {{kCoinItem, 100}}, 12345, false, FiredCard{1, 20}, 223, 20, 0, true},
        RewardCase{"NoCoinAwardStillPaysTheScore", {{202001, 1}}, 999, false, std::nullopt, 9, 0, 0, false},
        RewardCase{"DiamondCard", {{kDiamondItem, 10}}, 0, false, FiredCard{2, 50}, 0, 0, 5, true},
        RewardCase{"OtherSkillTypeCountsNot", {{kCoinItem, 100}}, 0, false, FiredCard{4, 50}, 100, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WinRules, TitlesCardChoiceAndLeadOn)
{
    struct Title {
        int moves;
        bool en;
        const char* file;
    };
    for (const Title& t : {Title{0, true, "Closecall.png"}, Title{1, false, "Closecall_ch.png"},
             Title{2, true, "Welldone.png"}, Title{14, false, "Welldone_en.png"}, Title{15, true, "Victory.png"},
             Title{15, false, "Victory_en.png"}})
        EXPECT_EQ(winTitle(t.moves, t.en, false), std::string("tex/common/battle/") + t.file) << t.moves;
    EXPECT_EQ(winTitle(20, true, true), "tex/common/battle/boss_end_1_en.png");

    EXPECT_TRUE(leadsToCardChoice(3, false));
    EXPECT_TRUE(leadsToCardChoice(6, false));
    EXPECT_FALSE(leadsToCardChoice(3, true)) << "never in a world-boss battle";
    EXPECT_FALSE(leadsToCardChoice(4, false));

    EXPECT_TRUE(leadsToNextStage(false, 7, false, false));
    EXPECT_FALSE(leadsToNextStage(false, 6, false, false));
    EXPECT_FALSE(leadsToNextStage(false, 7, true, false)) << "a stage with a Gift goes back to the hub";
    EXPECT_FALSE(leadsToNextStage(true, 7, false, false));
    EXPECT_FALSE(leadsToNextStage(false, 7, false, true));
}

class EndPanels : public BattleTest {
protected:
    BotMove aMatch()
    {
        for (const auto& m : legalMoves(battle()))
            if (!m.tap)
                return m;
        ADD_FAILURE() << "no swap on the board";
        return {};
    }
    /// Wins stage 1 with one move left to make.
    void winStageOne()
    {
        ASSERT_NE(startBattle(1), nullptr);
        ASSERT_TRUE(runUntilIdle());
        for (auto& [id, t] : data().getTargetList())
            t.num = 0;
        data().step = 1;
        const BotMove m = aMatch();
        drag(m.x1, m.y1, m.x2, m.y2);
        ASSERT_TRUE(runUntilIdle());
        ASSERT_TRUE(battle()._isWin.value_or(false));
    }
    int countChildren(const char* name)
    {
        int n = 0;
        for (const auto& c : battle().getChildren())
            n += c->getName() == name;
        return n;
    }
};

TEST_F(EndPanels, TheWinIsStoredAndTheBannerLeadsToOneRewardPanelWhicheverWayComesFirst)
{
    winStageOne();
    EXPECT_EQ(platform::Storage::getInstance().getString(game::stageData::kCurStageKey), "2")
        << "stored as the banner opens, before any request";
    ASSERT_NE(battle().getChildByName("winPanel_one"), nullptr);
    // The tap and the 30 s skip in one frame, then the end of the show.
    battle().leaveWinBanner();
    battle().leaveWinBanner();
    battle().createWinPanel();
    runFor(eliminateGmaeScene::kEndAutoSeconds + 1);
    EXPECT_EQ(countChildren("winNode"), 1);
    EXPECT_EQ(battle().getChildByName("winPanel_one"), nullptr);
    EXPECT_EQ(log().count(platform::LogLevel::Info, "battle: reward of stage 1"), 1u);
    EXPECT_EQ(game::stageData::getInstance()->getCurStage(), 2) << "one gotoNextStage";
    EXPECT_FALSE(battle().view()->isVisible());
    EXPECT_TRUE(tap("exit_bt"));
    EXPECT_TRUE(log().contains("battle: left"));
}

TEST_F(EndPanels, TheBannerTapOpensTheRewardPanel)
{
    winStageOne();
    runFrames(30);
    const platform::Node* mask = battle().getChildByName("winPanel_one_mask");
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(tap("mask"));
    EXPECT_TRUE(battle().winPanelOpened());
    EXPECT_EQ(battle().getChildByName("winPanel_one_mask"), nullptr);
}

TEST_F(EndPanels, ALossOpensTheLosePanelAndItsExitOneRetryPanelThatReplaysTheStage)
{
    ASSERT_NE(startBattle(2, 1), nullptr);
    ASSERT_TRUE(runUntilIdle());
    const BotMove m = aMatch();
    drag(m.x1, m.y1, m.x2, m.y2);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_FALSE(battle()._isWin.value_or(true));
    EXPECT_EQ(battle().curResurrection, 1);
    ASSERT_NE(battle().getChildByName("loseNode"), nullptr);
    battle().loseExit();
    battle().loseExit();
    EXPECT_EQ(countChildren("retryPanel"), 1);
    EXPECT_EQ(battle().getChildByName("loseNode"), nullptr);
    auto* panel = dynamic_cast<stageView*>(battle().getChildByName("retryPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isReplay());
    eliminateGmaeScene* old = &battle();
    EXPECT_TRUE(tap("start_bt"));
    runFrames(2);
    EXPECT_TRUE(log().contains("battle: left"));
    auto* next = dynamic_cast<eliminateGmaeScene*>(director().getRunningScene());
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, old);
    EXPECT_EQ(next->stageId, 2);
}

} // namespace
} // namespace battle::testing
