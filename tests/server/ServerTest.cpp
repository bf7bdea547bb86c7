// The server end to end over loopback sockets, driven by a small client on the codec.
#include <algorithm>
#include <functional>
#include <map>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "server/ServerLog.h"
#include "tests/server/ServerHarness.h"
#include "tests/server/TestClient.h"

namespace server::test {
namespace {

// Small hand-written start tables, so the numbers the tests expect can be traced to this function:
// head 4 comes back as piHeadpic 4, and guideStart 100 as the first tutorial progress.
ServiceConfig serviceWithTables()
{
    ServiceConfig s = ServerHarness::testService();
    s.start.resources = {{101001, 120}, {101002, 3000}};
    s.start.head = 4;
    s.start.dailyTasks = {11, 12};
    s.start.carnivalTasks = {{21, 1}, {22, 2}};
    s.start.turntablePrizes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    s.start.guideStart = 100;
    s.start.guideSteps = {100, 101, 104};
    s.start.guideRecords = {"change_card", "stage_use_item"};
    return s;
}

// Gives -1 for a reply that is no object or has no retStatus, so a missing answer matches neither
// success (1) nor refusal (0).
int status(const Value& reply) { return reply.is_object() ? reply.value("retStatus", -1) : -1; }

// The text issued at registration serves as both account and password.
Value login(const std::string& text) { return Value{{"piAccount", text}, {"piPassword", text}}; }

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Error lines still have to get through: the injected-fault test collects them with a
        // sink.
        setLogLevel(LogLevel::Error);
        m_harness = std::make_unique<ServerHarness>(m_dir.path() / "players.db", serviceWithTables());
    }
    void TearDown() override
    {
        // Ends the server's thread before the level goes back to Info, so its shutdown is still
        // logged at the quieter level.
        m_harness.reset();
        setLogLevel(LogLevel::Info);
    }
    // Asks for the port at each call, since a restart can change it. Clients made before a restart
    // are of no use after it.
    std::unique_ptr<TestClient> client() { return std::make_unique<TestClient>(m_harness->port()); }

    // Declared before the harness so that it is destroyed after it, when nothing has the database
    // open.
    TempDir m_dir;
    std::unique_ptr<ServerHarness> m_harness;
};

TEST_F(ServerTest, RegisterIssuesAnUnguessableTextThatLogsIn)
{
    auto c = client();
    ASSERT_TRUE(c->connected());
    const Value reg = c->request(121);
    ASSERT_EQ(status(reg), 1) << reg;
    const std::string text = reg["retResult"];
    // Each hex digit carries 4 bits: 128 bits fill 32 digits, so 33 or more proves the text is
    // longer than that, and 160 bits give 40.
    EXPECT_GE(text.size(), 33u); // 160 random bits as hex, past the 128 asked for
    EXPECT_NE(c->request(121)["retResult"], text) << "each registration is a new account";
    EXPECT_EQ(status(c->request(210)), 0) << "registering does not log in";

    EXPECT_EQ(status(c->request(120, login(text))), 1);
    EXPECT_EQ(status(c->request(210)), 1);
}

TEST_F(ServerTest, RepliesEchoTheIdAndSequence)
{
    auto c = client();
    // Sequence 7 travels as three digits, which is why the reply is compared with the text "007".
    c->sendWith(101, 7, std::nullopt);
    auto f = c->receive();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->id, "101");
    EXPECT_EQ(f->sequence, "007");
    ASSERT_TRUE(f->body);
    EXPECT_EQ(status(*f->body), 1);
}

