// The end of a stage: the reward sums and titles, the once rules of the banner and the reward
// panel, the lose panel and its one retry panel.
#include "tests/game/battle/BattleTest.h"

#include <cmath>

#include "game/battle/CardRules.h"
#include "game/battle/Continues.h"
#include "game/battle/WinRewards.h"
#include "game/link/SDK.h"
#include "game/progression/ProgressionHooks.h"
#include "game/progression/knapsackData.h"
#include "game/board/eliminateLogic.h"
#include "game/progression/player.h"
#include "game/battle/stageView.h"
#include "platform/services/FakeNativeHost.h"
#include "platform/services/Services.h"
#include "platform/storage/Storage.h"
#include "platform/ui/Text.h"

namespace battle::testing {
namespace {

// One row of the reward table: the arguments of winReward first, then the four results it must
// give. The award maps an item id to its amount.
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

// The score pays one coin for each full 100 points, so 12345 adds 123 to the award of 100, and 999
// pays 9. Doubling covers the whole sum: 2 * 223 = 446. A card's percentage is taken from the
// award alone and kept apart from the coins: 20 percent of 100 is 20, while coins stays 223. Card
// type 1 raises coins, type 2 raises diamonds, and type 4 leaves both bonuses at 0 and is not
// counted.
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
    // The rows stand at the edges of the three bands: 0 and 1 moves left, 2 to 14, and 15. The
    // picture for the other language is marked "_ch" in the first band but "_en" in the other two,
    // so the names cannot be built with one suffix.
    for (const Title& t : {Title{0, true, "Closecall.png"}, Title{1, false, "Closecall_ch.png"},
             Title{2, true, "Welldone.png"}, Title{14, false, "Welldone_en.png"}, Title{15, true, "Victory.png"},
             Title{15, false, "Victory_en.png"}})
        EXPECT_EQ(winTitle(t.moves, t.en, false), std::string("tex/common/battle/") + t.file) << t.moves;
    // The last argument overrides the bands: 20 moves would otherwise give the picture of the top
    // band.
    EXPECT_EQ(winTitle(20, true, true), "tex/common/battle/boss_end_1_en.png");

    EXPECT_TRUE(leadsToCardChoice(3, false));
    EXPECT_TRUE(leadsToCardChoice(6, false));
    EXPECT_FALSE(leadsToCardChoice(3, true)) << "never in a world-boss battle";
    EXPECT_FALSE(leadsToCardChoice(4, false));

    struct Share {
        bool boss, replay;
        int left, continues, start, offer;
    };
    // A boss win that is no replay gets offer 1 whatever is left. Otherwise a win with no move
    // left gets 2 and one with 15 of 20 gets 3, while 14 of 20 gets none. A continue removes the
    // offer for the last move, as the fourth row against the fifth shows.
    for (const Share& c : {Share{true, false, 10, 0, 20, 1}, Share{true, true, 0, 0, 20, 2}, Share{true, true, 15, 0, 20, 3},
             Share{false, false, 0, 1, 20, 0}, Share{false, false, 0, 0, 20, 2}, Share{false, false, 15, 0, 20, 3},
             Share{false, false, 14, 0, 20, 0}})
        EXPECT_EQ(shareOffer(c.boss, c.replay, c.left, c.continues, c.start), c.offer)
            << c.boss << c.replay << " " << c.left << " of " << c.start << " after " << c.continues;

    // Stage 7 leads on while all three flags are false. Each flag set by itself stops it, and
    // stage 6 does not lead on even without them.
    EXPECT_TRUE(leadsToNextStage(false, 7, false, false));
    EXPECT_FALSE(leadsToNextStage(false, 6, false, false));
    EXPECT_FALSE(leadsToNextStage(false, 7, true, false)) << "a stage with a Gift goes back to the hub";
    EXPECT_FALSE(leadsToNextStage(true, 7, false, false));
    EXPECT_FALSE(leadsToNextStage(false, 7, false, true));
}

TEST(ContinueRules, RowsGiftChanceAndBoosterEntries)
{
    // Award and Price are texts of the form id_number. The offer keeps the number of the price,
    // 900, and the id of the award, 202001.
    const auto first = continueOffer(game::Value{{"Id", 1}, {"Award", "202001_1"}, {"Price", "101002_900"}, {"Type", 1}});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type, 1);
    EXPECT_EQ(first->price, 900);
    EXPECT_EQ(first->awardIds, std::vector<int>{kAddStep3});
    // The awards are split at the bars and keep the order in which they first appear: 203006,
    // 203004, 203005. The second 203006 adds nothing, and x_1 is dropped without spoiling the row.
    const auto video = continueOffer(game::Value{{"Award", "203006_1|203004_2|203006_1|x_1|203005_1"}, {"Price", "101002_0"}, {"Type", 2}});
    ASSERT_TRUE(video);
    EXPECT_EQ(video->awardIds, (std::vector<int>{kAddStep5, kSonicBall, kBigTen})) << "each id once, a bad entry skipped";
    EXPECT_FALSE(continueOffer(game::Value::object()));
    // The award text is the one accepted above, so a readable award does not by itself make a row
    // an offer.
    EXPECT_FALSE(continueOffer(game::Value{{"Award", "202001_1"}, {"Type", 3}}));

