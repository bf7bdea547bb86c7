// The daily events on the server: sign-in, mail, tasks and videos, with a clock the tests move
// across midnight (UTC).
#include "server/GameService.h"

#include <gtest/gtest.h>

#include "tests/server/ServerHarness.h"
#include "tests/server/TestClient.h"

namespace server {
namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kDiamond = 101001;
constexpr std::int64_t kCoin = 101002;
// One second before a midnight.
constexpr std::int64_t kLastSecond = 20'000 * kDay - 1;

// The same pattern of direct service calls and a movable clock, but with one player per database.
// Each test calls start() itself, because the number of diamonds is part of some cases and one
// test needs two databases.
class DailyEvents : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(initCrypto()); }

    /// A fresh database and service whose new players hold that many diamonds.
    void start(std::int64_t diamonds = 50)
    {
        // The service works on the store, so it has to go first when start() runs a second time.
        m_service.reset();
        m_store.reset();
        // The counter gives each start its own file (d0.db, d1.db), so a second case inherits
        // nothing from the first.
        m_store = SqliteStore::open((m_dir.path() / ("d" + std::to_string(m_dbs++) + ".db")).string(), nullptr);
        ASSERT_TRUE(m_store);
        ServiceConfig config = test::ServerHarness::testService();
        config.start = loadStartTables(LUMBROOK_RES_DIR);
        config.start.resources = {{kDiamond, diamonds}, {kCoin, 1000}};
        // Reads m_now at each call, so tests can move the clock while the service runs.
        config.now = [this] { return m_now; };
        m_service = std::make_unique<GameService>(*m_store, config);
        // Registers and logs in on the shared m_session, which every later call() uses. The
        // returned text is both account and password.
        const Value reg = m_service->handle(m_session, 121, std::nullopt);
        const std::string text = reg["retResult"];
        ASSERT_EQ(call(120, Value{{"piAccount", text}, {"piPassword", text}})["retStatus"], 1);
    }

    Value call(int id, const std::optional<Value>& body = std::nullopt) { return m_service->handle(m_session, id, body); }
    // -1 stands for a reply without retStatus, so it cannot pass for a refusal.
    int status(int id, const std::optional<Value>& body = std::nullopt) { return call(id, body).value("retStatus", -1); }

    // Looks at the resources alone and gives 0 for an item not listed; things kept in the bag are
    // counted by bag().
    std::int64_t held(std::int64_t item)
    {
        const Value reply = call(211);
        for (const Value& r : reply["retResult"])
            if (r["psiUniqueNo"] == item)
                return r["psiVal"];
        return 0;
    }
    std::int64_t bag(std::int64_t item)
    {
        // An item may be spread over several rows, so the amounts are added up.
        std::int64_t n = 0;
        const Value reply = call(301);
        for (const Value& r : reply["retResult"])
            if (r["pbItemId"] == item)
                n += r["pbItemNum"].get<std::int64_t>();
        return n;
    }
    Value task(int list, std::int64_t id)
    {
        const Value reply = call(list);
        // List 900 is the array itself, while the others wrap it in an object under "list". The
        // reference points into reply, which has to stay alive through the loop.
        const Value& entries = list == 900 ? reply["retResult"] : reply["retResult"]["list"];
        for (const Value& e : entries)
            if (e["ptTaskId"] == id)
                return e;
        // A null Value marks a task that is not in the list.
        return Value();
    }

    test::TempDir m_dir;
    int m_dbs = 0;
    std::unique_ptr<SqliteStore> m_store;
    std::unique_ptr<GameService> m_service;
    Session m_session;
    std::int64_t m_now = kLastSecond;
};

TEST_F(DailyEvents, MidnightAllowsTheNextSignInAndNotBefore)
{
    start();
    ASSERT_EQ(status(601), 1);
    EXPECT_EQ(held(kCoin), 1000 + 220) << "day 1 of the calendar";
    const Value again = call(601);
    EXPECT_EQ(again["retStatus"], 0);
    EXPECT_TRUE(again.contains("retMsg"));
    EXPECT_EQ(held(kCoin), 1220) << "a refusal grants nothing";
    // Request 603 answers with the texts "true" and "false", not with JSON booleans.
    EXPECT_EQ(call(603)["retResult"], "true");

    m_now += 1; // midnight
    EXPECT_EQ(call(603)["retResult"], "false");
    ASSERT_EQ(status(601), 1);
    // One entry for each signed day, so the second sign-in adds to the calendar and does not
    // replace the first.
    EXPECT_EQ(call(600)["retResult"]["signInfo"].size(), 2u);
    EXPECT_EQ(bag(201001), 1) << "day 2's reward";
}