TEST_F(ServerTest, HubStartUpRequestsAreAnsweredForANewPlayer)
{
    auto c = client();
    ASSERT_FALSE(c->registerAndLogin().empty());

    using Check = std::function<void(const Value&)>;
    // In the order the hub sends them.
    const std::vector<std::pair<int, Check>> startUp = {
        {245, [](const Value& r) { EXPECT_EQ(r["main"], 0); }},
        {210, [](const Value& r) {
             EXPECT_TRUE(r["piName"].is_string());
             EXPECT_TRUE(r["piAccount"].is_number_integer());
             EXPECT_EQ(r["piHeadpic"], 4);
         }},
        {211, [](const Value& r) {
             std::map<std::int64_t, std::int64_t> res;
             for (const Value& e : r)
                 res[e["psiUniqueNo"]] = e["psiVal"];
             // Two of these amounts come from the start table. 101006 is not in it: that is the
             // player's power, reported among the resources and full at 30.
             EXPECT_EQ(res, (std::map<std::int64_t, std::int64_t>{{101001, 120}, {101002, 3000}, {101006, 30}}));
         }},
        {212, [](const Value& r) {
             EXPECT_EQ(r["vitcd"], 0);
             // An exact 604800 can be expected because the harness clock stands still between
             // registration and this request.
             EXPECT_EQ(r["jnhcd"], 7 * 86400); // the carnival runs a week from registration
             // The countdown may be a whole window, 7200, but not 0: at the moment one window ends
             // the next one is already running.
             EXPECT_GT(r["bosscd"], 0); // a world-boss window always runs
             EXPECT_LE(r["bosscd"], 7200);
             EXPECT_EQ(r["nolimitcd"], 0);
         }},
        {401, [](const Value& r) {
             // Ten prizes are configured, but the reply holds eight slots.
             ASSERT_EQ(r["list"].size(), 8u);
             EXPECT_EQ(r["bonus"], 0);
             EXPECT_EQ(r["dtorbag"], 1);
             EXPECT_EQ(r["recovertime"], 0);
         }},
        {301, [](const Value& r) { EXPECT_TRUE(r.empty()); }},
        {600, [](const Value& r) {
             EXPECT_TRUE(r["signInfo"].empty());
             EXPECT_EQ(r["leftMendTimes"], 0);
         }},
        {603, [](const Value& r) { EXPECT_EQ(r, "false"); }},
        {900, [](const Value& r) {
             // One entry for each of the configured daily tasks, 11 and 12, in that order and with
             // no progress yet.
             ASSERT_EQ(r.size(), 2u);
             EXPECT_EQ(r[0], (Value{{"ptTaskId", 11}, {"ptCurProcess", 0}, {"ptStatus", 0}}));
         }},
        {903, [](const Value& r) {
             // The carnival tasks are configured as {21, 1} and {22, 2}, where the second number
             // is the day, so on the first day one of the two is listed.
             ASSERT_EQ(r["list"].size(), 1u) << "only day 1 is open";
             EXPECT_EQ(r["curround"], 1);
             EXPECT_EQ(r["finishedTaskNum"], 0);
             EXPECT_TRUE(r["alreadyTakeAwards"].empty());
         }},
        {500, [](const Value& r) { EXPECT_EQ(r.size(), 6u) << "one mail per MailConfig row"; }},
        {702, [](const Value&) {}},
        {180, [](const Value& r) {
             // The database is new for each test, so the player just registered is alone in the
             // ranking and takes place 1.
             ASSERT_EQ(r["rank"].size(), 1u);
             EXPECT_EQ(r["rank"][0]["psrStageId"], 0);
             EXPECT_EQ(r["selfrank"], 1);
         }},
        {182, [](const Value& r) {
             ASSERT_EQ(r["rank"].size(), 1u);
             // 3000 is the start amount of resource 101002 in serviceWithTables().
             EXPECT_EQ(r["rank"][0]["rcrChangeNum"], 3000);
             EXPECT_EQ(r["selfrank"], (Value{{"ord", 1}, {"rcrChangeNum", 3000}}));
         }},
        {183, [](const Value& r) { EXPECT_EQ(r, Value::array({2, 3})) << "nobody holds places 2 and 3"; }},
        {363, [](const Value& r) { EXPECT_TRUE(r.empty()); }},
        {367, [](const Value& r) { EXPECT_EQ(r["times"], 0); }},
        {242, [](const Value& r) {
             EXPECT_EQ(r["val"], 100);
             EXPECT_TRUE(r["funs"].empty());
         }},
        {151, [](const Value& r) {
             EXPECT_EQ(r["maxstage"], 1);
             EXPECT_EQ(r["isfirstpass"], true);
         }},
    };
    for (const auto& [id, check] : startUp) {
        SCOPED_TRACE("message " + std::to_string(id));
        const Value reply = c->request(id);
        ASSERT_EQ(status(reply), 1) << reply;
        // Message 702 may be answered with a bare status, so no result is demanded of it and its
        // check is empty.
        if (id != 702) {
            ASSERT_TRUE(reply.contains("retResult")) << reply;
        }
        // A reply without retResult hands the check a null value. An ASSERT that fails inside a
        // check leaves only that lambda, so the loop still goes on to the next message.
        check(reply.value("retResult", Value()));
    }
    // The turntable's slots stay put between two asks: the prize is decided once.
    EXPECT_EQ(c->request(401)["retResult"]["list"], c->request(401)["retResult"]["list"]);
}

