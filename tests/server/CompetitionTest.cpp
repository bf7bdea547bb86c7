// The competitive events on the server: worship of the stage ranking's top three and the prize
// turntable, with a clock the tests move across midnight (UTC) and past cooldowns.
#include "server/GameService.h"

#include <gtest/gtest.h>

#include "tests/server/ServerHarness.h"
#include "tests/server/TestClient.h"

namespace server {
namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kDiamond = 101001;
constexpr std::int64_t kCoin = 101002;
// Bought with request 404 and used up by a spin with dt 2.
constexpr std::int64_t kDouble = 101005;
constexpr std::int64_t kLastSecond = 20'000 * kDay - 1; // one second before a midnight

// Requests go straight into GameService::handle with a Session, without a socket. Each test gets a
// new store and one logged-in player, me; join() adds rivals where a ranking needs them. Tests
// move time by changing m_now, which the service reads through its clock function.
class Competition : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initCrypto());
        m_store = SqliteStore::open((m_dir.path() / "c.db").string(), nullptr);
        ASSERT_TRUE(m_store);
        ServiceConfig config = test::ServerHarness::testService();
        config.start = loadStartTables(LUMBROOK_RES_DIR);
        // Replaces the loaded starting resources, so the amounts expected in the tests do not
        // depend on the resource files.
        config.start.resources = {{kDiamond, 50}, {kCoin, 1000}};
        // Captures this and reads m_now at every call, so a change to m_now shows from the next
        // request on.
        config.now = [this] { return m_now; };
        m_service = std::make_unique<GameService>(*m_store, config);
        // Must come last, since join() talks to the service made just above.
        me = join();
    }

    /// A new logged-in player.
    Session join()
    {
        Session s;
        // The registration reply is a single text that serves as both account and password in the
        // login that follows.
        const Value reg = m_service->handle(s, 121, std::nullopt);
        const std::string text = reg["retResult"];
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return a Session.
        EXPECT_EQ(m_service->handle(s, 120, Value{{"piAccount", text}, {"piPassword", text}})["retStatus"], 1);
        return s;
    }
    // Without a session the request is made as me.
    Value call(int id, const std::optional<Value>& body = std::nullopt, Session* s = nullptr)
    {
        return m_service->handle(s ? *s : me, id, body);
    }
    /// As the link sends a state-changing request: sequence number and body hash, resendable.
    Value once(int id, int sequence, const Value& body)
    {
        const std::string text = body.dump();
        // The body's own bytes stand in for a hash: equal bodies give equal values and different
        // bodies different ones, which is all a resend check needs.
        const std::vector<std::uint8_t> hash(text.begin(), text.end());
        return m_service->handleOnce(me, id, sequence, hash, body);
    }
    // A reply without retStatus gives -1, so it matches neither success (1) nor refusal (0).
    int status(const Value& reply) const { return reply.value("retStatus", -1); }
    // Looks among the resources first and returns that value if the item is listed there, even
    // when it is 0. Otherwise it adds up all bag rows with the item, giving 0 when there are none.
    std::int64_t held(std::int64_t item)
    {
        // The reply is kept in a named variable, because looping over call(211)["retResult"]
        // directly would leave the loop with a reference into a destroyed temporary.
        const Value resources = call(211);
        for (const Value& r : resources["retResult"])
            if (r["psiUniqueNo"] == item)
                return r["psiVal"];
        std::int64_t n = 0;
        const Value bag = call(301);
        for (const Value& r : bag["retResult"])
            if (r["pbItemId"] == item)
                n += r["pbItemNum"].get<std::int64_t>();
        return n;
    }
    /// Passes stages up to `stage` for the session's player, so the ranking orders players.
    void pass(Session& s, int stage)
    {
        // Reports each stage from 1 upward in turn. A failed ASSERT ends just this helper, not the
        // calling test, so the stage number is printed with the failure.
        for (int k = 1; k <= stage; ++k)
            ASSERT_EQ(call(150, Value{{"type", 3}, {"stageOrderId", k}, {"score", 1000}}, &s)["retStatus"], 1) << k;
    }
    // The places that cannot be worshipped now: those already done today and those nobody holds.
    Value worshipped() { return call(183)["retResult"]; }

    // Members are destroyed in reverse order: the service goes before the store it works on, and
    // the store closes its file before the directory is removed.
    test::TempDir m_dir;
    std::unique_ptr<SqliteStore> m_store;
    std::unique_ptr<GameService> m_service;
    Session me;
    std::int64_t m_now = kLastSecond;
};

