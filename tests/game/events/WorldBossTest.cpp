// The world boss: attempts and the stage each plays, the description of the day, the boss's
// states as its time runs out, the reward tiers, the ranking reply, and the layer's start
// button against a recording battle manager.
#include "EventsFixture.h"
#include "game/events/activityMgr.h"
#include "game/events/worldBossData.h"
#include "game/events/worldBossRankNode.h"
#include "game/events/worldBossView.h"
#include "game/link/MaskLoadMgr.h"
#include "game/link/Proto.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/Popups.h"

namespace game {
namespace {

// Runs the world boss through scripted server replies and checks its data object, view and ranking
// panel. A battle manager that only records stage numbers stands in for real battles, so a started
// attempt shows up as an entry in its list and nothing is played. The fixture installs a fresh
// recorder for each test and removes it afterwards. Tests that need attempts first call add, which
// places the activity and answers the request that placing it sends; then they start an attempt on
// the data directly or tap through an opened view.
class RecordingBattles : public WorldBossBattles {
public:
    void startBattle(long long stage) override { started.push_back(stage); }
    bool isBattleRunning() const override { return running; }
    std::vector<long long> started;
    // Starting a battle does not set this; a test raises it by hand, so two quick starts are never
    // held back by it.
    bool running = false;
};

class WorldBoss : public testing::EventsTest {
protected:
    void SetUp() override
    {
        EventsTest::SetUp();
        battles = std::make_shared<RecordingBattles>();
        setWorldBossBattles(battles);
    }
    void TearDown() override
    {
        // A null manager means there is no battle to play, which is the state this fixture leaves
        // behind.
        setWorldBossBattles(nullptr);
        EventsTest::TearDown();
    }
    static worldBossData& data() { return *worldBossData::getInstance(); }
    /// The world boss added as the timers reply adds it, its attempts answered.
    static void add(double secondsLeft, int enterTimes = 0)
    {
        // Placing the activity sends the attempts request, so the reply has to come second.
        // enterTimes counts attempts already used: 1 leaves 2 of 3.
        qz.G_activity->addActivity(C_::activityType::worldBoss, secondsLeft);
        reply(Proto::worldBoss::num, ok(Value{{"enterTimes", enterTimes}}));
    }
    std::shared_ptr<worldBossView> openBoss()
    {
        return open<worldBossView>(C_::layerName::worldBoss, Value(C_::activityType::worldBoss));
    }
    // Builds the expected label from the text row and the fixed total of 3, so the checks do not
    // depend on its wording.
    static std::string left(int n) { return fillText(getUITx("surNum").value_or(""), {Value(n), Value(3)}); }

