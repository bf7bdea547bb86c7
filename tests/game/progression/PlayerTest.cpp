/*
 * Checks the player record: its defaults, how power and its recovery period move together,
 * resources changed by id, and the three login replies. Power changes run as a table of cases
 * through setPower, and the login tests answer the recorded requests by hand. The hook counters
 * show which parts of the hub were told, which matters because login replies and local changes do
 * not notify it in the same way.
 */
#include "ProgressionFixture.h"

#include "game/link/Proto.h"

namespace game::progtest {
namespace {

using PlayerTest = ProgressionTest;

TEST_F(PlayerTest, FreshRecordHasTheDefaults)
{
    auto p = player::getInstance();
    EXPECT_EQ(p->power, 30);
    EXPECT_EQ(p->maxPower, 30);
    EXPECT_EQ(p->powerRecTime, 0);
    EXPECT_EQ(p->getId(), 0);
    EXPECT_EQ(p->getCoin(), 0);
    EXPECT_FALSE(p->isInfinPower());
}

// One row gives the power and seconds left before the change, the change itself, and both values
// wanted after it. The change is a Value so that text and null can be passed as well as numbers.
struct PowerCase {
    const char* name;
    long long power;
    long long recTime;
    Value change;
    long long wantPower;
    long long wantRecTime;
};

// Adds the case parameter to the shared fixture, so each row runs with its own fresh player and
// counters.
class SetPower : public ProgressionTest, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(SetPower, MovesPowerAndItsPeriod)
{
    const PowerCase& c = GetParam();
    auto p = player::getInstance();
    p->power = c.power;
    p->powerRecTime = c.recTime;
    p->setPower(c.change);
    EXPECT_EQ(p->power, c.wantPower);
    EXPECT_EQ(p->powerRecTime, c.wantRecTime);
    // The hub is told once for any numeric change, even one that leaves power where it was, and
    // not at all for ignored input.
    EXPECT_EQ(calls["updatePower"], c.change.is_number() ? 1 : 0);
}

// The cap is 30 and a full period is 300 seconds. Spending from the cap starts a period, but
// spending below it keeps the running one, so 27 with 120 left becomes 24 with 120 left. A gain of
// exactly 1 counts as the regenerated point and restarts the period, while a gain of 2 does not.
// Ending at the cap sets the time to 0, and 35 - 3 = 32 is also brought down to 30.
INSTANTIATE_TEST_SUITE_P(Cases, SetPower,
    ::testing::Values(
        PowerCase{"SpendFromFullStartsAPeriod", 30, 0, -3, 27, 300},
        PowerCase{"SpendBelowFullKeepsThePeriod", 27, 120, -3, 24, 120},
        PowerCase{"RegeneratedPointRestartsThePeriod", 27, 120, 1, 28, 300},
        PowerCase{"PointReachingTheCapStopsThePeriod", 29, 300, 1, 30, 0},
        PowerCase{"PackPastTheCapEndsAtTheCap", 27, 120, 5, 30, 0},
        PowerCase{"GainOfTwoKeepsThePeriod", 10, 150, 2, 12, 150},
        PowerCase{"AboveTheCapFromTheServerComesDown", 35, 0, -3, 30, 0},
        PowerCase{"GainAtTheCapStaysThere", 30, 0, 1, 30, 0},
        PowerCase{"NeverBelowZero", 2, 100, -3, 0, 100},
        PowerCase{"TextIsIgnored", 20, 150, "three", 20, 150},
        PowerCase{"NullIsIgnored", 20, 150, nullptr, 20, 150}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, TimeToFullPower)
{
    auto p = player::getInstance();
    EXPECT_EQ(p->getRecAllPowerTime(), 0);
    p->setPower(-3);
    // Three points are missing: the running period of 300 plus two more full ones makes 900. With
    // 40 seconds left it is 40 + 600 = 640.
    EXPECT_EQ(p->getRecAllPowerTime(), 900);
    p->powerRecTime = 40;
    EXPECT_EQ(p->getRecAllPowerTime(), 640);
    p->recAllPower();
    EXPECT_EQ(p->power, 30);
    EXPECT_EQ(p->powerRecTime, 0);
    EXPECT_EQ(p->getLeaveMaxPowerNum(), 0);
}

TEST_F(PlayerTest, ResourcesByIdNeverGoNegative)
{
    auto p = player::getInstance();
    p->addResById(101001, 3);
    p->addResById(101001, -5);
    EXPECT_EQ(p->getDiamond(), 0);
    p->addResById(101007, 12);
    EXPECT_EQ(p->jigs, 12);
    p->addResById(kPowerResId, 5); // power is not a resource field
    p->addResById(999999, 5);
    p->addResById(101002, "many");
    EXPECT_EQ(p->power, 30);
    EXPECT_EQ(p->getCoin(), 0);
    // Only the three calls with a known resource and a numeric amount refresh the top bar; power,
    // the unknown id and the text do not.
    EXPECT_EQ(calls["updateTopRes"], 3);
}

TEST_F(PlayerTest, LoginRepliesFillTheRecord)
{
    auto p = player::getInstance();
    auto userInfo = recordEvent("userInfo");
    p->initServerData();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].id, Proto::login::playerInfo);
    EXPECT_EQ(sent[1].id, Proto::login::playerRes);
    EXPECT_EQ(sent[2].id, Proto::login::powerTime);
    EXPECT_FALSE(sent[0].body.has_value());

