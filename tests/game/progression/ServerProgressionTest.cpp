// The stand-in server's progression messages against a real database and small design tables.
#include "server/ProgressionService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "server/GameService.h"
#include "server/ServerLog.h"
#include "server/SqliteStore.h"
#include "server/StartTables.h"

namespace server {
namespace {

using Value = game::codec::Value;

// Gives each test its own directory, database file and service, so nothing a test does reaches
// another. A new player owns 50 of 101001, 1000 of 101002 and 40 of 101007, and stands at stage 1
// with 30 power; the expected numbers below are counted from there.
class ServerProgression : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda captures this fixture, so the old sink has to be back in place before the
        // fixture is destroyed; TearDown() does that last.
        m_oldSink = setLogSink([this](LogLevel, std::string_view line) { m_serverLog.emplace_back(line); });
        // The process id and the test name together keep test processes that run at the same time
        // out of one another's database.
        m_dir = std::filesystem::temp_directory_path()
            / ("lumbrook-server-prog-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A crashed run may have left a directory of the same name, and its database would already
        // hold a player with progress.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "config");
        // A price reads id_count, so 101002_300 means 300 of 101002. An empty price marks an item
        // that is not sold. Limited depends on the type: on 204001 it holds the id of another
        // item, on 206001 a duration in seconds.
        write("ItemConfig.json", "ListItemConfigModel", R"([
            {"Id": 201002, "Type": 1, "Price1": "101001_20"},
            {"Id": 202001, "Type": 2, "Price1": "101002_300"},
            {"Id": 203001, "Type": 3, "Price1": "101001_5", "Price2": "101002_400"},
            {"Id": 204001, "Type": 4, "Price1": "", "Limited": 202001},
            {"Id": 206001, "Type": 6, "Price1": "101001_30", "Limited": 3600}])");
        // Commas separate gift entries, and an entry that starts with 1: lists items split by a
        // bar. Passing stage 1 therefore gives two of 202001 and five of 101001, while 2:0 adds no
        // item. Rows 2 and 3 hold an empty and an absent gift.
        write("Checkpoint.json", "ListCheckpointModel", R"([
            {"Id": 1, "Gift": "1:202001_2|101001_5,2:0"}, {"Id": 2, "Gift": ""}, {"Id": 3}])");
        // Next links a card to its following level and -1 ends the line. Limit_Num stands on the
        // row being left: going from 3001001 to 3002001 costs 500 of 101002.
        write("CardConfig.json", "ListCardConfigModel", R"([
            {"Id": 3001001, "Level": 1, "Show": 1, "Group": 3001001, "Next": 3002001, "Limit_Num": "101002_500"},
            {"Id": 3002001, "Level": 2, "Show": 0, "Group": 3001001, "Next": -1, "Limit_Num": ""},
            {"Id": 3001002, "Level": 1, "Show": 1, "Group": 3001002, "Next": -1, "Limit_Num": ""}])");
        write("CardUnlock.json", "ListCardUnlockModel", R"([
            {"CardId": 3001001, "Unlock": "101007_0"}, {"CardId": 3001002, "Unlock": "101007_30"}])");
        std::string error;
        // A failed assertion here ends SetUp() and the test body is skipped, but TearDown() still
        // runs, with m_service still null.
        m_store = SqliteStore::open((m_dir / "p.db").string(), &error);
        ASSERT_TRUE(m_store) << error;
        StartTables start;
        start.resources = {{101001, 50}, {101002, 1000}, {101007, 40}};
        m_player = m_store->findOrCreateSocial("someone", start, m_now);
        // The service gets a clock that reads m_now at each call, so a test moves time on by
        // changing the field. The tables must be on disk and the player in the store by now.
        m_service = std::make_unique<ProgressionService>(*m_store, m_dir, [this] { return m_now; });
    }

    // The service works on the store, so it goes first, and the store goes before the directory
    // that holds its database file.
    void TearDown() override
    {
        m_service.reset();
        m_store.reset();
        std::filesystem::remove_all(m_dir);
        setLogSink(std::move(m_oldSink));
    }

    void write(const char* file, const char* root, const char* rows)
    {
        // Wraps the rows in an object under the root name. The stream is a temporary, so the file
        // is flushed and closed by the end of the statement.
        std::ofstream(m_dir / "config" / file) << Value{{root, Value::parse(rows)}}.dump();
    }

    // Sends one message as the test's player and expects the service to serve that id. It uses
    // EXPECT because a fatal assertion cannot stand in a function that returns a value.
    Value call(int id, std::optional<Value> body = std::nullopt)
    {
        auto reply = m_service->handle(m_player, id, body);
        EXPECT_TRUE(reply.has_value()) << id;
        return reply.value_or(Value());
    }
    // A reply without retStatus gives -1, which equals neither the 1 nor the 0 that the tests
    // expect.
    static int status(const Value& reply) { return reply.value("retStatus", -1); }
    std::int64_t power() { return m_store->resource(m_player, kPowerItem); }
    std::int64_t res(std::int64_t id) { return m_store->resource(m_player, id); }
    // Adds up all stacks of the item, because one item may lie in several; an item the player
    // lacks counts 0.
    std::int64_t bag(std::int64_t id)
    {
        std::int64_t n = 0;
        for (const BagStack& s : m_store->bag(m_player))
            n += s.itemId == id ? s.num : 0;
        return n;
    }
    // Type 3 reports a win; the loss test below sends type 2.
    Value win(std::int64_t stage) { return {{"type", 3}, {"stageOrderId", stage}, {"score", 900}, {"collectElem", ""}, {"istrigger", 1}}; }

    LogSink m_oldSink;
    std::vector<std::string> m_serverLog;
    std::filesystem::path m_dir;
    std::unique_ptr<SqliteStore> m_store;
    std::unique_ptr<ProgressionService> m_service;
    std::int64_t m_player = 0;
    std::int64_t m_now = 1'800'000'000;
};