TEST_F(Competition, MidnightAPlaceIsWorshippedOnceADayAndAgainAfterMidnight)
{
    Session other = join();
    pass(other, 3);
    EXPECT_EQ(worshipped(), Value::array({3})) << "two players: nobody holds place 3";
    // The baseline for both days; later amounts are compared with it and not with the 1000 coins
    // of the start.
    const std::int64_t coins = held(kCoin);
    ASSERT_EQ(status(call(181, Value{{"topn", 1}})), 1);
    EXPECT_EQ(held(kCoin), coins + 300) << "place 1's RankConfig reward";
    const Value again = call(181, Value{{"topn", 1}});
    EXPECT_EQ(status(again), 0);
    EXPECT_TRUE(again.contains("retMsg"));
    EXPECT_EQ(held(kCoin), coins + 300) << "once a day";
    EXPECT_EQ(status(call(181, Value{{"topn", 3}})), 0) << "nobody holds place 3";
    // Place 1 joins the list because it was used today, place 3 because it is empty. After
    // midnight only the empty one remains.
    EXPECT_EQ(worshipped(), Value::array({1, 3}));

    // m_now becomes exactly 20'000 * kDay, so the day number goes from 19'999 to 20'000 after one
    // second.
    m_now += 1; // midnight
    EXPECT_EQ(worshipped(), Value::array({3}));
    ASSERT_EQ(status(call(181, Value{{"topn", 1}})), 1);
    EXPECT_EQ(held(kCoin), coins + 600);
}

TEST_F(Competition, WorshipRefusesBadBodies)
{
    const std::int64_t coins = held(kCoin);
    // No body, one below and one above the places 1..3, a number sent as text, a fraction, and a
    // missing key. Each has to be refused with a message and without touching the coins.
    for (const Value& body : {Value(), Value{{"topn", 0}}, Value{{"topn", 4}}, Value{{"topn", "1"}}, Value{{"topn", 1.5}},
             Value{{"place", 1}}}) {
        const Value r = call(181, body);
        EXPECT_EQ(status(r), 0) << body.dump();
        EXPECT_TRUE(r.contains("retMsg")) << body.dump();
    }
    EXPECT_EQ(held(kCoin), coins);
}

TEST_F(Competition, MidnightAResentWorshipIsAppliedOnce)
{
    const std::int64_t coins = held(kCoin);
    // me is the only player here, so place 1 is held by the worshipper, and that is accepted.
    const Value first = once(181, 7, Value{{"topn", 1}});
    ASSERT_EQ(status(first), 1);
    // A second worship handled as new would be refused as the once-a-day test shows. An equal
    // reply therefore proves that the stored answer came back.
    EXPECT_EQ(once(181, 7, Value{{"topn", 1}}), first) << "the first answer repeated";
    EXPECT_EQ(held(kCoin), coins + 300);
}

TEST_F(Competition, RankingsOrderTheStoredPlayersAndGiveTheOwnPlace)
{
    Session other = join();
    pass(other, 4);
    pass(me, 2);
    const Value stage = call(180)["retResult"];
    ASSERT_EQ(stage["rank"].size(), 2u);
    EXPECT_EQ(stage["rank"][0]["psrStageId"], 4);
    EXPECT_EQ(stage["rank"][1]["psrStageId"], 2);
    // Places count from 1: me passed 2 stages against the other player's 4.
    EXPECT_EQ(stage["selfrank"], 2);
    const Value rich = call(182)["retResult"];
    // In this ranking selfrank is an object carrying the player's own amount, while in the stage
    // ranking it is a plain number.
    EXPECT_EQ(rich["selfrank"]["rcrChangeNum"], held(kCoin));
}