    // The server's failure count: 0 and 1 never, 2 never, 3 in 5 of 10, 4 in 8, 5 and above always.
    for (const auto& [count, chance] : std::vector<std::pair<long long, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 6}, {4, 9}, {5, 11}, {9, 11}})
        EXPECT_EQ(lostGiftChance(count), chance) << count;

    // The straw bomb is the booster that brings a second entry with it. The pair in the next check
    // comes back unchanged, in its order.
    EXPECT_EQ(boosterEntries({kStrawBomb}), (std::vector<int>{kStrawBomb, kColorEntry})) << "a 7x7 and a colour bomb";
    EXPECT_EQ(boosterEntries({kAddStep3, kChocoBomb}), (std::vector<int>{kAddStep3, kChocoBomb}));
    EXPECT_EQ(boosterSpecial(kStrawBomb, std::nullopt), board::elmeChangeGid::sevenASeven);
    EXPECT_EQ(boosterSpecial(kColorEntry, std::nullopt), board::elmeChangeGid::alikeColor);
    EXPECT_EQ(boosterSpecial(301001, 0), 0);
    EXPECT_FALSE(boosterSpecial(999999, std::nullopt)) << "names no special";
    EXPECT_EQ(boosterMoves(kAddStep5), 5);
}

TEST(CardRules, TheRepliesIdsFillThePlacesFromTheSecondToLastBack)
{
    // Stands for the card table: each id but 4242 names a card.
    auto known = [](int id) { return id != 4242; };
    struct Case {
        const char* name;
        game::Value reply;
        std::vector<int> list;
    };
    // The first place comes from the argument, 10001, and the reply's last id is passed over. The
    // ids before it are read backwards into places 2, 3 and on: {10003, 10002, 10001} puts 10002
    // second and 10003 third. A single id therefore fills nothing, even when it is 10002. An id
    // that cannot be used leaves the default in its own place, and the ids after it do not move
    // up.
    for (const Case& c : {Case{"ThreeIds", game::Value::array({10003, 10002, 10001}), {10001, 10002, 10003}},
             Case{"TwoIdsFillOnlyTheSecond", game::Value::array({10005, 10001}), {10001, 10005, kDefaultThirdCard}},
             Case{"FourIdsFillFourPlaces", game::Value::array({10004, 10003, 10002, 10001}), {10001, 10002, 10003, 10004}},
             Case{"OneIdKeepsTheDefaults", game::Value::array({10002}), {10001, kDefaultSecondCard, kDefaultThirdCard}},
             Case{"NoList", game::Value("x"), {10001, kDefaultSecondCard, kDefaultThirdCard}},
             Case{"AnUnknownIdKeepsItsPlace", game::Value::array({10003, 4242, 10001}), {10001, kDefaultSecondCard, 10003}},
             // 2^32 + 10003 cut to an int would be card 10003.
             Case{"AnIdPastAnIntKeepsItsPlace", game::Value::array({4294977299LL, 10002, 10001}), {10001, 10002, kDefaultThirdCard}},
             Case{"NonFiniteAndHugeIdsKeepTheirPlaces", game::Value::array({1e300, std::nan(""), 10001}),
                 {10001, kDefaultSecondCard, kDefaultThirdCard}}})
        EXPECT_EQ(mergeCardList(10001, c.reply, known), c.list) << c.name;

    // The item id in Price decides the currency: 102001 makes this a real money card, while 101001
    // below makes it a diamond card with a whole amount of 20. An empty Payment text is read as no
    // payment id, not as 0.
    const auto dollars = rewardCard(game::Value{{"Id", 10061}, {"Content", "101002_200"}, {"Star", 1}, {"Price", "102001_1.99"}, {"Payment", 7}});
    ASSERT_TRUE(dollars);
    EXPECT_TRUE(dollars->realMoney());
    EXPECT_EQ(dollars->payment, 7);
    const auto diamonds = rewardCard(game::Value{{"Id", 10001}, {"Content", "101002_200"}, {"Star", 1}, {"Price", "101001_20"}, {"Payment", ""}});
    ASSERT_TRUE(diamonds);
    EXPECT_FALSE(diamonds->realMoney());
    EXPECT_EQ(diamonds->amount, 20);
    EXPECT_FALSE(diamonds->payment);
    EXPECT_FALSE(rewardCard(game::Value{{"Id", 1}, {"Content", "oops"}}));
}