// An empty optional means the id belongs to another handler, which differs from a refusal, where a
// reply comes back with status 0.
TEST_F(ServerProgression, OtherMessagesAreNotServedHere)
{
    EXPECT_FALSE(m_service->handle(m_player, 151, std::nullopt).has_value());
    EXPECT_FALSE(ProgressionService::serves(363));
    EXPECT_TRUE(ProgressionService::serves(150));
}

// Entering costs 3 power, 30 to 27, and the win returns it. The stage 1 gift raises 101001 from 50
// to 55 and the player moves on to stage 2.
TEST_F(ServerProgression, AStagePassIsAppliedOnce)
{
    EXPECT_EQ(status(call(152, Value{{"stageOrderId", 1}})), 1);
    EXPECT_EQ(power(), 27);
    EXPECT_EQ(status(call(150, win(1))), 1);
    EXPECT_EQ(m_store->stage(m_player).maxStage, 2);
    EXPECT_EQ(power(), 30) << "the win gives the entry power back";
    EXPECT_EQ(bag(202001), 2);
    EXPECT_EQ(res(101001), 55);

    // The game's resend after a restart: answered, never applied again.
    const Value resend = {{"istrigger", false}, {"type", 3}, {"stageOrderId", 1}, {"score", 900}};
    // Stage 1 now lies behind the player's stage 2, so the answer is status 1 with the current
    // maxstage, and neither stage, gift nor power moves.
    const Value again = call(150, resend);
    EXPECT_EQ(status(again), 1);
    EXPECT_EQ(again["retResult"]["maxstage"], 2);
    EXPECT_EQ(m_store->stage(m_player).maxStage, 2);
    EXPECT_EQ(bag(202001), 2) << "the gift is granted once";
    EXPECT_EQ(res(101001), 55);
}

// The player stands at stage 1, so a win of stage 3 and an entry to stage 2 both get status 0. The
// refused entry must not take its 3 power.
TEST_F(ServerProgression, APassAheadOfTheLineIsRefused)
{
    EXPECT_EQ(status(call(150, win(3))), 0);
    EXPECT_EQ(status(call(152, Value{{"stageOrderId", 2}})), 0);
    EXPECT_EQ(m_store->stage(m_player).maxStage, 1);
    EXPECT_EQ(power(), 30);
}