TEST_F(ServerTest, WrongLoginsAreRefusedAndTheConnectionStays)
{
    auto c = client();
    const std::string text = c->request(121)["retResult"];
    // Each body is wrong in one way: a password with one character too many, a well-sized text
    // with a letter that is no hex digit, a missing password, an account of the wrong type, and a
    // bare string in place of an object.
    const Value bad[] = {
        {{"piAccount", text}, {"piPassword", text + "x"}},
        login("g" + std::string(40, '0')),
        {{"piAccount", text}},
        {{"piAccount", 5}, {"piPassword", text}},
        Value(text),
    };
    for (const Value& body : bad) {
        const Value reply = c->request(120, body);
        EXPECT_EQ(status(reply), 0) << body;
        EXPECT_TRUE(reply.contains("retMsg")) << body;
    }
    EXPECT_EQ(status(c->request(120)), 0) << "no body at all";
    EXPECT_EQ(status(c->request(210)), 0) << "still not logged in";
    EXPECT_EQ(status(c->request(101)), 1) << "the connection is still served";
}

TEST_F(ServerTest, RequestsBeforeLoginAreRefused)
{
    auto c = client();
    // 213 is sent with a usable avatar number, so only the missing login can be the reason for its
    // refusal. 214 has no body at all and still gets "not logged in", which shows that the login
    // is checked before the body.
    for (int id : {210, 211, 151, 213, 214, 401, 999}) {
        const Value reply = c->request(id, id == 213 ? std::optional<Value>(3) : std::nullopt);
        EXPECT_EQ(status(reply), 0) << id;
        EXPECT_EQ(reply.value("retMsg", ""), "not logged in") << id;
    }
    EXPECT_EQ(status(c->request(101)), 1);
}

TEST_F(ServerTest, SocialLoginIsRefusedWithoutAVerifier)
{
    // The harness configures no verifier, so message 122 has nobody to confirm the token and must
    // fail. The shop tests plug in a verifier to log in by the same message.
    auto c = client();
    const Value reply = c->request(122, Value{{"piThreeId", "10203040"}, {"piToken", "anything"}});
    EXPECT_EQ(status(reply), 0);
    EXPECT_EQ(status(c->request(210)), 0);
}

