// The game killed after a win is stored and before its answer, then started again against the
// real stand-in server: the win is reported once more, recorded once, and never again after.
// Both processes are real: lumbrook-server on an ephemeral port over a temp database, and the
// kill driver (the game's own headless start-up) over a temp data directory.
#include <gtest/gtest.h>

#include "tests/integration/kill/ChildProcess.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <spawn.h>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using lumbrook::test::Child;
using lumbrook::test::readFile;

// Real-time bounds. The driver's game time is bounded by its --run-for; this only catches a
// process that hangs (a sanitizer build runs the start-up several times slower).
constexpr auto kServerStart = 10s;
constexpr auto kDriverRun = 45s;
constexpr auto kReportArrives = 5s;

struct DriverRun {
    std::optional<int> status;
    std::string output;

    bool killed() const { return status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL; }
    bool exitedCleanly() const { return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0; }
};

struct Case {
    const char* mode;
    /// Reports of the win that reach the server before the process dies.
    int reportsBeforeKill;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.mode; }

class KillAfterWin : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        m_dir = std::filesystem::temp_directory_path()
            / ("lumbrook-kill-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "data");
        std::filesystem::create_directories(m_dir / "config");

        // Debug level: the server logs every message it serves, which is how reports are counted.
        // New players start past the tutorial, whose mask would take the stage panel's taps.
        ASSERT_TRUE(m_server.start({LUMBROOK_SERVER_BIN, "--listen", "127.0.0.1:0", "--db", db().string(),
                                    "--log-level", "debug", "--guide-start", "-1"},
                                   {}, m_dir / "server.log"));
        const std::regex listening(R"(listening on 127\.0\.0\.1:(\d+))");
        const auto end = std::chrono::steady_clock::now() + kServerStart;
        std::smatch m;
        std::string log;
        while (std::chrono::steady_clock::now() < end) {
            log = serverLog();
            if (std::regex_search(log, m, listening))
                break;
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_FALSE(m.empty()) << "the server never said its port:\n" << log;
        m_address = "127.0.0.1:" + m[1].str();
    }

    void TearDown() override
    {
        m_server.kill(SIGTERM);
        if (!m_server.wait(5s))
            ADD_FAILURE() << "the server did not stop on SIGTERM";
        std::error_code ignored;
        if (!m_dir.empty() && m_dir.is_absolute())
            std::filesystem::remove_all(m_dir, ignored);
    }

    std::filesystem::path db() const { return m_dir / "server.db"; }
    std::string serverLog() const { return readFile(m_dir / "server.log"); }

    DriverRun runDriver(const std::string& mode)
    {
        const auto output = m_dir / ("driver-" + std::to_string(++m_runs) + "-" + mode + ".log");
        Child driver;
        DriverRun run;
        // The account and its stored win live in the data directory, kept across runs; no
        // settings file of the machine's user is read.
        if (!driver.start({LUMBROOK_KILL_DRIVER_BIN, mode, "--server", m_address, "--seed", "7"},
                          {"LUMBROOK_DATA_DIR=" + (m_dir / "data").string(), "HOME=" + m_dir.string(),
                           "XDG_CONFIG_HOME=" + (m_dir / "config").string(),
                           "XDG_DATA_HOME=" + (m_dir / "data").string()},
                          output)) {
            ADD_FAILURE() << "could not start the driver";
            return run;
        }
        run.status = driver.wait(kDriverRun);
        run.output = readFile(output);
        return run;
    }

    /// Stage reports (150) the server has been sent, resends of one request not counted twice.
    int reportsServed() const
    {
        const std::string log = serverLog();
        const std::regex served(R"(: message 150 seq \d+\n)");
        return static_cast<int>(std::distance(std::sregex_iterator(log.begin(), log.end(), served), std::sregex_iterator()));
    }

    /// Polls until the server has been sent `n` reports, for a report still crossing the link.
    bool reportsReach(int n) const
    {
        const auto end = std::chrono::steady_clock::now() + kReportArrives;
        while (reportsServed() < n && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
        return reportsServed() == n;
    }

    /// One integer of a query over the server's database, opened read-only.
    std::optional<long long> query(const char* sql) const
    {
        sqlite3* handle = nullptr;
        std::optional<long long> out;
        if (sqlite3_open_v2(db().c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(handle, 2000);
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
                out = sqlite3_column_int64(stmt, 0);
            sqlite3_finalize(stmt);
        }
        sqlite3_close(handle);
        return out;
    }

    std::optional<long long> maxStage() const { return query("SELECT max_stage FROM stage"); }

    void expectOnePlayer() const
    {
        EXPECT_EQ(query("SELECT COUNT(*) FROM players"), 1) << "every run logs in the stored guest";
        EXPECT_EQ(query("SELECT COUNT(*) FROM stage"), 1);
    }

private:
    std::filesystem::path m_dir;
    std::string m_address;
    Child m_server;
    int m_runs = 0;
};

TEST_P(KillAfterWin, TheWinIsReportedOnceAgainAndTheStageRecordedOnce)
{
    const Case c = GetParam();

    const DriverRun won = runDriver(c.mode);
    ASSERT_TRUE(won.killed()) << "the driver must die of SIGKILL after the win:\n" << won.output;
    ASSERT_NE(won.output.find("killtest: "), std::string::npos) << won.output;
    EXPECT_NE(won.output.find("stage 1\n"), std::string::npos) << "a new player wins stage 1:\n" << won.output;
    EXPECT_TRUE(reportsReach(c.reportsBeforeKill)) << serverLog();
    EXPECT_EQ(maxStage(), 1 + c.reportsBeforeKill) << "a report that arrived is applied at once";
    expectOnePlayer();

    const DriverRun again = runDriver("login");
    ASSERT_TRUE(again.exitedCleanly()) << again.output;
    EXPECT_NE(again.output.find("killtest: stage 2, stored win 0\n"), std::string::npos)
        << "the stored win was reported, answered and cleared:\n" << again.output;
    EXPECT_EQ(reportsServed(), c.reportsBeforeKill + 1) << "reported once at the next login";
    EXPECT_EQ(maxStage(), 2) << "the stage line moved by one";
    expectOnePlayer();

    const DriverRun third = runDriver("login");
    ASSERT_TRUE(third.exitedCleanly()) << third.output;
    EXPECT_NE(third.output.find("killtest: stage 2, stored win 0\n"), std::string::npos) << third.output;
    EXPECT_EQ(reportsServed(), c.reportsBeforeKill + 1) << "an answered win is never reported again";
    EXPECT_EQ(maxStage(), 2);
    expectOnePlayer();
}

// "win": the report reached the server, its answer never read. "stored": the process died
// between storing the win and reporting it, so the login's resend is the first report.
// "Battle": the win of the real battle, reported by its reward panel, its answer never read.
INSTANTIATE_TEST_SUITE_P(Kills, KillAfterWin,
                         ::testing::Values(Case{"win", 1}, Case{"stored", 0}, Case{"Battle", 1}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.mode); });

} // namespace