TEST_F(DailyEvents, MidnightSkippedDayGivesOneMakeUpForTenDiamonds)
{
    struct Case {
        std::int64_t diamonds;
        int makeUp;
        std::int64_t left;
    };
    // The two sides of the price: 9 diamonds are one short and stay untouched, 10 pay for exactly
    // one make-up and leave 0.
    for (const Case c : {Case{9, 0, 9}, Case{10, 1, 0}}) {
        SCOPED_TRACE(c.diamonds);
        // Set again for each case, since the previous one moved the clock two days on. It starts
        // exactly at midnight.
        m_now = kLastSecond + 1;
        start(c.diamonds);
        ASSERT_EQ(status(601), 1);
        // Signed on day 0 and now on day 2, so day 1 is the one that was missed.
        m_now += 2 * kDay; // a day skipped
        EXPECT_EQ(call(600)["retResult"]["leftMendTimes"], 1) << "the skipped day";
        EXPECT_EQ(status(602), 0) << "a make-up comes after today's sign-in";
        ASSERT_EQ(status(601), 1);
        EXPECT_EQ(call(600)["retResult"]["leftMendTimes"], 1);

        const Value makeUp = call(602);
        EXPECT_EQ(makeUp["retStatus"], c.makeUp);
        EXPECT_EQ(held(kDiamond), c.left);
        // Two ordinary sign-ins, plus one entry if the make-up was paid: 2 or 3.
        EXPECT_EQ(call(600)["retResult"]["signInfo"].size(), 2u + c.makeUp);
        EXPECT_EQ(call(600)["retResult"]["leftMendTimes"], 1 - c.makeUp);
        if (c.makeUp) {
            EXPECT_EQ(status(602), 0) << "one skipped day, one make-up";
        }
        EXPECT_EQ(status(602, Value{{"x", 1}}), 0) << "a body is refused";
    }
}

TEST_F(DailyEvents, MidnightFullCalendarStartsAgainTheNextDay)
{
    start();
    for (int d = 0; d < 30; ++d) {
        ASSERT_EQ(status(601), 1) << d;
        m_now += kDay;
    }
    // The loop leaves the clock a day after the last sign-in. Stepping back to the day of the 30th
    // sign-in shows that a full calendar stays visible for the rest of that day.
    m_now -= kDay;
    EXPECT_EQ(call(600)["retResult"]["signInfo"].size(), 30u);
    m_now += kDay;
    // The calendar is already empty on the next day, before anyone signs in.
    EXPECT_EQ(call(600)["retResult"]["signInfo"].size(), 0u);
    const std::int64_t coins = held(kCoin);
    ASSERT_EQ(status(601), 1);
    EXPECT_EQ(held(kCoin), coins + 220) << "day 1 again";
}

TEST_F(DailyEvents, MidnightDailyProgressStartsAfreshAndTheCarnivalKeepsIts)
{
    start();
    // collectElem lists item and amount joined by an underscore, with a bar between pairs: 5 of
    // 301001 and 7 of 301002.
    const Value win = {{"type", 3}, {"stageOrderId", 1}, {"score", 900}, {"collectElem", "301001_5|301002_7"}};
    ASSERT_EQ(status(150, win), 1);
    EXPECT_EQ(task(900, 1)["ptCurProcess"], 5) << "collect 301001";
    EXPECT_EQ(task(900, 2)["ptCurProcess"], 0) << "collect 301003";
    EXPECT_EQ(task(900, 3)["ptCurProcess"], 1) << "a won stage";
    EXPECT_EQ(task(903, 101)["ptCurProcess"], 1);
    EXPECT_EQ(task(903, 102)["ptCurProcess"], 7);
    ASSERT_EQ(status(150, win), 1);
    EXPECT_EQ(task(900, 3)["ptCurProcess"], 1) << "a repeated report counts once";

    const Value loss = {{"istrigger", 1}, {"type", 2}, {"stageOrderId", 2}, {"collectElem", "301001_2"}};
    ASSERT_EQ(status(150, loss), 1);
    // 5 from the win plus 2 from the loss. The repeated win in between added nothing here either,
    // or this would be 12.
    EXPECT_EQ(task(900, 1)["ptCurProcess"], 7) << "a lost stage collects too";
    EXPECT_EQ(task(900, 3)["ptCurProcess"], 1) << "but is not a win";

    m_now += 1;
    EXPECT_EQ(task(900, 1)["ptCurProcess"], 0);
    EXPECT_EQ(task(900, 3)["ptCurProcess"], 0);
    // The daily tasks above went back to 0 at the same moment, while this one keeps the 7
    // collected yesterday.
    EXPECT_EQ(task(903, 102)["ptCurProcess"], 7);
}

TEST_F(DailyEvents, MidnightFiveVideosADay)
{
    start();
    EXPECT_EQ(call(245)["retResult"]["main"], 0);
    for (int v = 1; v <= 5; ++v)
        ASSERT_EQ(status(244, Value{{"wvtype", 1}}), 1) << v;
    // The start amount plus three coin rewards makes 2000; rows 2 and 4 leave the coins alone.
    EXPECT_EQ(held(kCoin), 1000 + 200 + 300 + 500) << "rows 1, 3 and 5 give coins";
    EXPECT_EQ(status(244, Value{{"wvtype", 1}}), 0);
    // After the first video main is one past the last row watched: 2 after one video, 6 after
    // five. Before the first video of a day it is 0.
    EXPECT_EQ(call(245)["retResult"]["main"], 6);
    EXPECT_EQ(status(244, Value{{"wvtype", 6}}), 1) << "a gift's video is not a daily video";
    // Five daily videos and one gift video. The refused sixth daily one is not counted.
    EXPECT_EQ(task(900, 6)["ptCurProcess"], 6) << "every video counts for the video task";
    // The body is a bare string and not an object.
    EXPECT_EQ(status(244, Value("wvtype")), 0);

    m_now += 1;
    EXPECT_EQ(call(245)["retResult"]["main"], 0);
    EXPECT_EQ(status(244, Value{{"wvtype", 1}}), 1);
    EXPECT_EQ(call(245)["retResult"]["main"], 2);
}