TEST_F(ServerTest, WrongShapedBodiesAreRefusedAndChangeNothing)
{
    auto c = client();
    ASSERT_FALSE(c->registerAndLogin().empty());
    // A new player already has a name. It is kept here to prove afterwards that none of the
    // refused bodies replaced it.
    const std::string before = c->request(210)["retResult"]["piName"];
    const std::pair<int, Value> bad[] = {
        {213, Value("7")},
        {213, Value{{"head", 7}}},
        {213, Value(-1)},
        {213, Value(1.5)},
        {214, Value(12)},
        {214, Value{{"name", "x"}}},
        {214, Value("")},
        {214, Value(std::string(17, 'n'))},
        {214, Value("bad\nname")},
        {214, Value(std::string("\xff\xfe", 2))},
    };
    for (const auto& [id, body] : bad) {
        const Value reply = c->request(id, body);
        // The last body is not valid UTF-8, and a plain dump() would throw on it while the failure
        // message is being built; the replace handler prints a substitute character instead.
        EXPECT_EQ(status(reply), 0) << id << " " << body.dump(-1, ' ', false, Value::error_handler_t::replace);
        EXPECT_TRUE(reply.contains("retMsg"));
    }
    EXPECT_EQ(status(c->request(213)), 0) << "no body at all";
    const Value info = c->request(210)["retResult"];
    EXPECT_EQ(info["piName"], before);
    EXPECT_EQ(info["piHeadpic"], 4);
    // Nine characters, but 27 bytes in UTF-8. Seventeen ASCII letters were refused above, so the
    // limit has to be counted in characters and not in bytes.
    EXPECT_EQ(status(c->request(214, Value("登陆者十六个字以内"))), 1) << "non-ASCII names within the limit are fine";
}

TEST_F(ServerTest, TwoClientsAreKeptApart)
{
    auto a = client();
    auto b = client();
    ASSERT_FALSE(a->registerAndLogin().empty());
    ASSERT_FALSE(b->registerAndLogin().empty());
    ASSERT_EQ(status(a->request(214, Value("Alice"))), 1);
    ASSERT_EQ(status(b->request(214, Value("Bob"))), 1);
    ASSERT_EQ(status(b->request(213, Value(6))), 1);

    const Value ia = a->request(210)["retResult"];
    const Value ib = b->request(210)["retResult"];
    EXPECT_EQ(ia["piName"], "Alice");
    EXPECT_EQ(ia["piHeadpic"], 4);
    EXPECT_EQ(ib["piName"], "Bob");
    EXPECT_EQ(ib["piHeadpic"], 6);
    EXPECT_NE(ia["piAccount"], ib["piAccount"]);

    // Both show in the shared ranking, each with its own place.
    EXPECT_EQ(a->request(180)["retResult"]["rank"].size(), 2u);
    // Both players are new and equally far, so a tie must still give two different places.
    EXPECT_NE(a->request(180)["retResult"]["selfrank"], b->request(180)["retResult"]["selfrank"]);
}

TEST_F(ServerTest, StateIsKeptAcrossARestart)
{
    std::string text;
    {
        // The block closes this client before the server it is connected to goes away.
        auto c = client();
        text = c->registerAndLogin();
        ASSERT_FALSE(text.empty());
        ASSERT_EQ(status(c->request(214, Value("Keeper"))), 1);
        ASSERT_EQ(status(c->request(213, Value(5))), 1);
    }
    m_harness->restart();
    auto c = client();
    ASSERT_EQ(status(c->request(120, login(text))), 1);
    const Value info = c->request(210)["retResult"];
    EXPECT_EQ(info["piName"], "Keeper");
    EXPECT_EQ(info["piHeadpic"], 5);
    // The two start resources and the power. A larger count would mean that the restart or the
    // second login had added something.
    EXPECT_EQ(c->request(211)["retResult"].size(), 3u);
}