    std::shared_ptr<RecordingBattles> battles;
};

// One start with a given number of attempts used. That number picks the stage from the list split
// at the bars: with 1 used, "9001|9002|9003" starts 9002 and leaves 1.
struct AttemptCase {
    const char* name;
    int enterTimes;
    const char* stages;
    std::vector<long long> started;
    int leftAfter;
    bool toast;
};

class WorldBossAttempts : public WorldBoss, public ::testing::WithParamInterface<AttemptCase> {};

TEST_P(WorldBossAttempts, EachPlaysItsStage)
{
    const auto& c = GetParam();
    add(3600, c.enterTimes);
    EXPECT_EQ(data().getSupBattleNumTx(), left(3 - c.enterTimes));
    data().startAttempt(Value(c.stages), true);
    EXPECT_EQ(battles->started, c.started);
    EXPECT_EQ(sent(Proto::worldBoss::startBattle).size(), c.started.size()) << "272 with each start";
    EXPECT_EQ(data().getSupBattleNumTx(), left(c.leftAfter));
    // Compares two truths, so a case fails both when the toast is missing and when it appears
    // uninvited. The "?" keeps a missing text row from matching an empty toast.
    EXPECT_EQ(toast() == getUITx("notSurpNum").value_or("?"), c.toast);
}

// ListTooShort has 2 used and wants a third stage from a list of two: nothing starts, no toast
// about attempts appears, and the last attempt is kept.
INSTANTIATE_TEST_SUITE_P(Lists, WorldBossAttempts,
    ::testing::Values(AttemptCase{"First", 0, "9001|9002|9003", {9001}, 2, false},
        AttemptCase{"Second", 1, "9001|9002|9003", {9002}, 1, false},
        AttemptCase{"NoneLeft", 3, "9001|9002|9003", {}, 0, true},
        AttemptCase{"ListTooShort", 2, "9001|9002", {}, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldBoss, NoAttemptIsSpentWithoutABattleToPlay)
{
    add(3600);
    // Attempts and stage list are both in order here, so the missing manager alone makes the start
    // return false.
    setWorldBossBattles(nullptr);
    EXPECT_FALSE(data().startAttempt(Value("9001|9002|9003"), true));
    EXPECT_EQ(data().curAtkNum, 1);
    EXPECT_TRUE(sent(Proto::worldBoss::startBattle).empty());
}

TEST(WorldBossDay, DescriptionByWeekday)
{
    // Four descriptions repeat over the seven days, so day 5 reads like day 1 and day 7 like day
    // 3.
    const char* keys[] = {"bossExp13_E", "bossExp13_S", "bossExp13_W", "bossExp13_N", "bossExp13_E", "bossExp13_S", "bossExp13_W"};
    for (int day = 1; day <= 7; ++day)
        EXPECT_EQ(worldBossData::getWorldBossDesc(day), getUITx(keys[day - 1]).value_or("?")) << day;
}

TEST_F(WorldBoss, APlaceTakesTheFirstTierThatHoldsIt)
{
    // The pairs sit on the tier edges: 3 still gets icon 2, 10 gets 3 and 11 gets 4. Place 0 falls
    // into the first tier.
    for (const auto& [place, icon] : std::vector<std::pair<long long, long long>>{{0, 1}, {1, 1}, {2, 2}, {3, 2}, {10, 3}, {11, 4}, {50, 4}})
        EXPECT_EQ(worldBossRankNode::tierIcon(place), icon) << place;
}

struct StateCase {
    const char* name;
    double secondsLeft;
    const char* state1;
    const char* word;
};

class WorldBossStates : public WorldBoss, public ::testing::WithParamInterface<StateCase> {};

TEST_P(WorldBossStates, TheWordFollowsTheTimeLeft)
{
    // Set before the boss is added and the view opened, so the word is worked out from this case's
    // setting.
    data().bossInfoCfg["State1"] = GetParam().state1;
    add(GetParam().secondsLeft);
    auto v = openBoss();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->stateWord, GetParam().word);
}

// The times fit a run of 7200 s: the word changes below 3600 s left and again below 1440 s. An
// opening at 1000 s goes straight to the last word. With "0:" in front, 3000 s left still reads as
// the first.
INSTANTIATE_TEST_SUITE_P(Times, WorldBossStates,
    ::testing::Values(StateCase{"Fresh", 3700, "1:0.5", "irritable"}, StateCase{"Half", 3598, "1:0.5", "notPower"},
        StateCase{"FourFifths", 1439, "1:0.5", "weak"}, StateCase{"LateFirstOpening", 1000, "1:0.5", "weak"},
        StateCase{"StateOneOff", 3000, "0:0.5", "irritable"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldBoss, StatesComeInTurnAndAFirstLateOpeningSkipsTheFirst)
{
    add(3605);
    auto v = openBoss();
    EXPECT_EQ(v->stateWord, "irritable");
    // Takes the time from 3605 to 3595 s, past the first change and far from the second.
    runFor(10.0);
    EXPECT_EQ(v->stateWord, "notPower");
    EXPECT_TRUE(v->alrChgState1);
    EXPECT_FALSE(v->alrChgState2);
}

TEST_F(WorldBoss, StartTakesOneTapASecondAndNoneDuringABattle)
{
    add(3600);
    auto v = openBoss();
    // A tap returns true even when the view ignores it, so only the recorder tells whether an
    // attempt began.
    ASSERT_TRUE(tap("start_bt"));
    ASSERT_TRUE(tap("start_bt"));
    EXPECT_EQ(battles->started, std::vector<long long>{9001}) << "one tap, one attempt";
    EXPECT_EQ(textOf(v->nodeAr_.at("surp_num")), left(2));
    runFor(1.1);
    battles->running = true;
    ASSERT_TRUE(tap("start_bt"));
    EXPECT_EQ(battles->started.size(), 1u) << "a battle is pushed";
    // Waits out the second again, so the refused tap cannot be what holds back the next one.
    runFor(1.1);
    battles->running = false;
    ASSERT_TRUE(tap("start_bt"));
    // 9002 follows 9001, so the refused taps used up no attempt.
    EXPECT_EQ(battles->started, (std::vector<long long>{9001, 9002}));
}

TEST_F(WorldBoss, TheLayerClosesWhenTheHubsCountdownEnds)
{
    add(3600);
    auto v = openBoss();
    ASSERT_TRUE(v->isVisible());
    // An hour is still left, so it is the event that closes the layer, not the time.
    G_event->send("worldBossAcTimeEnd");
    runFor(0.5);
    EXPECT_FALSE(v->isVisible());
}

TEST_F(WorldBoss, TheRankingReplyFillsRowsAndTheOwnRow)
{
    int done = 0;
    data().getRankInfo_server([&] { ++done; });
    // Rows carry no place of their own: rank comes from their order, so the 400 in second position
    // becomes rank 2.
    reply(Proto::worldBoss::rank, ok(Value{{"rank", Value::array({Value{{"dmg", 900}, {"hnick", "a"}, {"hpic", 2}},
                                                        Value{{"dmg", 400}, {"hnick", "b"}, {"hpic", 3}}})},
                                         {"self", Value::object()}}));
    EXPECT_EQ(done, 1);
    ASSERT_EQ(data().getRnakInfo().size(), 2u);
    EXPECT_EQ(data().getRnakInfo()[1].rank, 2);
    EXPECT_EQ(data().getRnakInfo()[1].hurt, 400);
    EXPECT_EQ(data().getOneselfInfo().rank, 0) << "no dmg nor oir: not ranked";
    EXPECT_EQ(data().getOneselfInfo().hurt, 0);

    data().getRankInfo_server([&] { ++done; });
    reply(Proto::worldBoss::rank, Value{{"retStatus", 0}});
    EXPECT_EQ(done, 1) << "a failure opens nothing";
    EXPECT_EQ(toast(), "getting information failure");
}

TEST_F(WorldBoss, TheRankButtonOpensThePanelWithTheRows)
{
    add(3600);
    auto v = openBoss();
    ASSERT_TRUE(tap("rank_bt"));
    reply(Proto::worldBoss::rank, ok(Value{{"rank", Value::array({Value{{"dmg", 900}, {"hnick", "a"}, {"hpic", 2}}})},
                                         {"self", Value{{"dmg", 900}, {"oir", 1}}}}));
    maskLoadMgr->hideMask();
    runFrames(1);
    ASSERT_NE(v->rankNode, nullptr);
    // The view holds the panel as a plain node; the cast gives access to its named parts.
    auto* panel = dynamic_cast<worldBossRankNode*>(v->rankNode.get());
    ASSERT_NE(panel, nullptr);
    auto* row = v->rankNode->findByName("rank_row1");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(textOf(row->findByName("hurt_num")), "900");
    EXPECT_EQ(textOf(panel->nodes.at("right_temp")->findByName("hurt_num")), "900") << "the own row";
    EXPECT_TRUE(v->innerMask->isVisible());
}

TEST_F(WorldBoss, AddingTheBossAsksItsAttempts)
{
    qz.G_activity->addActivity(C_::activityType::worldBoss, 100);
    EXPECT_EQ(sent(Proto::worldBoss::num).size(), 1u);
    reply(Proto::worldBoss::num, ok(Value{{"enterTimes", 2}}));
    // The current attempt is the used count plus one: 2 used makes this the third.
    EXPECT_EQ(data().curAtkNum, 3);
    data().initServerData();
    reply(Proto::worldBoss::num, Value{{"retStatus", 0}});
    EXPECT_EQ(data().curAtkNum, 3) << "a failure leaves it";
}

} // namespace
} // namespace game
