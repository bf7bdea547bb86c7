// The real server killed (SIGKILL) at random moments during a burst of purchases, item uses and
// stage passes, 20 times, and started again over the same database each time. The client
// acts as the game does after a lost link: it logs in again under the same run and resends
// every request it had no answer to. The database must pass its integrity check after every
// kill, and the whole burst must end exactly as the same burst without kills: every
// acknowledged change kept, and no resend of a committed request applied a second time.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <vector>

#include "tests/integration/kill/ChildProcess.h"
#include "tests/server/TestClient.h"

namespace {

using namespace std::chrono_literals;
using server::test::TestClient;
using Value = game::codec::Value;

constexpr int kRounds = 100; // four requests each
constexpr int kKills = 20;
constexpr const char* kRun = "burst-run";
constexpr std::int64_t kItem = 203003;

struct Request {
    int id;
    int sequence;
    Value body;
};

// Buy two, use one, enter and pass the next stage: a double purchase, a double use and a
// double pass all show in the bag, the resources or the stage line.
std::vector<Request> burst()
{
    std::vector<Request> out;
    int seq = 0;
    for (int r = 0; r < kRounds; ++r) {
        const int stage = r + 1;
        out.push_back({701, ++seq, Value{{"itemId", kItem}, {"itemNum", 2}}});
        out.push_back({303, ++seq, Value{{"itemId", kItem}, {"itemNum", 1}}});
        out.push_back({152, ++seq, Value{{"stageOrderId", stage}}});
        out.push_back({150, ++seq, Value{{"type", 3}, {"stageOrderId", stage}}});
    }
    return out;
}

void writeTables(const std::filesystem::path& res)
{
    std::filesystem::create_directories(res / "config");
    std::ofstream(res / "config" / "GameResources.json")
        << R"({"ListGameResourcesModel":[{"Id":101001,"InitNum":100000},{"Id":101002,"InitNum":100000}]})";
    std::ofstream(res / "config" / "ItemConfig.json")
        << R"({"ListItemConfigModel":[{"Id":203003,"Type":3,"Price1":"101001_8","Limited":""}]})";
    Value stages = Value::array();
    for (int s = 1; s <= kRounds; ++s)
        stages.push_back({{"Id", s}, {"Gift", "1:101002_" + std::to_string(s) + "|203003_1"}});
    std::ofstream(res / "config" / "Checkpoint.json") << Value{{"ListCheckpointModel", stages}}.dump();
}

/// One lumbrook-server process over a database that outlives it.
class ServerProcess {
public:
    ServerProcess(std::filesystem::path dir) : m_dir(std::move(dir)) {}

    /// Starts and waits for the port; 0 when it never said one.
    std::uint16_t start()
    {
        const auto log = m_dir / ("server-" + std::to_string(++m_runs) + ".log");
        m_logs.push_back(log);
        if (!m_child.start({LUMBROOK_SERVER_BIN, "--listen", "127.0.0.1:0", "--db", db().string(), "--res",
                               (m_dir / "res").string(), "--log-level", "info"},
                {}, log))
            return 0;
        const std::regex listening(R"(listening on 127\.0\.0\.1:(\d+))");
        const auto end = std::chrono::steady_clock::now() + 10s;
        std::smatch m;
        while (std::chrono::steady_clock::now() < end) {
            const std::string text = lumbrook::test::readFile(log);
            if (std::regex_search(text, m, listening))
                return static_cast<std::uint16_t>(std::stoi(m[1].str()));
            std::this_thread::sleep_for(10ms);
        }
        return 0;
    }
    void kill() { m_child.kill(SIGKILL); }
    bool stop()
    {
        m_child.kill(SIGTERM);
        return m_child.wait(5s).has_value();
    }

    std::filesystem::path db() const { return m_dir / "server.db"; }
    /// Lines of every run's log matching pattern.
    int count(const std::string& pattern) const
    {
        int n = 0;
        for (const auto& log : m_logs) {
            const std::string text = lumbrook::test::readFile(log);
            for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1))
                ++n;
        }
        return n;
    }

private:
    std::filesystem::path m_dir;
    lumbrook::test::Child m_child;
    std::vector<std::filesystem::path> m_logs;
    int m_runs = 0;
};

std::vector<std::vector<std::string>> rows(const std::filesystem::path& db, const char* sql)
{
    std::vector<std::vector<std::string>> out;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(handle, 2000);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                std::vector<std::string> row;
                for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                    const auto* text = sqlite3_column_text(stmt, c);
                    row.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
                }
                out.push_back(std::move(row));
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(handle);
    return out;
}