TEST_F(ServerTest, AMalformedFrameDropsOnlyThatClient)
{
    auto good = client();
    ASSERT_FALSE(good->registerAndLogin().empty());

    const char* bad[] = {
        "ffffffffa3313031a3303031",     // length far over the limit
        "00000004a3313031",             // length under 8
        "00000008a2313031a3303031",     // id not a 3-digit text
        "0000000aa3313031a3303031c0c0", // body of two values
        "0000000aa3313031a330303183a1", // body cut short
        "00000008a3303530a3303031",     // id 050, below every message id
    };
    // Every bad frame gets a connection of its own, because the server is expected to close it.
    // The good client is asked after each one, so a failure names the frame that did the harm.
    for (const char* hex : bad) {
        auto evil = client();
        Bytes bytes;
        // Turns two hex digits at a time into one byte, so "0000000a" becomes 0, 0, 0, 10. Testing
        // p[1] as well stops the loop before it could step over the end of the text.
        for (const char* p = hex; p[0] && p[1]; p += 2)
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
        evil->sendRaw(bytes);
        EXPECT_TRUE(evil->closedByServer()) << hex;
        EXPECT_EQ(status(good->request(101)), 1) << "after " << hex;
    }
    EXPECT_EQ(status(good->request(210)), 1) << "the good client stays logged in";
}

TEST_F(ServerTest, ARequestThatThrowsIsAnsweredAsAFailureAndTheOthersGoOn)
{
    auto first = client();
    auto other = client();
    ASSERT_FALSE(first->registerAndLogin().empty());
    ASSERT_FALSE(other->registerAndLogin().empty());
    // Reads the player's power from the resource list, or -1 when the list has no such entry,
    // which no expected value equals.
    auto power = [](TestClient& c) {
        // The reply needs a name: looping over a member of a temporary reply would read it after
        // its destruction.
        const Value reply = c.request(211);
        for (const Value& e : reply["retResult"])
            if (e["psiUniqueNo"] == 101006)
                return e["psiVal"].get<int>();
        return -1;
    };

    // A fault under the store for the first player only: every write of their amounts throws
    // out of the request, as a full disk or a damaged page would.
    auto sql = [&](const char* text) {
        // A second connection to the file the running server uses. The busy timeout makes it wait
        // up to 5 seconds for a lock held by the server instead of failing at once.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((m_dir.path() / "players.db").c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        EXPECT_EQ(sqlite3_exec(db, text, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    // MIN(id) has to pick the player behind "first", so that client must register before the other
    // one. There are two triggers because an amount may be written by an insert as well as by an
    // update.
    sql("CREATE TRIGGER fault_u BEFORE UPDATE ON resources WHEN NEW.player_id = (SELECT MIN(id) FROM players)"
        " BEGIN SELECT RAISE(ABORT, 'injected fault'); END;"
        "CREATE TRIGGER fault_i BEFORE INSERT ON resources WHEN NEW.player_id = (SELECT MIN(id) FROM players)"
        " BEGIN SELECT RAISE(ABORT, 'injected fault'); END;");

    std::vector<std::string> errors;
    // The sink writes to a local vector, so the old sink must be back before this test returns.
    // That is why the replies are only stored until then: an ASSERT in between could leave early
    // with the sink still pointing at a dead vector.
    const LogSink old = setLogSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error)
            errors.emplace_back(line);
    });
    // Both requests are on their way before either answer is read, so the failing one and the good
    // one reach the server close together.
    first->send(152, Value{{"stageOrderId", 1}});
    other->send(152, Value{{"stageOrderId", 1}});
    const auto failed = first->receive();
    const auto served = other->receive();
    setLogSink(old);

    ASSERT_TRUE(failed && failed->body) << "answered, not left waiting";
    EXPECT_EQ(failed->id, "152");
    EXPECT_EQ(status(*failed->body), 0);
    EXPECT_EQ(failed->body->value("retMsg", ""), "server error") << "the reason stays in the log";
    ASSERT_EQ(errors.size(), 1u) << errors.back();
    EXPECT_NE(errors[0].find("injected fault"), std::string::npos) << errors[0];
    ASSERT_TRUE(served && served->body);
    EXPECT_EQ(status(*served->body), 1) << "another player is not touched by the fault";

    // Entering the stage costs 3 power: the failed request leaves the full 30, while the other
    // player drops to 27.
    EXPECT_EQ(power(*first), 30) << "the failed request was rolled back whole";
    EXPECT_EQ(power(*other), 27);
    sql("DROP TRIGGER fault_u; DROP TRIGGER fault_i;");
    EXPECT_EQ(status(first->request(152, Value{{"stageOrderId", 1}})), 1) << "the same connection goes on";
    EXPECT_EQ(power(*first), 27);
}