// The wheel's last slot is the next prize: what a spin grants.
std::int64_t prizeId(const Value& state) { return state["list"].back().get<std::int64_t>(); }

TEST_F(Competition, ASpinGrantsTheLastSlotFillsTheMeterAndCoolsDown)
{
    const Value state = call(401)["retResult"];
    ASSERT_EQ(state["list"].size(), 8u);
    EXPECT_EQ(state["recovertime"], 0);
    // Read before the spin, because spinning draws the next prize and changes the last slot.
    const std::int64_t prize = prizeId(state);
    const std::int64_t coins = held(kCoin);
    const Value spin = call(402, Value{{"dt", 1}});
    ASSERT_EQ(status(spin), 1) << spin.dump();
    // Row 8 is the duel (100 gold on a win); the others are item prizes.
    if (prize == 8) {
        // winorlose 0 means the duel was won; any other value has to leave the coins as they were.
        EXPECT_EQ(held(kCoin), coins + (spin["retResult"]["winorlose"] == 0 ? 100 : 0));
    }
    const Value after = call(401)["retResult"];
    EXPECT_EQ(after["bonus"], 1);
    // The full four hours in seconds, since the test clock has not moved since the spin.
    EXPECT_EQ(after["recovertime"], 14400);
    EXPECT_LE(after["list"].size(), 8u);

    const Value refused = call(402, Value{{"dt", 1}});
    EXPECT_EQ(status(refused), 0) << "in the cooldown";
    EXPECT_TRUE(refused.contains("retMsg"));
    EXPECT_EQ(call(401)["retResult"]["bonus"], 1) << "nothing changed";
    // Lands exactly on the end of the cooldown, so the spin has to be allowed when the remaining
    // time reaches 0 and not a second later.
    m_now += 14400;
    EXPECT_EQ(status(call(402, Value{{"dt", 1}})), 1);
}

TEST_F(Competition, ADuelGrantsItsGoldOnlyOnAWin)
{
    // Spin until the duel slot comes up last; each spin draws the next prize anew.
    int duels = 0;
    // The clock moves in the loop's increment, so it also passes the cooldown after a continue.
    // The loop stops at four duels or after 60 spins.
    for (int spin = 0; spin < 60 && duels < 4; ++spin, m_now += 14400) {
        const std::int64_t prize = prizeId(call(401)["retResult"]);
        const std::int64_t coins = held(kCoin);
        const Value r = call(402, Value{{"dt", 1}});
        ASSERT_EQ(status(r), 1);
        if (prize != 8) {
            // The gold field belongs to the duel and stays 0 for the other prizes.
            EXPECT_EQ(r["retResult"]["gold"], 0);
            continue;
        }
        ++duels;
        const bool won = r["retResult"]["winorlose"] == 0;
        EXPECT_EQ(r["retResult"]["gold"], won ? 100 : 0);
        EXPECT_EQ(held(kCoin), coins + (won ? 100 : 0));
    }
    // Without this the test could pass without having seen a single duel.
    EXPECT_GT(duels, 0);
}

TEST_F(Competition, ADoubleSpinNeedsAndTakesTheItem)
{
    const Value refused = call(402, Value{{"dt", 2}});
    EXPECT_EQ(status(refused), 0) << "no double-spin item";
    // A refused spin must not start the cooldown, otherwise the double spin further down would be
    // refused too.
    EXPECT_EQ(call(401)["retResult"]["recovertime"], 0) << "nothing changed";
    for (const Value& body : {Value(), Value{{"dt", 3}}, Value{{"dt", "1"}}, Value{{"dt", 1.5}}})
        EXPECT_EQ(status(call(402, body)), 0) << body.dump();

    // Buying one also shows where the item goes: held() finds it afterwards and the spin takes it
    // away again.
    ASSERT_EQ(status(call(404, Value{{"itemNum", 1}})), 1);
    EXPECT_EQ(held(kDouble), 1);
    ASSERT_EQ(status(call(402, Value{{"dt", 2}})), 1);
    EXPECT_EQ(held(kDouble), 0);
}