TEST_F(ServerProgression, MalformedStageReportsAreRefused)
{
    // In order: no body, a bare number, a missing stage, a type that is neither win nor loss, a
    // stage given as text, and stage 0, which lies below the first.
    for (const Value& body : {Value(), Value(5), Value{{"type", 3}}, Value{{"type", 1}, {"stageOrderId", 1}},
                              Value{{"type", 3}, {"stageOrderId", "one"}}, Value{{"type", 3}, {"stageOrderId", 0}}})
        EXPECT_EQ(status(call(150, body)), 0) << body.dump();
    EXPECT_EQ(m_store->stage(m_player).maxStage, 1);
}

// The refund survives a loss: 30 falls to 27 on entry, stays there through the loss, and returns
// to 30 on a win without a second entry. firstPass goes false with the loss and true again with
// the win.
TEST_F(ServerProgression, ALossKeepsTheEntryPowerUntilAWin)
{
    call(152, Value{{"stageOrderId", 1}});
    EXPECT_EQ(status(call(150, Value{{"type", 2}, {"stageOrderId", 1}, {"istrigger", 1}, {"collectElem", ""}})), 1);
    EXPECT_EQ(power(), 27);
    EXPECT_FALSE(m_store->stage(m_player).firstPass);
    call(150, win(1));
    EXPECT_EQ(power(), 30) << "continued after a loss and won";
    EXPECT_TRUE(m_store->stage(m_player).firstPass);
}

// The item costs 30 of the 50 held and using it starts 3600 seconds of free entries. A win after a
// free entry has nothing to return.
TEST_F(ServerProgression, InfinitePowerItemMakesEntriesFree)
{
    call(701, Value{{"itemId", 206001}, {"itemNum", 1}});
    EXPECT_EQ(res(101001), 20);
    call(303, Value{{"itemId", 206001}, {"itemNum", 1}});
    EXPECT_EQ(bag(206001), 0);
    call(152, Value{{"stageOrderId", 1}});
    EXPECT_EQ(power(), 30);
    call(150, win(1));
    EXPECT_EQ(power(), 30);
    // One second past the end of the 3600, so the next entry costs 3 again.
    m_now += 3601;
    call(152, Value{{"stageOrderId", 2}});
    EXPECT_EQ(power(), 27);
}

// From 1000 coins one copy leaves 700 and two more leave 100, too few for another at 300. A
// refused purchase changes neither coins nor bag.
TEST_F(ServerProgression, PurchasesPayAndUsesTake)
{
    EXPECT_EQ(status(call(701, Value{{"itemId", 202001}, {"itemNum", 1}})), 1);
    EXPECT_EQ(res(101002), 700);
    EXPECT_EQ(bag(202001), 1);
    EXPECT_EQ(status(call(701, Value{{"itemId", 204001}, {"itemNum", 1}})), 0) << "not for sale";
    EXPECT_EQ(status(call(701, Value{{"itemId", 101001}, {"itemNum", 1}})), 0) << "no item";
    call(701, Value{{"itemId", 202001}, {"itemNum", 2}});
    EXPECT_EQ(status(call(701, Value{{"itemId", 202001}, {"itemNum", 1}})), 0) << "100 coins left";
    EXPECT_EQ(res(101002), 100);
    EXPECT_EQ(bag(202001), 3);

    // Asking for more than the bag holds is not refused: of 5 asked, the 3 present are taken and
    // reported. A negative count is refused.
    const Value used = call(303, Value{{"itemId", 202001}, {"itemNum", 5}});
    EXPECT_EQ(used["retResult"]["taken"], 3);
    EXPECT_EQ(bag(202001), 0);
    EXPECT_EQ(status(call(303, Value{{"itemId", 202001}, {"itemNum", -1}})), 0);
}