TEST_F(ServerTest, EnteringAStageSpendsPowerOnceEvenWhenResent)
{
    auto c = client();
    ASSERT_FALSE(c->registerAndLogin().empty());
    auto power = [&] {
        const Value reply = c->request(211);
        for (const Value& e : reply["retResult"])
            if (e["psiUniqueNo"] == 101006)
                return e["psiVal"].get<int>();
        return -1;
    };
    // The same message, number and body go out twice. Both are answered with success, but the
    // power ends at 30 - 3 = 27; applying both would give 24.
    c->sendWith(152, 300, Value{{"stageOrderId", 1}});
    ASSERT_EQ(status(*c->receive()->body), 1);
    c->sendWith(152, 300, Value{{"stageOrderId", 1}});
    ASSERT_EQ(status(*c->receive()->body), 1);
    EXPECT_EQ(power(), 27);

    // The spend from full starts the regeneration clock.
    EXPECT_EQ(c->request(212)["retResult"]["vitcd"], 300);
    // One point comes back every 300 seconds, so 600 seconds later 27 has grown to 29. Only the
    // clock moves; nothing is written to the player in between.
    m_harness->setNow(1'800'000'000 + 600);
    EXPECT_EQ(power(), 29);
}

TEST_F(ServerTest, TutorialProgressAndFeatureNamesAreKeptPerPlayerAndRefusalsStoreNothing)
{
    auto c = client();
    ASSERT_FALSE(c->registerAndLogin().empty());
    auto guide = [&](TestClient& who) { return who.request(242)["retResult"]; };
    EXPECT_EQ(guide(*c)["val"], 100) << "a new player starts at the script's first progress";

    // 104 is one of the configured guide steps, which are 100, 101 and 104.
    EXPECT_EQ(status(c->request(243, Value{{"pid", 104}})), 1);
    c->sendWith(243, 60, Value{{"fid", "change_card"}});
    ASSERT_EQ(status(*c->receive()->body), 1);
    c->sendWith(243, 60, Value{{"fid", "change_card"}}); // resent: answered, applied once
    ASSERT_EQ(status(*c->receive()->body), 1);
    EXPECT_EQ(status(c->request(243, Value{{"fid", "change_card"}})), 1) << "a name already kept is not added twice";
    // Covers a step that is not configured, wrong types, a negative other than -1, an unknown
    // feature name and bodies without either field. The pair of a good pid and a bad fid must be
    // refused as a whole.
    for (const Value& bad : {Value{{"pid", 7}}, Value{{"pid", "104"}}, Value{{"pid", 104.5}}, Value{{"pid", -2}},
             Value{{"fid", "nope"}}, Value{{"fid", 3}}, Value{{"pid", 104}, {"fid", "nope"}}, Value(Value::object()),
             Value("104"), Value()}) {
        EXPECT_EQ(status(c->request(243, bad)), 0) << bad;
    }
    // Compares the whole object, so a duplicate "change_card" or a name stored by one of the
    // refused requests would show up here.
    EXPECT_EQ(guide(*c), (Value{{"val", 104}, {"funs", {"change_card"}}}));

    // Another player's state is its own; -1 finishes it.
    auto d = client();
    ASSERT_FALSE(d->registerAndLogin().empty());
    // -1 is accepted although it is not among the configured steps.
    EXPECT_EQ(status(d->request(243, Value{{"pid", -1}})), 1);
    EXPECT_EQ(guide(*d)["val"], -1);
    EXPECT_EQ(guide(*c)["val"], 104);
}

TEST_F(ServerTest, FramesSplitAndJoinedAreServedInOrder)
{
    auto c = client();
    Bytes all;
    for (int seq = 1; seq <= 3; ++seq) {
        auto f = *game::codec::encodeFrame(101, seq);
        all.insert(all.end(), f.begin(), f.end());
    }
    // One byte first, then the rest at once: the server must hold the partial frame.
    c->sendRaw(Bytes(all.begin(), all.begin() + 1));
    // These bytes hold the rest of the first frame and two complete ones, so the server must go on
    // decoding after the first frame instead of waiting for more input.
    c->sendRaw(Bytes(all.begin() + 1, all.end()));
    for (int seq = 1; seq <= 3; ++seq) {
        auto f = c->receive();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->sequenceNumber(), seq);
    }
}