TEST_F(Competition, APurchasePaysTheUnitPriceOrIsRefused)
{
    ASSERT_EQ(held(kDiamond), 50);
    for (const Value& body : {Value(), Value{{"itemNum", 0}}, Value{{"itemNum", 10'000'000}}, Value{{"itemNum", -1}},
             Value{{"itemNum", 1.5}}}) {
        const Value r = call(404, body);
        EXPECT_EQ(status(r), 0) << body.dump();
        EXPECT_TRUE(r.contains("retMsg"));
    }
    // The unit price is 20, so three cost 60. The request is refused as a whole and not filled
    // with the two that 50 diamonds would pay for.
    EXPECT_EQ(status(call(404, Value{{"itemNum", 3}})), 0) << "60 diamonds asked, 50 held: unpaid";
    EXPECT_EQ(held(kDiamond), 50);
    EXPECT_EQ(held(kDouble), 0);
    ASSERT_EQ(status(call(404, Value{{"itemNum", 2}})), 1);
    // 50 - 2 * 20 = 10.
    EXPECT_EQ(held(kDiamond), 10);
    EXPECT_EQ(held(kDouble), 2);
}

TEST_F(Competition, TheBonusIsClaimedAtTwentyForItsKind)
{
    EXPECT_EQ(status(call(403, Value{{"items", {{"1005", 1}}}})), 0) << "the meter is empty";
    // One more spin than the meter has room for: each adds 1, and the 21st has to leave it at 20.
    for (int spin = 0; spin < 21; ++spin, m_now += 14400)
        ASSERT_EQ(status(call(402, Value{{"dt", 1}})), 1) << spin;
    EXPECT_EQ(call(401)["retResult"]["bonus"], 20) << "the meter stops at 20";
    // The claim must name the meter's own item with its exact count: another key is refused here,
    // and a count of 2 in the next request.
    EXPECT_EQ(status(call(403, Value{{"items", {{"1001", 10}}}})), 0) << "this meter gives the item";
    EXPECT_EQ(status(call(403, Value{{"items", {{"1005", 2}}}})), 0);
    // Read after the spins, so nothing they granted is taken for the bonus.
    const std::int64_t doubles = held(kDouble);
    ASSERT_EQ(status(call(403, Value{{"items", {{"1005", 1}}}})), 1);
    EXPECT_EQ(held(kDouble), doubles + 1);
    // The claim empties the meter, so the next bonus needs twenty more spins.
    EXPECT_EQ(call(401)["retResult"]["bonus"], 0);
}

TEST_F(Competition, MidnightAResentSpinIsAppliedOnce)
{
    const Value first = once(402, 3, Value{{"dt", 1}});
    ASSERT_EQ(status(first), 1);
    const Value state = call(401)["retResult"];
    EXPECT_EQ(once(402, 3, Value{{"dt", 1}}), first) << "the first answer repeated";
    // Compares the whole state, so a newly drawn prize list would show as well as a changed meter
    // or cooldown.
    EXPECT_EQ(call(401)["retResult"], state) << "not spun again";
    EXPECT_EQ(state["bonus"], 1);
}

TEST_F(Competition, ASpinCountsTheDailySpinTask)
{
    // Gives 0 for a listed task without progress and -1 if the task is missing. A missing task
    // then fails the comparison, as -1 is not -1 + 1.
    auto spins = [&] { // daily task 5 counts spins
        const Value tasks = call(900);
        for (const Value& e : tasks["retResult"])
            if (e["ptTaskId"] == 5)
                return e.value("ptCurProcess", std::int64_t{0});
        return std::int64_t{-1};
    };
    const std::int64_t before = spins();
    ASSERT_EQ(status(call(402, Value{{"dt", 1}})), 1);
    EXPECT_EQ(spins(), before + 1);
}