TEST_F(DailyEvents, ClaimsGrantOnceAndNeverShortOfTheTarget)
{
    start();
    EXPECT_EQ(status(901, Value{{"ptTaskId", 6}}), 0) << "0 of 2 videos";
    // Gift videos count for the video task without using up daily ones, so two of them reach its
    // target of 2.
    ASSERT_EQ(status(244, Value{{"wvtype", 6}}), 1);
    ASSERT_EQ(status(244, Value{{"wvtype", 6}}), 1);
    ASSERT_EQ(status(901, Value{{"ptTaskId", 6}}), 1);
    EXPECT_EQ(bag(201001), 1);
    EXPECT_EQ(status(901, Value{{"ptTaskId", 6}}), 0) << "claimed already";
    EXPECT_EQ(bag(201001), 1);
    // Status 2 marks a claimed task.
    EXPECT_EQ(task(900, 6)["ptStatus"], 2);
    EXPECT_EQ(status(901, Value{{"ptTaskId", 8}}), 0) << "the all-tasks task waits for the rest";
    EXPECT_EQ(status(901, Value{{"ptTaskId", 115}}), 0) << "a carnival task of day 5 is not open on day 1";
    EXPECT_EQ(status(901, Value::array()), 0);

    EXPECT_EQ(status(905, Value{{"processId", 1}}), 0) << "no carnival task claimed yet";
    EXPECT_EQ(status(905, Value{{"processId", 99}}), 0);
}

TEST_F(DailyEvents, MailIsGrantedOnceAndClaimAllNeedsMail)
{
    start();
    const Value box = call(500)["retResult"];
    ASSERT_EQ(box.size(), 6u) << "one mail per MailConfig row";
    EXPECT_EQ(call(500)["retResult"].size(), 6u) << "given once";
    ASSERT_EQ(status(501, Value{{"peEmailNo", 2}}), 1);
    // The mail's 50 diamonds on top of the starting 50; the second claim of the same mail leaves
    // it at 100.
    EXPECT_EQ(held(kDiamond), 50 + 50);
    EXPECT_EQ(status(501, Value{{"peEmailNo", 2}}), 0);
    EXPECT_EQ(held(kDiamond), 100);
    EXPECT_EQ(status(501, Value{{"peEmailNo", "x"}}), 0);
    // A claimed mail leaves the box, so 5 of 6 remain for the claim of all.
    EXPECT_EQ(call(500)["retResult"].size(), 5u);

    ASSERT_EQ(status(503), 1);
    EXPECT_TRUE(call(500)["retResult"].empty());
    const Value empty = call(503);
    EXPECT_EQ(empty["retStatus"], 0);
    // Claiming from an empty box is a refusal with a text to show, not a success that grants
    // nothing.
    EXPECT_FALSE(empty.value("retMsg", "").empty());
}

// The resend rule through the socket: a 601 or 244 that comes again is answered, not applied.
TEST(DailyEventsResend, MidnightResentSignInAndVideoAreAppliedOnce)
{
    ASSERT_TRUE(initCrypto());
    test::TempDir dir;
    ServiceConfig config = test::ServerHarness::testService();
    config.start = loadStartTables(LUMBROOK_RES_DIR);
    test::ServerHarness harness(dir.path() / "r.db", config);
    test::TestClient c(harness.port());
    c.registerAndLogin();
    for (const auto& [id, body] : {std::pair<int, std::optional<Value>>{601, std::nullopt}, {244, Value{{"wvtype", 1}}}}) {
        // The sequence number is 71 for 601 and 74 for 244, so the second request is not mistaken
        // for a resend of the first.
        c.sendWith(id, 70 + id % 10, body);
        const auto first = c.receive();
        ASSERT_TRUE(first);
        ASSERT_EQ(first->body->value("retStatus", -1), 1) << first->body->dump();
        // Same sequence number and same body: together they make this a resend and not a new
        // request.
        c.sendWith(id, 70 + id % 10, body);
        auto again = c.receive();
        ASSERT_TRUE(again);
        // A second sign-in on one day would get 0 if it were handled as new, so status 1 means
        // that the first answer was repeated.
        EXPECT_EQ(again->body->value("retStatus", -1), 1) << id << ": the first answer again";
    }
    EXPECT_EQ(c.request(600)["retResult"]["signInfo"].size(), 1u);
    // A new video request could also succeed, so its status proves little. A second counted video
    // would have moved main past 2.
    EXPECT_EQ(c.request(245)["retResult"]["main"], 2) << "one video";
}

} // namespace
} // namespace server