TEST_F(ServerTest, AResentRequestIsAnsweredAgainAndAppliedOnce)
{
    auto c = client();
    // A resent registration gets the same account, not a second one.
    c->sendWith(121, 40, std::nullopt);
    const std::string text = (*c->receive()->body)["retResult"];
    c->sendWith(121, 40, std::nullopt);
    // The text is random, so an equal one can only be the kept answer of the first registration.
    EXPECT_EQ((*c->receive()->body)["retResult"], text);

    ASSERT_EQ(status(c->request(120, login(text))), 1);
    c->sendWith(214, 50, Value("First"));
    ASSERT_EQ(status(*c->receive()->body), 1);
    // The second rename makes a wrongly repeated first one visible: if request 50 were applied
    // again, the name would fall back to "First".
    c->sendWith(214, 51, Value("Second"));
    ASSERT_EQ(status(*c->receive()->body), 1);

    // The first one comes again, as after 15 s without an answer: answered, not applied.
    c->sendWith(214, 50, Value("First"));
    auto again = c->receive();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->sequence, "050");
    EXPECT_EQ(status(*again->body), 1);
    EXPECT_EQ(c->request(210)["retResult"]["piName"], "Second");

    // After a reconnection and re-login the game sends its pending entries again.
    auto c2 = client();
    // Kept answers belong to the player and not to the connection, so a resend over a new socket
    // is recognised after the login.
    ASSERT_EQ(status(c2->request(120, login(text))), 1);
    c2->sendWith(214, 50, Value("First"));
    ASSERT_TRUE(c2->receive());
    EXPECT_EQ(c2->request(210)["retResult"]["piName"], "Second");

    // The same number with another body is a new request, and is applied.
    c2->sendWith(214, 50, Value("Third"));
    ASSERT_TRUE(c2->receive());
    EXPECT_EQ(c2->request(210)["retResult"]["piName"], "Third");
}