TEST_F(ServerProgression, ThreeCopiesCostTheRowsThreeCopyPrice)
{
    // 203001: one for 5 diamonds, three for 400 coins (another currency); two are two singles.
    EXPECT_EQ(status(call(701, Value{{"itemId", 203001}, {"itemNum", 3}})), 1);
    EXPECT_EQ(res(101001), 50);
    EXPECT_EQ(res(101002), 600);
    EXPECT_EQ(bag(203001), 3);
    // Two copies cost 2 x 5 of 101001, from 50 to 40, and leave 101002 at 600.
    EXPECT_EQ(status(call(701, Value{{"itemId", 203001}, {"itemNum", 2}})), 1);
    EXPECT_EQ(res(101001), 40);
    EXPECT_EQ(res(101002), 600);
    EXPECT_EQ(bag(203001), 5);
}

// Two entries leave 24. The first pack adds 5 for 29; the second would reach 34 but stops at the
// cap of 30.
TEST_F(ServerProgression, PowerPackUseAddsPowerUpToTheCap)
{
    call(152, Value{{"stageOrderId", 1}});
    call(152, Value{{"stageOrderId", 1}});
    EXPECT_EQ(power(), 24);
    call(701, Value{{"itemId", 201002}, {"itemNum", 2}});
    call(303, Value{{"itemId", 201002}, {"itemNum", 1}});
    EXPECT_EQ(power(), 29);
    call(303, Value{{"itemId", 201002}, {"itemNum", 1}});
    EXPECT_EQ(power(), 30);
}

TEST_F(ServerProgression, HeroesAreChosenRecruitedAndLevelled)
{
    // Message 363 is answered by GameService, so the test builds one on the same store to read
    // back what m_service wrote.
    Session session;
    session.playerId = m_player;
    ServiceConfig config;
    config.resDir = m_dir;
    GameService game(*m_store, config);

    EXPECT_EQ(status(call(365, Value{{"pcCardId", 3002001}})), 0) << "only a first-level card";
    EXPECT_EQ(status(call(365, Value{{"pcCardId", 3001001}})), 1);
    EXPECT_EQ(status(call(365, Value{{"pcCardId", 3001002}})), 0) << "the free choice is the first card only";
    EXPECT_EQ(status(call(360, Value{{"pcCardId", 3001001}})), 0) << "owned";
    // Recruiting 3001002 takes its unlock price of 30 from the 40 of 101007.
    EXPECT_EQ(status(call(360, Value{{"pcCardId", 3001002}})), 1);
    EXPECT_EQ(res(101007), 10);
    EXPECT_EQ(status(call(364, Value{{"pcCardId", 3001001}})), 1);
    EXPECT_EQ(res(101002), 500);
    EXPECT_EQ(status(call(364, Value{{"pcCardId", 3002001}})), 0) << "last level";
    EXPECT_EQ(status(call(361, Value{{"pcCardId", 3001002}})), 1);
    EXPECT_EQ(status(call(361, Value{{"pcCardId", 3001001}})), 0) << "levelled away";

    const Value owned = game.handle(session, 363, std::nullopt);
    // Levelling replaced 3001001 with 3002001 in its place in the list, and the hero selected by
    // message 361 carries status 2.
    EXPECT_EQ(owned["retResult"], Value::parse(R"([{"pcCardId": 3002001, "pcStatus": 1}, {"pcCardId": 3001002, "pcStatus": 2}])"));
}

// Message 366 without a body adds one; with a body it accepts a reset to 0 and refuses 7, so the
// game cannot set a count of its own. Message 367 reads the counter through GameService on the
// same store.
TEST_F(ServerProgression, TriggerCounterRisesAndResets)
{
    Session session;
    session.playerId = m_player;
    ServiceConfig config;
    config.resDir = m_dir;
    GameService game(*m_store, config);
    for (int i = 0; i < 3; ++i)
        call(366);
    EXPECT_EQ(game.handle(session, 367, std::nullopt)["retResult"]["times"], 3);
    call(366, Value{{"times", 0}});
    EXPECT_EQ(game.handle(session, 367, std::nullopt)["retResult"]["times"], 0) << "a restart after a trigger is not certain";
    EXPECT_EQ(status(call(366, Value{{"times", 7}})), 0);
}

} // namespace
} // namespace server