// Plays real battles to their end on a rigged board and looks at the panels that open. Tests that
// care about the server call recordRequests before the battle ends, then answer from m_sent when
// they choose, so each state between a request and its reply can be checked.
class EndPanels : public BattleTest {
protected:
    // Takes the first legal move that is a swap, since the callers drag from one cell to the
    // other. With none on the board the test is marked failed and an empty move is returned.
    BotMove aMatch()
    {
        for (const auto& m : legalMoves(battle()))
            if (!m.tap)
                return m;
        ADD_FAILURE() << "no swap on the board";
        return {};
    }
    /// Wins stage 1 with one move left to make.
    void winStageOne() { winStage(1); }
    void winStage(int stage)
    {
        // The ASSERT macros need a void function and leave only this helper, so a caller runs on
        // after a failure here.
        ASSERT_NE(startBattle(stage), nullptr);
        ASSERT_TRUE(runUntilIdle());
        // With each target at 0 the goals are met, so whichever swap aMatch finds wins the stage
        // once it has settled. The steps are cut to 1 for the same reason: the drag uses up the
        // last move.
        for (auto& [id, t] : data().getTargetList())
            t.num = 0;
        data().step = 1;
        const BotMove m = aMatch();
        drag(m.x1, m.y1, m.x2, m.y2);
        ASSERT_TRUE(runUntilIdle());
        // An unset result counts as false here, so a battle that never decided fails the check as
        // well.
        ASSERT_TRUE(battle()._isWin.value_or(false));
    }
    /// Loses stage 2 with its only move; the lose panel is up.
    void loseStageTwo()
    {
        ASSERT_NE(startBattle(2, 1), nullptr);
        ASSERT_TRUE(runUntilIdle());
        loseAgain();
    }
    // Spends the one move left and expects the lose panel. The caller must have the board idle and
    // the step count at 1. It does not suit a failure that opens another panel, because it asserts
    // loseNode.
    void loseAgain()
    {
        const BotMove m = aMatch();
        drag(m.x1, m.y1, m.x2, m.y2);
        ASSERT_TRUE(runUntilIdle());
        ASSERT_TRUE(battle().isOver());
        ASSERT_NE(battle().getChildByName("loseNode"), nullptr);
    }
    long long coins() { return game::knapsackData::getInstance()->getItemNumById(game::Value(kCoinItem)); }
    // setItemNumById is given the difference, not the wanted total. From 5000 coins, setCoins(900)
    // passes -4100.
    void setCoins(long long n) { game::knapsackData::getInstance()->setItemNumById(game::Value(kCoinItem), game::Value(n - coins())); }
    // Counts the cells that can be set off by a click. Taken before and after a continue, the
    // difference shows how many bombs were placed.
    int specials()
    {
        int n = 0;
        board::CellGrid& list = data().getElemList();
        // Board coordinates start at 1, so both loops include the width and the height.
        for (int x = 1; x <= list.width(); ++x)
            for (int y = 1; y <= list.height(); ++y)
                if (const board::grid* c = list.get(x, y); c && !c->empty() && !c->isClear() && c->isCanClick())
                    ++n;
        return n;
    }
    /// Requests as the game sent them; replies are given by the test.
    struct Sent {
        int id;
        std::optional<game::Value> body;
        // Kept uncalled until the test answers, which leaves the game waiting as it would on a
        // slow server.
        game::ReplyCallback reply;
    };
    std::vector<Sent> recordRequests()
    {
        // The recorder takes the place of the sender, so no reply comes unless a test gives one.
        // It captures this fixture, which is why TearDown has to remove it.
        game::progression::setSenderForTest([this](int id, std::optional<game::Value> body, game::ReplyCallback cb, bool) {
            m_sent.push_back({id, std::move(body), std::move(cb)});
        });
        return {};
    }
    // Without a type each request of that id counts. With one, the request must have a body whose
    // "type" matches. A body without that key is read as type 0.
    int sentCount(int id, std::optional<int> type = std::nullopt) const
    {
        int n = 0;
        for (const Sent& s : m_sent)
            n += s.id == id && (!type || (s.body && s.body->value("type", game::Value(0)) == *type));
        return n;
    }
    // Searches from the newest back and gives null if the id was not recorded. The pointer leads
    // into m_sent, so fetch it again after anything that may record another request.
    Sent* lastSent(int id)
    {
        for (auto it = m_sent.rbegin(); it != m_sent.rend(); ++it)
            if (it->id == id)
                return &*it;
        return nullptr;
    }
    void TearDown() override
    {
        // The sender and the gift hook are set outside the fixture and hold references to it or to
        // a test's locals. Both are cleared before the base class takes the battle down.
        game::progression::setSenderForTest({});
        eliminateGmaeScene::setLostGift({});
        BattleTest::TearDown();
    }
    std::vector<Sent> m_sent;