TEST_F(ServerTest, AResendAfterARestartIsAnsweredFromTheDatabase)
{
    // Used for the original and for both resends, so that they match in body as well as in number.
    const Value first = Value("First");
    std::string text;
    {
        auto c = client();
        text = c->registerAndLogin();
        ASSERT_FALSE(text.empty());
        // Logs in again on top of registerAndLogin() to name the run "run-k". The answers are kept
        // under that token, and the client must present the same one after the restart to be
        // recognised.
        ASSERT_EQ(status(c->request(120, Value{{"piAccount", text}, {"piPassword", text}, {"piRun", "run-k"}})), 1);
        c->sendWith(214, 50, first);
        ASSERT_EQ(status(*c->receive()->body), 1);
        c->sendWith(214, 51, Value("Second"));
        ASSERT_EQ(status(*c->receive()->body), 1);
    }
    // As after a crash: nothing in memory survives, the answers kept with the changes do.
    m_harness->restart();
    auto c = client();
    ASSERT_EQ(status(c->request(120, Value{{"piAccount", text}, {"piPassword", text}, {"piRun", "run-k"}})), 1);
    c->sendWith(214, 50, first);
    auto again = c->receive();
    ASSERT_TRUE(again);
    EXPECT_EQ(status(*again->body), 1);
    EXPECT_EQ(c->request(210)["retResult"]["piName"], "Second") << "answered, not applied again";

    // Kept answers expire: the same request much later is a new one.
    m_harness->setNow(1'800'000'000 + GameService::kReplyLifetime + 61);
    c->sendWith(214, 50, first);
    ASSERT_TRUE(c->receive());
    EXPECT_EQ(c->request(210)["retResult"]["piName"], "First");
}

TEST(ServerListen, ServesIpv6Loopback)
{
    TempDir dir;
    ServerConfig config;
    config.listen = *parseListenAddress("[::1]:0");
    config.dbPath = (dir.path() / "v6.db").string();
    std::string error;
    auto srv = Server::create(std::move(config), &error);
    // A machine without an IPv6 loopback cannot bind the address; that says nothing about the
    // server, so the test is skipped. Any other error fails below.
    if (!srv && error.find("Cannot assign") != std::string::npos)
        GTEST_SKIP() << "no IPv6 loopback here: " << error;
    ASSERT_TRUE(srv) << error;
    std::thread loop([&] { srv->run(); });
    {
        TestClient c(srv->port(), true);
        ASSERT_TRUE(c.connected());
        EXPECT_EQ(status(c.request(101)), 1);
    }
    // The loop has to end and be joined before srv is destroyed, because the thread is running
    // inside it.
    srv->stop();
    loop.join();
}

TEST_F(ServerTest, ARestartedGameIsNotAnsweredWithTheLastRunsAnswers)
{
    auto first = client();
    const std::string text = first->registerAndLogin();
    ASSERT_FALSE(text.empty());
    // Logs in to the one shared account under a given run token. Resends are matched within a run,
    // so the token decides whose earlier answers a client can get.
    auto loginRun = [&](TestClient& c, const char* run) {
        return status(c.request(120, Value{{"piAccount", text}, {"piPassword", text}, {"piRun", run}}));
    };
    ASSERT_EQ(loginRun(*first, "run-a"), 1);
    first->sendWith(214, 10, Value("Same"));
    ASSERT_TRUE(first->receive());
    first->sendWith(210, 11, std::nullopt);
    ASSERT_EQ((*first->receive()->body)["retResult"]["piName"], "Same");
    first->sendWith(214, 12, Value("Other"));
    ASSERT_TRUE(first->receive());

    // A new process numbers from the start again: its reads and writes are served afresh.
    auto second = client();
    ASSERT_EQ(loginRun(*second, "run-b"), 1);
    // Same id, number and empty body as the read that run-a made when the name was "Same". Getting
    // "Other" proves that run-a's kept answer was not used.
    second->sendWith(210, 11, std::nullopt);
    EXPECT_EQ((*second->receive()->body)["retResult"]["piName"], "Other");
    second->sendWith(214, 10, Value("Same"));
    ASSERT_TRUE(second->receive());
    EXPECT_EQ(second->request(210)["retResult"]["piName"], "Same");

    // The first game reconnects with its own token and resends: answered, not applied.
    auto again = client();
    ASSERT_EQ(loginRun(*again, "run-a"), 1);
    // Run-b has set the name to "Same" by now. Request 12 already has an answer under run-a, so it
    // must not bring "Other" back.
    again->sendWith(214, 12, Value("Other"));
    ASSERT_EQ(status(*again->receive()->body), 1);
    EXPECT_EQ(again->request(210)["retResult"]["piName"], "Same");
}

TEST_F(ServerTest, ManyClientsAtOnce)
{
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < 40; ++i)
        clients.push_back(client());
    // All 40 connections are open, and all requests sent, before the first answer is read, so the
    // server cannot get by with serving one client at a time.
    for (auto& c : clients)
        c->send(101);
    for (auto& c : clients) {
        auto f = c->receive();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->id, "101");
    }
}

} // namespace
} // namespace server::test