TEST_F(Competition, MidnightANewBossWindowGivesThreeAttempts)
{
    // Windows last 7200 seconds and one starts at midnight, so a second before it bosscd is down
    // to 1.
    EXPECT_EQ(call(212)["retResult"]["bosscd"], 1) << "the last second of a window";
    EXPECT_EQ(call(273)["retResult"]["enterTimes"], 0);
    // Starting an attempt is enough to use it up; none of the three is settled with a score.
    for (int attempt = 0; attempt < 3; ++attempt)
        ASSERT_EQ(status(call(272)), 1) << attempt;
    const Value refused = call(272);
    EXPECT_EQ(status(refused), 0);
    EXPECT_TRUE(refused.contains("retMsg"));
    EXPECT_EQ(call(273)["retResult"]["enterTimes"], 3);

    m_now += 1; // midnight starts a window
    EXPECT_EQ(call(212)["retResult"]["bosscd"], 7200);
    EXPECT_EQ(call(273)["retResult"]["enterTimes"], 0);
    EXPECT_EQ(status(call(272)), 1);
}

TEST_F(Competition, TwoPlayersAreRankedByTheirBestDamage)
{
    Session other = join();
    // Request 272 opens an attempt and 271 settles it with a score, so a score on its own has
    // nothing to settle.
    EXPECT_EQ(status(call(271, Value{{"score", 50}})), 0) << "no attempt was started";
    ASSERT_EQ(status(call(272)), 1);
    ASSERT_EQ(status(call(271, Value{{"score", 300}})), 1);
    EXPECT_EQ(status(call(271, Value{{"score", 900}})), 0) << "that attempt is settled";
    ASSERT_EQ(status(call(272)), 1);
    ASSERT_EQ(status(call(271, Value{{"score", 100}})), 1) << "a worse attempt keeps the best";
    ASSERT_EQ(status(call(272, std::nullopt, &other)), 1);
    ASSERT_EQ(status(call(271, Value{{"score", 500}}, &other)), 1);
    for (const Value& body : {Value(), Value{{"score", -1}}, Value{{"score", "5"}}, Value{{"score", 1.5}}})
        EXPECT_EQ(status(call(271, body, &other)), 0) << body.dump();

    const Value rank = call(270)["retResult"];
    ASSERT_EQ(rank["rank"].size(), 2u);
    EXPECT_EQ(rank["rank"][0]["dmg"], 500);
    EXPECT_EQ(rank["rank"][1]["dmg"], 300);
    // The own entry holds the best damage, 300 and not the later 100, and the place counted from
    // 1.
    EXPECT_EQ(rank["self"], (Value{{"dmg", 300}, {"oir", 2}}));
    EXPECT_EQ(call(270, std::nullopt, &other)["retResult"]["self"]["oir"], 1);

    // The one second that ends the day also ends the boss window, so earlier damage no longer
    // ranks and the own entry is an empty object.
    m_now += 1; // a new window ranks afresh
    const Value fresh = call(270)["retResult"];
    EXPECT_TRUE(fresh["rank"].empty());
    EXPECT_EQ(fresh["self"], Value::object());
}

TEST_F(Competition, MidnightAResentSettlementIsAppliedOnce)
{
    ASSERT_EQ(status(call(272)), 1);
    const Value first = once(271, 9, Value{{"score", 700}});
    ASSERT_EQ(status(first), 1);
    // The attempt is already settled, so the same score sent as a new request would be refused
    // with status 0.
    EXPECT_EQ(once(271, 9, Value{{"score", 700}}), first) << "the first answer repeated, not refused";
    EXPECT_EQ(call(270)["retResult"]["self"]["dmg"], 700);
    // The resend neither opened nor used another attempt.
    EXPECT_EQ(call(273)["retResult"]["enterTimes"], 1);
}

} // namespace
} // namespace server