    answer(sent[0], 1, {{"piName", "Ann"}, {"piAccount", 42}, {"piHeadpic", 3}});
    EXPECT_EQ(p->getId(), 42);
    EXPECT_EQ(p->getName(), "Ann");
    EXPECT_EQ(p->headIcon, 3);
    EXPECT_EQ(userInfo->size(), 1u);

    answer(sent[1], 1, Value::parse(R"([{"psiUniqueNo": 101006, "psiVal": 34},
        {"psiUniqueNo": 101001, "psiVal": 50}, {"psiUniqueNo": 101002, "psiVal": 1000}])"));
    EXPECT_EQ(p->power, 34) << "the server's power is taken uncapped";
    EXPECT_EQ(p->getDiamond(), 50);
    EXPECT_EQ(p->getCoin(), 1000);
    // The resource reply sets power without telling the hub. The power bar is updated by the third
    // reply, once the recovery time is known too.
    EXPECT_EQ(calls["updatePower"], 0);

    answer(sent[2], 1, {{"vitcd", 120}, {"jnhcd", 5000}, {"bosscd", 0}, {"nolimitcd", 0}});
    EXPECT_EQ(p->powerRecTime, 120);
    EXPECT_EQ(p->carnivalTime, 5000);
    EXPECT_EQ(calls["addActivity"], 0);
    EXPECT_EQ(calls["updatePower"], 1);
}

TEST_F(PlayerTest, InfinitePowerAtLoginSkipsThePowerBar)
{
    auto p = player::getInstance();
    p->initServerData();
    // With nolimitcd above 0 the infinite power hook gets the seconds and the normal power update
    // is skipped. The bosscd of 900 is what adds the activity.
    answer(sent[2], 1, {{"vitcd", 0}, {"bosscd", 900}, {"nolimitcd", 600}});
    EXPECT_TRUE(p->isInfinPower());
    EXPECT_EQ(infiniteSeconds, 600.0);
    EXPECT_EQ(p->worldBossTime, 900);
    EXPECT_EQ(calls["addActivity"], 1);
    EXPECT_EQ(calls["updatePower"], 0);
}

TEST_F(PlayerTest, FailedRepliesChangeNothing)
{
    auto p = player::getInstance();
    p->initServerData();
    // Each failed reply still carries usable data, so unchanged values show that the status is
    // checked before the result.
    answer(sent[0], 0, {{"piAccount", 42}});
    answer(sent[1], 0, Value::parse(R"([{"psiUniqueNo": 101006, "psiVal": 3}])"));
    answer(sent[2], 0, {{"nolimitcd", 600}});
    EXPECT_EQ(p->getId(), 0);
    EXPECT_EQ(p->power, 30);
    EXPECT_FALSE(p->isInfinPower());
    EXPECT_TRUE(calls.empty() || calls["updatePower"] == 0);
}

} // namespace
} // namespace game::progtest