/// What the burst leaves behind: the resources, the bag and the stage line of the one player.
std::vector<std::vector<std::string>> playerState(const std::filesystem::path& db)
{
    auto out = rows(db, "SELECT 'res', item_id, value FROM resources ORDER BY item_id");
    for (auto& r : rows(db, "SELECT 'bag', item_id, num, valid_time FROM bag ORDER BY stack"))
        out.push_back(r);
    for (auto& r : rows(db, "SELECT 'stage', max_stage, first_pass FROM stage"))
        out.push_back(r);
    return out;
}

class Dir {
public:
    explicit Dir(const char* name)
    {
        m_path = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
        writeTables(m_path / "res");
    }
    ~Dir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

/// Registers (first time) or logs the guest in on a fresh connection under the burst's run.
std::unique_ptr<TestClient> connect(std::uint16_t port, std::string& text)
{
    auto c = std::make_unique<TestClient>(port);
    if (!c->connected())
        return nullptr;
    if (text.empty()) {
        const Value reg = c->request(121);
        if (!reg.is_object() || !reg.contains("retResult"))
            return nullptr;
        text = reg["retResult"];
    }
    const Value login = c->request(120, Value{{"piAccount", text}, {"piPassword", text}, {"piRun", kRun}});
    return login.value("retStatus", 0) == 1 ? std::move(c) : nullptr;
}

TEST(ServerKill, ABurstKilledTwentyTimesEndsAsTheSameBurstUnkilled)
{
    const auto requests = burst();

    // The same burst once without kills: the replies and the state to match.
    Dir calm("lumbrook-burst-calm");
    ServerProcess reference(calm.path());
    std::string refText;
    std::vector<Value> expected;
    {
        const auto port = reference.start();
        ASSERT_NE(port, 0);
        auto c = connect(port, refText);
        ASSERT_TRUE(c);
        for (const Request& r : requests) {
            c->sendWith(r.id, r.sequence, r.body);
            auto f = c->receive();
            ASSERT_TRUE(f && f->body) << "request " << r.sequence;
            expected.push_back(*f->body);
        }
        ASSERT_TRUE(reference.stop());
    }
    const auto expectedState = playerState(reference.db());
    ASSERT_FALSE(expectedState.empty());

    Dir rough("lumbrook-burst-killed");
    ServerProcess server(rough.path());
    std::mt19937 random(20261227);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::string text;
    auto port = server.start();
    ASSERT_NE(port, 0);
    auto c = connect(port, text);
    ASSERT_TRUE(c);

    std::size_t next = 0; // the first request without an answer
    std::vector<Value> got(requests.size());
    auto sendAndRead = [&](std::size_t count, std::size_t reads) {
        const std::size_t end = std::min(requests.size(), next + count);
        for (std::size_t i = next; i < end; ++i)
            c->sendWith(requests[i].id, requests[i].sequence, requests[i].body);
        for (std::size_t k = 0; k < reads && next < end; ++k) {
            auto f = c->receive();
            if (!f || !f->body || f->sequenceNumber() != requests[next].sequence)
                return false;
            got[next++] = *f->body;
        }
        return true;
    };

    for (int kill = 0; kill < kKills; ++kill) {
        const auto calmPart = static_cast<std::size_t>(pick(3, 12));
        ASSERT_TRUE(sendAndRead(calmPart, calmPart)) << "before kill " << kill;
        // Some requests in flight, a few of their answers read, then the server dies.
        const auto window = static_cast<std::size_t>(pick(1, 8));
        ASSERT_TRUE(sendAndRead(window, static_cast<std::size_t>(pick(0, static_cast<int>(window) - 1))));
        std::this_thread::sleep_for(std::chrono::microseconds(pick(0, 3000)));
        server.kill();
        c.reset();

        const auto check = rows(server.db(), "PRAGMA integrity_check");
        ASSERT_EQ(check.size(), 1u) << "after kill " << kill;
        EXPECT_EQ(check[0][0], "ok") << "after kill " << kill;

        port = server.start();
        ASSERT_NE(port, 0) << "restart after kill " << kill;
        c = connect(port, text);
        ASSERT_TRUE(c) << "login after kill " << kill;
    }
    // The rest, and every resend still owed, without kills.
    ASSERT_TRUE(sendAndRead(requests.size(), requests.size()));
    ASSERT_EQ(next, requests.size());
    ASSERT_TRUE(server.stop());

    for (std::size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << "request " << requests[i].id << " seq " << requests[i].sequence;
    EXPECT_EQ(playerState(server.db()), expectedState);
    EXPECT_GT(server.count("resent, first answer repeated"), 0) << "no committed request was ever resent";
}

} // namespace
