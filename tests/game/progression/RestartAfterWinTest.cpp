// A win stored and reported, the game stopped before the acknowledgement came back, then
// started again against the same server: the win is reported once more and recorded once.
#include "ProgressionFixture.h"

#include <deque>
#include <fstream>

#include "game/link/Proto.h"
#include "server/GameService.h"
#include "server/ProgressionService.h"
#include "server/ServerLog.h"
#include "server/SqliteStore.h"

namespace game::progtest {
namespace {

// Runs the game records against the real services on an SQLite store instead of the recorder. The
// server side lives through restart(), while the client side is rebuilt, so a test can lose a
// reply and see what both sides make of it.
class RestartAfterWin : public ProgressionTest {
protected:
    void SetUp() override
    {
        ProgressionTest::SetUp();
        // The previous sink is returned and kept, because this one captures the fixture and has to
        // be replaced before the fixture goes away.
        oldSink = server::setLogSink([this](server::LogLevel, std::string_view line) { serverLog.emplace_back(line); });
        std::filesystem::create_directories(dataDir / "res" / "config");
        // The server reads each table under a key built from its name, such as
        // ListItemConfigModel. Empty lists do for these three; the checkpoints below are taken
        // from the client's own table so that both sides agree on the stages.
        for (const char* table : {"ItemConfig", "CardConfig", "CardUnlock"})
            std::ofstream(dataDir / "res" / "config" / (std::string(table) + ".json"))
                << Value{{"List" + std::string(table) + "Model", Value::array()}}.dump();
        std::ofstream(dataDir / "res" / "config" / "Checkpoint.json")
            << Value{{"ListCheckpointModel", cfg.getAllData(cfg.fileName.level_all) ? *cfg.getAllData(cfg.fileName.level_all) : Value::array()}}.dump();
        db = server::SqliteStore::open((dataDir / "server.db").string(), nullptr);
        ASSERT_TRUE(db);
        server::PlayerStore& store = *db;
        session.playerId = store.findOrCreateSocial("restart", server::StartTables{}, 1'800'000'000);
        server::ServiceConfig config;
        config.resDir = dataDir / "res";
        service = std::make_unique<server::GameService>(*db, config);
        progression = std::make_unique<server::ProgressionService>(*db, dataDir / "res");
        // Requests reach the server at once; replies wait in the queue as if on the wire.
        progression::setSenderForTest([this](int id, std::optional<Value> body, ReplyCallback cb, bool) {
            ++reports[id];
            Value reply = server::ProgressionService::serves(id) ? *progression->handle(*session.playerId, id, body)
                                                                  : service->handle(session, id, body);
            if (cb)
                wire.push_back([cb, reply, id] { cb(reply, std::to_string(id)); });
        });
    }
    // Undone in reverse: the sender goes first because it uses the services, and the services go
    // before the store they were built on.
    void TearDown() override
    {
        progression::setSenderForTest({});
        wire.clear();
        progression.reset();
        service.reset();
        db.reset();
        server::setLogSink(std::move(oldSink));
        ProgressionTest::TearDown();
    }

    void deliver()
    {
        // Each reply is taken off the queue before it runs, since its callback may send again and
        // append to the queue. The loop ends only when such follow-up replies are delivered too.
        while (!wire.empty()) {
            auto next = std::move(wire.front());
            wire.pop_front();
            next();
        }
    }

    /// A new process: fresh records, the device's storage kept, the replies in flight lost.
    void restart()
    {
        // Dropping the queue is what loses the acknowledgement; the database and the report counts
        // are left alone.
        wire.clear();
        stageData::clearInstance();
        player::clearInstance();
        platform::Storage::resetInstance();
        // The old player was just cleared, so the shared pointer has to follow the new instance.
        qz.G_player = player::getInstance();
    }

    void login()
    {
        player::getInstance()->initServerData();
        stageData::getInstance()->initServerData();
        deliver();
    }

    server::LogSink oldSink;
    std::vector<std::string> serverLog;
    std::unique_ptr<server::SqliteStore> db;
    server::Session session;
    std::unique_ptr<server::GameService> service;
    std::unique_ptr<server::ProgressionService> progression;
    std::deque<std::function<void()>> wire;
    // Counted per request id when the request is sent, whether or not its reply is delivered, and
    // carried across restarts.
    std::map<int, int> reports;
};

TEST_F(RestartAfterWin, TheWinIsReportedAgainAndRecordedOnce)
{
    login();
    auto s = stageData::getInstance();
    ASSERT_EQ(s->getCurStage(), 1);
    s->inStage();
    stageData::storeWin(1, 2400);
    // Nothing is delivered after this call, so the reply to the report is still queued when the
    // game stops.
    s->gotoNextStage(2400, Value::object(), false);
    ASSERT_EQ(reports[Proto::stage::pass], 1);
    server::PlayerStore& store = *db;
    EXPECT_EQ(store.stage(*session.playerId).maxStage, 2) << "the first report got through";

    restart(); // before the acknowledgement arrived
    EXPECT_EQ(platform::Storage::getInstance().getString(stageData::kCurScoreKey), "2400");
    login();
    // The score of 2400 left in storage makes the new process report again; once that is
    // acknowledged the key goes back to "0".
    EXPECT_EQ(reports[Proto::stage::pass], 2) << "reported once more after the restart";
    EXPECT_EQ(platform::Storage::getInstance().getString(stageData::kCurScoreKey), "0");
    EXPECT_EQ(stageData::getInstance()->getCurStage(), 2);
    // The second report of stage 1 leaves the maximum at 2 instead of moving it to 3.
    EXPECT_EQ(store.stage(*session.playerId).maxStage, 2) << "recorded once";

    restart();
    login();
    EXPECT_EQ(reports[Proto::stage::pass], 2) << "an acknowledged win is not sent again";
}

} // namespace
} // namespace game::progtest