    // Looks at direct children only. getChildByName returns a single node and could not show that
    // a second panel of the same name was opened.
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
    // The third way out of the banner, called directly. All three must end in the same single
    // reward panel.
    battle().createWinPanel();
    // Runs one second past the automatic skip, so a timer left behind by the banner would fire
    // within this test and open a second panel.
    runFor(eliminateGmaeScene::kEndAutoSeconds + 1);
    EXPECT_EQ(countChildren("winNode"), 1);
    EXPECT_EQ(battle().getChildByName("winPanel_one"), nullptr);
    EXPECT_EQ(log().count(platform::LogLevel::Info, "battle: reward of stage 1"), 1u);
    // Stage 1 was won, so one advance gives 2. A second advance from the repeated calls would show
    // here as 3.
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
    // The mask has to go with the banner, or it would lie over the reward panel and take its taps.
    EXPECT_EQ(battle().getChildByName("winPanel_one_mask"), nullptr);
}

TEST_F(EndPanels, ALossOpensTheLosePanelAndItsExitOneRetryPanelThatReplaysTheStage)
{
    ASSERT_NE(startBattle(2, 1), nullptr);
    ASSERT_TRUE(runUntilIdle());
    const BotMove m = aMatch();
    drag(m.x1, m.y1, m.x2, m.y2);
    ASSERT_TRUE(runUntilIdle());
    // Unset counts as true here, the reverse of the check in winStage, so an undecided battle
    // fails this one too.
    ASSERT_FALSE(battle()._isWin.value_or(true));
    EXPECT_EQ(battle().curResurrection, 1);
    ASSERT_NE(battle().getChildByName("loseNode"), nullptr);
    // The exit is called twice in one frame, as by a double tap. The second call must not add
    // another panel.
    battle().loseExit();
    battle().loseExit();
    EXPECT_EQ(countChildren("retryPanel"), 1);
    EXPECT_EQ(battle().getChildByName("loseNode"), nullptr);
    auto* panel = dynamic_cast<stageView*>(battle().getChildByName("retryPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isReplay());
    // Kept only to compare addresses after the scene has changed. The old battle must not be used
    // through it from then on.
    eliminateGmaeScene* old = &battle();
    const long long power = game::player::getInstance()->power;
    runFrames(40); // the start button grows in as the goals land
    EXPECT_TRUE(tap("start_bt"));
    runFrames(60); // the power flight
    EXPECT_TRUE(log().contains("battle: left"));
    EXPECT_EQ(game::player::getInstance()->power, power - 3) << "a replay takes the entry power";
    auto* next = dynamic_cast<eliminateGmaeScene*>(director().getRunningScene());
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, old);
    EXPECT_EQ(next->stageId, 2);
}

TEST_F(EndPanels, ACoinContinueNeedsThePriceThenAddsMovesAndPlaysOn)
{
    // Set before the battle, because the loss is reported as soon as the stage is lost.
    recordRequests();
    loseStageTwo();
    EXPECT_EQ(sentCount(150, 2), 1) << "the loss reported";
    auto* panel = battle().getChildByName("loseNode");
    EXPECT_EQ(dynamic_cast<platform::ui::Text*>(panel->findByName("item_num"))->getString(), "900");
    EXPECT_TRUE(panel->findByName("icon_1")->isVisible());
    EXPECT_FALSE(panel->findByName("icon_2")->isVisible()) << "row 1 has one award";
    EXPECT_FALSE(panel->findByName("item_bg_2")->isVisible());

    // One coin under the price of 900. The refusal must leave the coins, the panel and the server
    // untouched.
    setCoins(899);
    battle().loseContinue();
    EXPECT_NE(battle().getChildByName("loseNode"), nullptr) << "too few coins: the panel stays";
    EXPECT_EQ(coins(), 899);
    EXPECT_EQ(sentCount(244), 0);

    // Exactly the price is enough and leaves 0.
    setCoins(900);
    battle().loseContinue();
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(battle().getChildByName("loseNode"), nullptr);
    EXPECT_FALSE(battle().isOver());
    // The loss left no moves, so the 3 are the award of row 1 alone.
    EXPECT_EQ(data().getStep(), 3);
    ASSERT_EQ(sentCount(244), 1);
    // The continue is reported as wvtype 4. The share video uses the same request id with 5.
    EXPECT_EQ(lastSent(244)->body->value("wvtype", game::Value(0)), 4);
    ASSERT_TRUE(runUntilIdle());

    // The second failure takes row 2: a video (given at once here) for a move booster and a bomb.
    const int before = specials();
    // Back to one move, so that a single swap brings the second failure.
    data().step = 1;
    loseAgain();
    EXPECT_EQ(battle().curResurrection, 2);
    EXPECT_FALSE(battle().getChildByName("loseNode")->findByName("item_num")->isVisible());
    battle().loseContinue();
    EXPECT_EQ(coins(), 0) << "a video costs nothing";
    // One award is still on its way to the board. The state stays onAction until it lands, which
    // keeps the player from moving under it, and returns to nor afterwards.
    EXPECT_EQ(battle().flightsInAir(), 1);
    EXPECT_EQ(battle().state(), board::gameState::onAction);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(battle().flightsInAir(), 0);
    EXPECT_EQ(battle().state(), board::gameState::nor);
    EXPECT_EQ(specials(), before + 1);
    // The second loss again left 0 moves, so the booster makes it 3. The bomb is the one extra
    // special counted above.
    EXPECT_EQ(data().getStep(), 3);
    EXPECT_EQ(sentCount(244), 2);
}

TEST_F(EndPanels, AContinueOnABoardWithNoMovePlacesItsAwardsOnceTheReshuffleHasEnded)
{
    loseStageTwo();
    // Repaint the colours as columns of a four-colour pattern in which no swap lines up three.
    board::eliminateData& d = data();
    std::vector<int> colours;
    for (const auto& [id, on] : d.getAllDownBaseElem())
        colours.push_back(id);
    // The pattern below takes its colours by a remainder of 4, so indexes 0 to 3 must exist.
    ASSERT_GE(colours.size(), 4u);
    const int first = d.getFirstIdByName(board::tileLayerName::object).value_or(1);
    board::CellGrid& list = d.getElemList();
    for (int x = 1; x <= list.width(); ++x)
        for (int y = 1; y <= list.height(); ++y)
            if (board::grid* e = list.get(x, y); e && !e->empty() && !e->isClear() && e->judgeIsBaseElem()) {
                // For x from 1 to 4 an even row reads 1, 2, 3, 0 and an odd row 3, 0, 1, 2. A
                // column thus alternates two colours, and a cell's side neighbours have the other
                // two, so no swap can bring a third of one colour into line.
                const board::ElemCfgRow* row = d.getCfgById(colours[static_cast<std::size_t>((x + 2 * (y % 2)) % 4)]);
                ASSERT_TRUE(row && row->tileOffset);
                // The gid, the config row and the type are replaced together, so the cell has its
                // new colour wherever the logic reads it.
                e->setGid(first + *row->tileOffset, d.objLayer());
                e->setCfg(&d, row);
                e->initType();
            }
    // Checks the setup itself. If a move were left, the continue would place its awards at once
    // and the test would prove nothing about the reshuffle.
    ASSERT_TRUE(board::eliminateLogic::judgeIsDeathMap(d.getElemList(), d)) << "no move left";
    // Read before the continue, to show that the reshuffle is not counted as a turn.
    const int settled = battle().turnsSettled();
    setCoins(900);
    battle().loseContinue();
    EXPECT_EQ(data().getStep(), 0) << "the moves wait for the new board";
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(data().getStep(), 3) << "then the awards are placed, once";
    EXPECT_EQ(battle().turnsSettled(), settled) << "the reshuffle settles no turn";
    EXPECT_FALSE(battle().isOver());
    EXPECT_EQ(battle().state(), board::gameState::nor);
    EXPECT_FALSE(board::eliminateLogic::judgeIsDeathMap(d.getElemList(), d));
}

TEST_F(EndPanels, TheSixthFailureShowsTheNoMorePanelAndReportsNothing)
{
    recordRequests();
    loseStageTwo();
    battle().curResurrection = 5; // the fifth continue, paid as row 1 was offered
    // Far above the price, so that the coins cannot be what stops this continue.
    setCoins(5000);
    battle().loseContinue();
    ASSERT_TRUE(runUntilIdle());
    // The earlier loss was reported, so the check compares with this count and not with 0.
    const int reported = sentCount(150, 2);
    data().step = 1;
    // The moves are spelled out here because loseAgain expects the lose panel, which must not open
    // this time.
    const BotMove m = aMatch();
    drag(m.x1, m.y1, m.x2, m.y2);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(battle().curResurrection, 6);
    EXPECT_EQ(sentCount(150, 2), reported) << "no report for the sixth failure";
    EXPECT_EQ(battle().getChildByName("loseNode"), nullptr);
    ASSERT_NE(battle().getChildByName("notRec"), nullptr);
    EXPECT_TRUE(tap("mask"));
    EXPECT_TRUE(battle().retryPanelOpened());
}

TEST_F(EndPanels, TheLossCountDecidesTheGiftAndTheGiftLeadsToTheRetryPanel)
{
    int gifts = 0;
    // A counter replaces the gift panel. Nothing closes it on its own, so the test plays the end
    // of the gift by sending the event.
    eliminateGmaeScene::setLostGift([&gifts](platform::Node&) { ++gifts; });
    struct Case {
        game::Value times;
        bool gift;
    };
    // A count no whole number holds is a failed reply: no gift.
    for (const Case& c : {Case{2, false}, Case{5, true}, Case{0, false}, Case{1e300, false}, Case{std::nan(""), false}}) {
        SCOPED_TRACE(c.times.dump());
        // The fixture lives through all rounds, so the old requests are dropped to let "asked
        // once" count this round only.
        m_sent.clear();
        gifts = 0;
        recordRequests();
        loseStageTwo();
        battle().loseExit();
        battle().loseExit();
        ASSERT_EQ(sentCount(156), 1) << "asked once";
        lastSent(156)->reply(game::Value{{"retStatus", 1}, {"retResult", {{"times", c.times}}}}, "");
        EXPECT_EQ(gifts, c.gift ? 1 : 0);
        // Without a gift the reply opens the retry panel directly. With one the panel has to wait
        // for the event below.
        EXPECT_EQ(battle().retryPanelOpened(), !c.gift);
        if (c.gift) {
            game::G_event->send("videoWacth");
            EXPECT_TRUE(battle().retryPanelOpened());
        }
    }
    // A failed reply opens the retry panel without the gift.
    m_sent.clear();
    recordRequests();
    loseStageTwo();
    battle().loseExit();
    lastSent(156)->reply(game::Value{{"retStatus", 0}}, "");
    EXPECT_TRUE(battle().retryPanelOpened());
}

TEST_F(EndPanels, TheShareVideosDiamondsReachTheServerOnceAndClosingGrantsNothing)
{
    recordRequests();
    winStageOne();
    // The share rule compares the moves left with this start count: 15 of 20 is offered, 14 is
    // not.
    data().curStep = 20;
    int done = 0;
    const long long diamonds = game::knapsackData::getInstance()->getItemNumById(game::Value(kDiamondItem));
    // Without an offer the callback runs at once, so the caller can go on the same way in both
    // cases.
    EXPECT_FALSE(battle().game_end_share(14, [&done] { ++done; })) << "14 of 20 is no offer";
    EXPECT_EQ(done, 1);
    ASSERT_TRUE(battle().game_end_share(15, [&done] { ++done; }));
    // Still 1: an open offer holds the callback back until its panel is left by one of the two
    // buttons.
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(tap("shareVideo_bt"));
    EXPECT_EQ(done, 2);
    EXPECT_EQ(game::knapsackData::getInstance()->getItemNumById(game::Value(kDiamondItem)), diamonds + kShareDiamonds);
    ASSERT_EQ(sentCount(244), 1);
    EXPECT_EQ(lastSent(244)->body->value("wvtype", game::Value(0)), 5);
    EXPECT_EQ(battle().getChildByName("sharePanel"), nullptr);

    ASSERT_TRUE(battle().game_end_share(15, [&done] { ++done; }));
    EXPECT_TRUE(tap("shareClose_bt"));
    EXPECT_EQ(done, 3);
    EXPECT_EQ(sentCount(244), 1);
    // The total holds the one grant from the video above. Closing the second offer added nothing.
    EXPECT_EQ(game::knapsackData::getInstance()->getItemNumById(game::Value(kDiamondItem)), diamonds + kShareDiamonds);
}

// Adds the card panel to the end of a battle. The pick sends 153, its answer leads to 154 for the
// other cards, and buying with diamonds sends 155, so the counts of these ids show how far the
// panel has come.
class CardChoicePanel : public EndPanels {
protected:
    /// Wins stage 3 and leaves the banner: the cards are up.
    void toTheCards()
    {
        recordRequests();
        winStage(3);
        battle().leaveWinBanner();
        ASSERT_NE(battle().getChildByName("chooseAward"), nullptr);
        EXPECT_FALSE(battle().winPanelOpened());
    }
    // Answers the newest request of that id with success. Failures are given by calling reply
    // directly with retStatus 0.
    void answer(int id, game::Value reply)
    {
        Sent* s = lastSent(id);
        ASSERT_NE(s, nullptr) << id;
        s->reply(game::Value{{"retStatus", 1}, {"retResult", std::move(reply)}}, "");
    }
    // The card panel must be open, since its node is used without a check.
    platform::Node* card(const std::string& name) { return battle().getChildByName("chooseAward")->getChildByName(name); }
    long long diamonds() { return game::knapsackData::getInstance()->getItemNumById(game::Value(kDiamondItem)); }
    void setDiamonds(long long n)
    {
        game::knapsackData::getInstance()->setItemNumById(game::Value(kDiamondItem), game::Value(n - diamonds()));
    }
};

TEST_F(CardChoicePanel, TheRightCardTurnedEndsOnTheLeftAndBuyingGrantsAllThree)
{
    toTheCards();
    // Read before the pick, because the cards change places afterwards.
    const platform::Vec2 left = card("button1")->getPosition(), right = card("button3")->getPosition();
    battle().pickCard(3);
    // A second pick while the first waits for its answer must send nothing.
    battle().pickCard(1);
    ASSERT_EQ(sentCount(153), 1) << "one pick";
    // The second entry is the id of the turned card. It becomes the first of the card list.
    answer(153, game::Value::array({3, 10001}));
    ASSERT_NE(card("award_bg3"), nullptr);
    EXPECT_TRUE(card("award_bg3")->isVisible());
    EXPECT_FALSE(card("button3")->isVisible());
    ASSERT_EQ(sentCount(154), 1);
    runFor(1.0);
    EXPECT_EQ(card("buyAll_bt"), nullptr) << "the other two wait for the server's answer";
    answer(154, game::Value::array({10003, 10002, 10001}));
    runFor(0.7);
    EXPECT_EQ(battle().cardList(), (std::vector<int>{10001, 10002, 10003}));
    ASSERT_TRUE(card("buyAll_bt")->isVisible());
    // The turned card (the node made at place 3) now stands left, the left card's at place 3.
    EXPECT_EQ(card("award_bg3")->getPosition(), left);
    // The two nodes have traded places, so a node's name tells where it was made and not where it
    // stands.
    EXPECT_EQ(card("award_bg1")->getPosition(), right);
    EXPECT_EQ(dynamic_cast<platform::ui::Text*>(card("buyAll_bt")->getChildByName("price"))->getString(), "20");

    setDiamonds(19);
    battle().buyCards();
    EXPECT_EQ(sentCount(155), 0) << "too few diamonds: nothing bought";
    EXPECT_NE(battle().getChildByName("chooseAward"), nullptr);
    // Exactly the price shown on the button, so buying must leave 0.
    setDiamonds(20);
    const long long hammers = game::knapsackData::getInstance()->getItemNumById(game::Value(203001));
    battle().buyCards();
    EXPECT_EQ(sentCount(155), 1);
    EXPECT_EQ(diamonds(), 0);
    EXPECT_EQ(game::knapsackData::getInstance()->getItemNumById(game::Value(203001)), hammers + 1) << "card 10003";
    EXPECT_EQ(battle().getChildByName("chooseAward"), nullptr);
    EXPECT_TRUE(battle().winPanelOpened());
    EXPECT_TRUE(log().contains("the reward panel lists 3 bought cards"));
    EXPECT_EQ(sentCount(150, 3), 1) << "one pass";
}

TEST_F(CardChoicePanel, TenSecondsTurnACardAndAFailedTurnGoesToTheRewardPanel)
{
    toTheCards();
    // Half a second past the limit, with no pick made by the test.
    runFor(10.5);
    ASSERT_EQ(sentCount(153), 1) << "a random card turned";
    lastSent(153)->reply(game::Value{{"retStatus", 0}}, "");
    EXPECT_EQ(battle().getChildByName("chooseAward"), nullptr);
    EXPECT_TRUE(battle().winPanelOpened());
    EXPECT_EQ(sentCount(154), 0);
}

TEST_F(CardChoicePanel, ATurnedCardNoIntHoldsIsAFailedTurn)
{
    // 4294977297 is 2^32 + 10001. Cut to 32 bits it would pass for card 10001, so the range has to
    // be checked before the conversion.
    for (const game::Value& turned : {game::Value(4294977297LL), game::Value(1e300)}) {
        SCOPED_TRACE(turned.dump());
        // Each round opens a new battle in the same fixture, and the 154 count at its end must not
        // see the round before.
        m_sent.clear();
        toTheCards();
        battle().pickCard(1);
        answer(153, game::Value::array({1, turned}));
        EXPECT_EQ(battle().getChildByName("chooseAward"), nullptr);
        EXPECT_TRUE(battle().winPanelOpened());
        EXPECT_EQ(sentCount(154), 0);
    }
}

TEST_F(CardChoicePanel, AFailedSecondAnswerShowsTheDefaultCardsAndClosingBuysNothing)
{
    toTheCards();
    battle().pickCard(1);
    // The turned card is known from this answer, so it keeps the first place although the next
    // request fails.
    answer(153, game::Value::array({3, 10004}));
    lastSent(154)->reply(game::Value{{"retStatus", 0}}, "");
    runFor(0.7);
    EXPECT_EQ(battle().cardList(), (std::vector<int>{10004, kDefaultSecondCard, kDefaultThirdCard}));
    ASSERT_TRUE(card("cardClose_bt")->isVisible());
    EXPECT_TRUE(card("award_bg2")->isVisible());
    const long long before = diamonds();
    EXPECT_TRUE(tap("cardClose_bt"));
    EXPECT_EQ(sentCount(155), 0);
    EXPECT_EQ(diamonds(), before);
    EXPECT_TRUE(battle().winPanelOpened());
}

TEST_F(CardChoicePanel, ARealMoneyCardGoesThroughTheStoreAndGrantsWhatTheServerAnswers)
{
    // The test shares ownership of the host, to read what the game asks of the store and to answer
    // in its place.
    auto host = std::make_shared<platform::services::FakeNativeHost>();
    platform::services::Services::setNativeHost(host);
    toTheCards();
    battle().pickCard(1);
    answer(153, game::Value::array({3, 10061})); // $1.99
    answer(154, game::Value::array({10003, 10002, 10061}));
    runFor(0.7);
    ASSERT_TRUE(card("buyAll_bt")->isVisible());
    EXPECT_EQ(dynamic_cast<platform::ui::Text*>(card("buyAll_bt")->getChildByName("price"))->getString(), "$1.99");
    const long long diamonds0 = diamonds(), coins0 = coins();

    // A failed store grants nothing and leaves the cards for sale.
    battle().buyCards();
    ASSERT_EQ(host->getPayloads().size(), 1u);
    const game::Value first = game::Value::parse(host->getPayloads()[0]);
    EXPECT_EQ(first["type"], 2);
    EXPECT_EQ(first["id"], 10061);
    EXPECT_EQ(first["count"], "libao");
    EXPECT_TRUE(first["orderId"].is_string()) << "the order the server grants once";
    host->answerOldest("2");
    runFor(2.5);
    EXPECT_NE(battle().getChildByName("chooseAward"), nullptr);
    EXPECT_FALSE(battle().winPanelOpened());
    EXPECT_EQ(coins(), coins0);

    // Paid: the store's "1" keeps the order; the server's confirmation (through the bridge)
    // names the grant, which may differ from what the device shows.
    battle().buyCards();
    ASSERT_EQ(host->getPayloads().size(), 2u);
    const game::Value second = game::Value::parse(host->getPayloads()[1]);
    // Each attempt gets its own order id. Reusing the failed one would let two payments pass for
    // the same order.
    EXPECT_NE(second["orderId"], first["orderId"]);
    host->answerOldest("1");
    runFrames(1);
    ASSERT_EQ(game::SDK::pendingPayments().size(), 1u);
    EXPECT_EQ(game::SDK::pendingPayments()[0]["orderId"], second["orderId"]);
    EXPECT_EQ(coins(), coins0) << "nothing before the server confirms";
    auto* bag = game::knapsackData::getInstance().get();
    // Read after the store's answer and before the confirmation, so the differences below come
    // from the confirmation alone.
    const long long hammers = bag->getItemNumById(game::Value(203001)), updates = bag->getItemNumById(game::Value(203003));
    // Announced before the event, because the unknown id 999999 in the grant is logged as an error
    // while the event is handled.
    log().expectError("names no item");
    game::G_event->send("fppaySeccess", game::Value::parse(R"({"granted": true, "cards": [
        {"id": 203001, "num": 2}, {"id": 203003, "num": 1}, {"id": 999999, "num": 1}]})"));
    // A repeated confirmation finds no order left to grant. If it were taken, the count would rise
    // by 7 and not by 2.
    game::G_event->send("fppaySeccess", game::Value::parse(R"({"granted": true, "cards": [{"id": 203001, "num": 5}]})"));
    EXPECT_EQ(bag->getItemNumById(game::Value(203001)), hammers + 2) << "granted once, as answered";
    EXPECT_EQ(bag->getItemNumById(game::Value(203003)), updates + 1);
    EXPECT_EQ(diamonds(), diamonds0) << "nothing taken from the bag";
    EXPECT_EQ(sentCount(155), 0) << "the store's payment is no currency purchase";
    EXPECT_EQ(battle().getChildByName("chooseAward"), nullptr);
    EXPECT_TRUE(battle().winPanelOpened());
    // Three entries were confirmed, but the unknown one is skipped and not listed.
    EXPECT_TRUE(log().contains("the reward panel lists 2 bought cards"));
}

TEST_F(CardChoicePanel, OnTheDesktopARealMoneyCardPassesNowhere)
{
    toTheCards();
    battle().pickCard(2);
    answer(153, game::Value::array({3, 10061}));
    answer(154, game::Value::array({10003, 10002, 10061}));
    runFor(1.2);
    const long long coins0 = coins();
    // This test sets no native host, so there is no store to take the payment. The card must be
    // neither granted nor left as a pending order.
    battle().buyCards();
    runFor(3.0);
    EXPECT_FALSE(game::SDK::payInFlight());
    EXPECT_TRUE(game::SDK::pendingPayments().empty());
    EXPECT_EQ(coins(), coins0);
    EXPECT_NE(battle().getChildByName("chooseAward"), nullptr) << "the panel waits; close is the way on";
    EXPECT_TRUE(tap("cardClose_bt"));
    EXPECT_TRUE(battle().winPanelOpened());
}

} // namespace
} // namespace battle::testing
