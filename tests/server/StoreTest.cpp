// The database, its migrations and transactions, the guest secrets, the design tables the
// server starts from, and the resend cache.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "server/Accounts.h"
#include "server/Checkpointer.h"
#include "server/Database.h"
#include "server/ResendCache.h"
#include "server/ServerLog.h"
#include "server/SqliteStore.h"
#include "server/StartTables.h"
#include "tests/server/ServerHarness.h"

namespace server {
namespace {

using test::TempDir;
using Value = game::codec::Value;

// Opening a path whose folder "sub" does not exist yet must create the folder and the file, then
// run the migrations up to kSchemaVersion.
TEST(Database, NewFileIsMigratedToTheCurrentSchema)
{
    TempDir dir;
    const std::string path = (dir.path() / "sub" / "p.db").string();
    std::string error;
    auto db = Database::open(path, &error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(db->userVersion(), Database::kSchemaVersion);
    // Opening again runs no step twice.
    db.reset();
    db = Database::open(path, &error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(db->userVersion(), Database::kSchemaVersion);
}

// The version 99 is set through plain SQLite, past the Database class and its migrations. Refusal
// means a null result plus an error text with "newer" in it.
TEST(Database, RefusesASchemaNewerThanItKnows)
{
    TempDir dir;
    const std::string path = (dir.path() / "future.db").string();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    sqlite3_exec(raw, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(raw);

    std::string error;
    EXPECT_FALSE(Database::open(path, &error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

TEST(Database, TransactionRollsBackUnlessCommitted)
{
    TempDir dir;
    auto db = Database::open((dir.path() / "t.db").string(), nullptr);
    ASSERT_TRUE(db);
    // Returning -1 for a query that yields no row keeps a failed count from passing as an empty
    // table.
    auto count = [&] {
        Statement s = db->prepare("SELECT COUNT(*) FROM players");
        return s.step() ? s.int64(0) : -1;
    };
    const char* insert = "INSERT INTO players (kind, name, head, created_at) VALUES (1, ?1, 1, 0)";
    // The throw leaves the block before commit, so the destructor of t undoes the first insert,
    // which had itself succeeded. The count of 0 below depends on that.
    EXPECT_THROW(
        {
            Transaction t(*db);
            db->prepare(insert).bind(1, "a").run();
            db->prepare("INSERT INTO nowhere VALUES (1)").run(); // the request fails half-way
            t.commit();
        },
        DbError);
    EXPECT_EQ(count(), 0);
    {
        Transaction t(*db);
        db->prepare(insert).bind(1, "b").run();
        t.commit();
    }
    EXPECT_EQ(count(), 1);
}

// With write-ahead logging, commits go to the -wal file, and the database file grows only when a
// checkpoint copies pages into it. Growth of the main file is therefore the sign that the
// background checkpoint has run.
TEST(Database, TheLogIsCheckpointedOffTheWritersThread)
{
    TempDir dir;
    const auto path = dir.path() / "c.db";
    auto db = Database::open(path.string(), nullptr);
    ASSERT_TRUE(db);
    std::string error;
    ASSERT_TRUE(db->checkpointInBackground(&error)) << error;
    const auto before = std::filesystem::file_size(path);
    // Twice the log length that starts a checkpoint, in commits of a page or two each.
    const std::string name(3000, 'n');
    for (int i = 0; i < Checkpointer::kPages; ++i) {
        Transaction t(*db);
        db->prepare("INSERT INTO players (kind, name, head, created_at) VALUES (1, ?1, 1, 0)").bind(1, name).run();
        t.commit();
    }
    // The pages reach the database file while the writer goes on without checkpointing.
    const auto copied = before + std::uintmax_t{Checkpointer::kPages} * 4096;
    for (int waited = 0; waited < 200 && std::filesystem::file_size(path) < copied; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(std::filesystem::file_size(path), copied);
    Statement s = db->prepare("SELECT COUNT(*) FROM players");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.int64(0), Checkpointer::kPages);
}

// Each commit writes at least one page of 4096 bytes to the log, so 3 * kWriterPages commits would
// make it at least that many pages long if it were never started over. The test allows twice
// kWriterPages.
TEST(Database, TheLogHasABoundUnderWritesThatNeverPause)
{
    TempDir dir;
    const auto path = dir.path() / "r.db";
    auto db = Database::open(path.string(), nullptr);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->checkpointInBackground(nullptr));
    const std::string name(3000, 'n');
    const auto wal = path.string() + "-wal";
    std::uintmax_t longest = 0;
    for (int i = 0; i < 3 * Checkpointer::kWriterPages; ++i) {
        Transaction t(*db);
        db->prepare("INSERT INTO players (kind, name, head, created_at) VALUES (1, ?1, 1, 0)").bind(1, name).run();
        t.commit();
        if (i % 100 == 0)
            longest = std::max(longest, std::filesystem::file_size(wal));
    }
    // With the thread left behind, the log would hold nearly every commit, three times that.
    EXPECT_LT(longest, std::uintmax_t{2} * Checkpointer::kWriterPages * 4096);
}

TEST(Accounts, GuestTextIsRandomAndKeptOnlyAsKeyedHashes)
{
    ASSERT_TRUE(initCrypto());
    const std::string a = issueGuestText();
    EXPECT_EQ(a.size(), 41u);
    EXPECT_NE(a, issueGuestText());
    GuestKey key{};
    key[0] = 1;
    // The two keys differ in the last of their 32 bytes alone, so a hash that ignored the tail of
    // the key would fail the checks made with other.
    GuestKey other = key;
    other[31] = 2;
    EXPECT_EQ(accountKey(a, key), accountKey(a, key));
    EXPECT_NE(accountKey(a, key), accountKey(issueGuestText(), key));
    EXPECT_NE(accountKey(a, key), accountKey(a, other)) << "the row key depends on the server key";
    EXPECT_NE(accountKey(a, key), legacyAccountKey(a));

    const std::string check = secretHash(a, key);
    EXPECT_EQ(check.find(a.substr(1)), std::string::npos);
    EXPECT_TRUE(verifySecret(check, a, key));
    EXPECT_FALSE(verifySecret(check, a + "0", key));
    EXPECT_FALSE(verifySecret(check, a, other));
    EXPECT_FALSE(verifySecret(check.substr(0, check.size() - 1), a, key));
    EXPECT_FALSE(isLegacyHash(check));

    // Rows from before keyed hashes still check.
    const auto hash = hashPassword(a, PasswordCost::minimum());
    ASSERT_TRUE(hash);
    EXPECT_TRUE(isLegacyHash(*hash));
    EXPECT_TRUE(verifyPassword(*hash, a));
    EXPECT_FALSE(verifyPassword(*hash, a + "0"));
    // verifySecret rejects an old hash even with the right text, so a caller has to ask
    // isLegacyHash first and use verifyPassword for such rows.
    EXPECT_FALSE(verifySecret(*hash, a, key));
}

TEST(Accounts, TheServerKeyIsMadeOnceAndKeptPrivate)
{
    TempDir dir;
    const auto file = dir.path() / "players.db.key";
    std::string error;
    const auto made = loadOrCreateGuestKey(file, &error);
    ASSERT_TRUE(made) << error;
    // Masking with perms::all drops the bits above 0777, such as setuid, and leaves exactly 0600
    // to compare.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const auto again = loadOrCreateGuestKey(file, &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(*again, *made);

    // A damaged or exposed key file stops the server rather than lock every guest out silently.
    std::filesystem::permissions(file, std::filesystem::perms::group_read, std::filesystem::perm_options::add);
    EXPECT_FALSE(loadOrCreateGuestKey(file, &error));
    EXPECT_NE(error.find("0600"), std::string::npos) << error;
    // Mode 0600 is restored first, so the next refusal can only come from the length: the added
    // "x" makes 33 bytes.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::ofstream(file, std::ios::app) << "x";
    EXPECT_FALSE(loadOrCreateGuestKey(file, &error));
    EXPECT_NE(error.find("32 bytes"), std::string::npos) << error;
}

void writeFile(const std::filesystem::path& p, const std::string& text)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

TEST(StartTables, ReadsTheDesignTables)
{
    TempDir dir;
    const auto cfg = dir.path() / "config";
    writeFile(cfg / "GameResources.json", R"({"ListGameResourcesModel": [
        {"Id": 101001, "InitNum": 20}, {"Id": 101002, "InitNum": "500"}, {"Id": 101006, "InitNum": 99},
        {"Id": 101003}, {"Id": 101004, "InitNum": 0}]})");
    writeFile(cfg / "TaskConfig.json", R"({"ListTaskConfigModel": [
        {"Id": 1, "Carnival": 0}, {"Id": 2}, {"Id": 3, "Carnival": 1, "Day": 2}, {"Id": 4, "Carnival": 1, "Day": 9}]})");
    writeFile(cfg / "HeadConfig.json", R"({"ListHeadConfigModel": [{"Id": 7}, {"Id": 8}]})");
    writeFile(cfg / "Probability.json", R"({"ListProbabilityModel": [{"Id": 31}, {"Id": 32}]})");
    writeFile(cfg / "NewcomerGuideConfig.json", R"({"ListNewcomerGuideConfigModel": [{"Id": 1, "typeID": 5}]})");

    const StartTables t = loadStartTables(dir.path());
    // Row 101002 shows that an amount written as the string "500" is read as a number. 101003 has
    // no amount, 101004 has 0, and 101006 is the power item, so none of these three appears.
    EXPECT_EQ(t.resources, (std::vector<std::pair<std::int64_t, std::int64_t>>{{101001, 20}, {101002, 500}}))
        << "power keeps its fixed start; rows without a positive amount give nothing";
    // Tasks 1 and 2 are daily, since Carnival 0 and a missing Carnival mean the same. Tasks with
    // Carnival 1 go to the other list with their day, where 9 comes out as 7.
    EXPECT_EQ(t.dailyTasks, (std::vector<std::int64_t>{1, 2}));
    ASSERT_EQ(t.carnivalTasks.size(), 2u);
    EXPECT_EQ(t.carnivalTasks[0].day, 2);
    EXPECT_EQ(t.carnivalTasks[1].day, 7);
    EXPECT_EQ(t.head, 7);
    EXPECT_EQ(t.turntablePrizes, (std::vector<std::int64_t>{31, 32}));
    EXPECT_EQ(t.guideStart, 5);
}

TEST(StartTables, MissingOrBrokenTablesFallBackWithOneWarningEach)
{
    TempDir dir;
    writeFile(dir.path() / "config" / "HeadConfig.json", "{ not json");
    std::vector<std::string> warnings;
    auto old = setLogSink([&](LogLevel l, std::string_view m) {
        if (l == LogLevel::Warn)
            warnings.emplace_back(m);
    });
    const StartTables t = loadStartTables(dir.path());
    // The test's sink holds a reference to the local warnings, so the old sink has to be back
    // before this test ends.
    setLogSink(old);
    const StartTables d = builtInStartTables();
    EXPECT_EQ(t.resources, d.resources);
    EXPECT_EQ(t.head, d.head);
    EXPECT_EQ(t.turntablePrizes, d.turntablePrizes);
    // One warning for HeadConfig.json, which does not parse, and one for each of the four absent
    // tables.
    EXPECT_EQ(warnings.size(), 5u);
}

TEST(StartTables, ShippedTablesAreReadWithoutFallingBack)
{
    std::vector<std::string> warnings;
    auto old = setLogSink([&](LogLevel l, std::string_view m) {
        if (l <= LogLevel::Warn)
            warnings.emplace_back(m);
    });
    const StartTables t = loadStartTables(LUMBROOK_RES_DIR);
    setLogSink(old);
    // gtest evaluates the streamed part only when the check fails, so front() is not reached on an
    // empty vector.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_FALSE(t.resources.empty());
    EXPECT_FALSE(t.dailyTasks.empty());
    EXPECT_FALSE(t.carnivalTasks.empty());
    EXPECT_GE(t.turntablePrizes.size(), 8u);
    for (const auto& [item, amount] : t.resources)
        EXPECT_NE(item, kPowerItem);
}

// An answer is found again only for the same owner, request id, sequence number and body; the
// misses below change the owner, the sequence and the body in turn. An entry still counts at
// exactly kLifetime after it was stored and is gone one tick later.
TEST(ResendCache, KeepsAnswersForALimitedTimeAndCount)
{
    ResendCache cache;
    const game::codec::Bytes body = {0xA1, 0x41};
    cache.store({"p1/a", 214, 5, body}, Value{{"retStatus", 1}}, 1000);
    ASSERT_TRUE(cache.find({"p1/a", 214, 5, body}, 1000 + ResendCache::kLifetime));
    EXPECT_FALSE(cache.find({"p1/a", 214, 5, body}, 1001 + ResendCache::kLifetime)) << "expired";
    EXPECT_FALSE(cache.find({"p1/b", 214, 5, body}, 1000)) << "another run of the game";
    EXPECT_FALSE(cache.find({"p1/a", 214, 6, body}, 1000)) << "another sequence";
    EXPECT_FALSE(cache.find({"p1/a", 214, 5, {}}, 1000)) << "another body";

    // Five more than one owner may keep: storing them pushes out the earliest, so sequence 1 is
    // gone while the last remains.
    const int many = static_cast<int>(ResendCache::kPerOwner) + 5;
    for (int seq = 1; seq <= many; ++seq)
        cache.store({"c3", 213, seq, {}}, Value(seq), 1000);
    EXPECT_FALSE(cache.find({"c3", 213, 1, {}}, 1000)) << "the oldest give way";
    EXPECT_TRUE(cache.find({"c3", 213, many, {}}, 1000));

    // By 5000 the entries, all stored at 1000, are past their lifetime, so the sweep empties the
    // cache.
    cache.sweep(5000);
    EXPECT_EQ(cache.size(), 0u);
}

// The whole board by a scan and sort of the table, as the ranked lists must agree with.
std::vector<RankEntry> sortedBoard(Database& db, RankBoard board, std::int64_t window)
{
    // Each board has its own membership: Stage ranks max_stage less one, Coins also lists players
    // without a coin row, with 0, and Boss lists only those with damage in the given window. Equal
    // values go by ascending player id in all three.
    const char* sql = board == RankBoard::Stage
        ? "SELECT player_id, max_stage - 1 AS v FROM stage ORDER BY v DESC, player_id"
        : board == RankBoard::Coins
        ? "SELECT p.id, COALESCE(r.value, 0) AS v FROM players p LEFT JOIN resources r ON r.player_id = p.id "
          "AND r.item_id = 101002 ORDER BY v DESC, p.id"
        : "SELECT player_id, best FROM boss_damage WHERE window = ?1 ORDER BY best DESC, player_id";
    Statement s = db.prepare(sql);
    if (board == RankBoard::Boss)
        s.bind(1, window);
    std::vector<RankEntry> out;
    while (s.step())
        out.push_back({s.int64(0), s.int64(1)});
    return out;
}

TEST(Rankings, AgreeWithAFullSortAfterChangesCommittedAndRolledBack)
{
    TempDir dir;
    auto store = SqliteStore::open((dir.path() / "rank.db").string(), nullptr);
    ASSERT_TRUE(store);
    std::vector<std::int64_t> players;
    std::uint64_t seed = 12345;
    // The fixed seed makes each run the same, so a failure can be repeated. The high bits are
    // taken because the low bits of such a generator repeat in short cycles.
    auto next = [&] { return (seed = seed * 6364136223846793005ull + 1442695040888963407ull) >> 33; };
    std::int64_t window = 7;
    // Captures by reference, so each call uses the current window and players. It compares the
    // first 50 rows with the full sort, then each player's place, counted from 1, or 0 for a
    // player who is not on the board, as on Boss before any damage.
    auto check = [&](const std::string& when) {
        for (const RankBoard board : {RankBoard::Stage, RankBoard::Coins, RankBoard::Boss}) {
            const auto all = sortedBoard(store->database(), board, window);
            const auto top = store->top(board, 50, window);
            ASSERT_EQ(top.size(), std::min<std::size_t>(50, all.size())) << when;
            for (std::size_t i = 0; i < top.size(); ++i) {
                EXPECT_EQ(top[i].playerId, all[i].playerId) << when << " row " << i;
                EXPECT_EQ(top[i].value, all[i].value) << when << " row " << i;
            }
            std::map<std::int64_t, std::int64_t> places;
            for (std::size_t i = 0; i < all.size(); ++i)
                places[all[i].playerId] = static_cast<std::int64_t>(i) + 1;
            for (std::int64_t p : players)
                EXPECT_EQ(store->place(board, p, window), places.contains(p) ? places[p] : 0)
                    << when << " board " << static_cast<int>(board) << " player " << p;
        }
    };
    for (int i = 0; i < 120; ++i) {
        const std::vector<std::uint8_t> key = {static_cast<std::uint8_t>(i), 7};
        players.push_back(store->createGuest(key, "k1$", builtInStartTables(), 1));
    }
    check("start");
    for (int round = 0; round < 8; ++round) {
        if (round == 4)
            window = 8; // a new window starts empty; damage dealt in the old one stays there
        // t lives to the end of the loop body, so an even round is undone as its iteration ends,
        // and the checks of the next round are the first to run after that.
        PlayerStore::Transaction t(*store);
        for (int k = 0; k < 40; ++k) {
            const std::int64_t p = players[next() % players.size()];
            switch (next() % 4) {
            case 0: store->setStage(p, {static_cast<std::int64_t>(1 + next() % 8), true}); break; // many ties
            case 1: store->setResource(p, kCoinItem, static_cast<std::int64_t>(next() % 2000)); break;
            case 2: store->setBossDamage(window, p, static_cast<std::int64_t>(next() % 50)); break;
            // Damage in the previous window must not disturb the current board. From round 4 on
            // these writes go to window 7, which the last check reads again.
            default: store->setBossDamage(window - 1, p, static_cast<std::int64_t>(next() % 50)); break;
            }
        }
        if (round % 2)
            t.commit(); // the other rounds roll back, and must leave no trace in the lists
        else
            check("inside round " + std::to_string(round));
        check("after round " + std::to_string(round));
    }
    window = 7;
    check("back in the older window");
}

} // namespace
} // namespace server
