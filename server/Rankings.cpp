/*
 * Keeps the stage, coin and boss boards in memory as ordered trees, so that a top list or a place
 * needs no sorting query. Triggers on the tables call small SQL functions that only mark the
 * players whose rows changed; the next query reads those players again before it answers. Because
 * such a read can happen inside a transaction that is later undone, the commit and rollback hooks
 * settle what was read there: a commit forgets it, a rollback marks it for another read. The stage
 * and coin boards share one set of marks, while the boss board has its own, keyed by window.
 */
#include "server/Rankings.h"

#include <limits>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <sqlite3.h>

#include "server/ServerLog.h"

namespace server {
namespace {

// (-value, id): ascending order is best first, ties by the lower id.
using Key = std::pair<std::int64_t, std::int64_t>;
using OrderTree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<Key>, __gnu_pbds::rb_tree_tag,
    __gnu_pbds::tree_order_statistics_node_update>;

// The trigger SQL in the constructor spells these two names out by hand, so a rename has to be
// made there too.
constexpr const char* kMarkFunction = "lumbrook_rank_mark";
constexpr const char* kBossMarkFunction = "lumbrook_rank_boss_mark";
// A mark that stands for every player: a first load undone by a rollback.
constexpr std::int64_t kEveryone = -1;

} // namespace

struct Rankings::Detail {
    // The same board held two ways: order gives ranks, value finds a player's current key. Both
    // must hold the same players, so changes go through set.
    struct Tree {
        OrderTree order;
        std::unordered_map<std::int64_t, std::int64_t> value; // player -> value on the board

        // Puts a player at a value, or takes the player off the board when there is none. The old
        // key contains the old value, so it has to be looked up and erased before the new one goes
        // in.
        void set(std::int64_t player, std::optional<std::int64_t> v)
        {
            if (auto it = value.find(player); it != value.end()) {
                order.erase(Key{-it->second, player});
                value.erase(it);
            }
            if (v) {
                order.insert(Key{-*v, player});
                value.emplace(player, *v);
            }
        }
    };
    Tree stage;
    Tree resource;
    // Players whose stage row, counted resource or player row changed since the last refresh. A
    // needless mark costs only one more read.
    std::unordered_set<std::int64_t> marked;
    // Players read again inside the open transaction: should it roll back, they are marked
    // again, since what was read may be undone.
    std::unordered_set<std::int64_t> readInTransaction;
    bool loaded = false;

    // The boss board holds one window; a mark of another window only matters once that window
    // is loaded, and a load reads it whole.
    Tree boss;
    std::optional<std::int64_t> bossWindow;
    std::set<std::pair<std::int64_t, std::int64_t>> bossMarked; // (window, player)
    std::set<std::pair<std::int64_t, std::int64_t>> bossReadInTransaction;
    // Set when a whole window was read inside the open transaction; a rollback then drops the
    // window instead of marking single players.
    bool bossLoadedInTransaction = false;

    Tree& tree(RankBoard b) { return b == RankBoard::Stage ? stage : b == RankBoard::Coins ? resource : boss; }
};

namespace {

// Called from the triggers, in the middle of a write, so it only notes the id and leaves the
// reading to refresh. The null result is discarded by the trigger's SELECT.
void mark(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* detail = static_cast<Rankings::Detail*>(sqlite3_user_data(ctx));
    if (argc == 1 && sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        detail->marked.insert(sqlite3_value_int64(argv[0]));
    sqlite3_result_null(ctx);
}

void markBoss(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* detail = static_cast<Rankings::Detail*>(sqlite3_user_data(ctx));
    if (argc == 2 && sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER)
        detail->bossMarked.emplace(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]));
    sqlite3_result_null(ctx);
}

// What was read inside the transaction is now lasting, so it needs no second read. Returning 0
// lets the commit go ahead; any other value would turn it into a rollback.
int onCommit(void* detail)
{
    auto* d = static_cast<Rankings::Detail*>(detail);
    d->readInTransaction.clear();
    d->bossReadInTransaction.clear();
    d->bossLoadedInTransaction = false;
    return 0;
}

// SQLite does not allow a hook to use its connection, so the boards are not corrected here; the
// marks make the next query do it.
void onRollback(void* detail)
{
    auto* d = static_cast<Rankings::Detail*>(detail);
    d->marked.insert(d->readInTransaction.begin(), d->readInTransaction.end());
    d->readInTransaction.clear();
    d->bossMarked.insert(d->bossReadInTransaction.begin(), d->bossReadInTransaction.end());
    d->bossReadInTransaction.clear();
    if (d->bossLoadedInTransaction)
        d->bossWindow.reset();
    d->bossLoadedInTransaction = false;
}

} // namespace

// Registers the functions, the triggers and the hooks on one connection, all pointing at the same
// Detail. A connection has a single commit hook and a single rollback hook, so another Rankings on
// it would take these over.
Rankings::Rankings(Database& db, std::int64_t resourceItem) : m_db(db), m_item(resourceItem), m_detail(std::make_unique<Detail>())
{
    if (sqlite3_create_function(db.handle(), kMarkFunction, 1, SQLITE_UTF8, m_detail.get(), mark, nullptr, nullptr) != SQLITE_OK)
        throw DbError(std::string("rankings: ") + sqlite3_errmsg(db.handle()));
    if (sqlite3_create_function(db.handle(), kBossMarkFunction, 2, SQLITE_UTF8, m_detail.get(), markBoss, nullptr, nullptr) != SQLITE_OK)
        throw DbError(std::string("rankings: ") + sqlite3_errmsg(db.handle()));
    // The item is our own constant, spliced as a number; nothing from outside reaches this SQL.
    const std::string item = std::to_string(resourceItem);
    // The triggers are TEMP because the functions they call exist on this connection only. Updates
    // mark both the old and the new player, in case a row moves from one to the other. The
    // resource triggers fire only for the ranked item, so changes to other items cost no read.
    const std::string sql = std::string()
        + "CREATE TEMP TRIGGER IF NOT EXISTS rank_stage_in AFTER INSERT ON main.stage BEGIN SELECT lumbrook_rank_mark(NEW.player_id); END;"
          "CREATE TEMP TRIGGER IF NOT EXISTS rank_stage_up AFTER UPDATE ON main.stage BEGIN SELECT lumbrook_rank_mark(OLD.player_id); SELECT lumbrook_rank_mark(NEW.player_id); END;"
          "CREATE TEMP TRIGGER IF NOT EXISTS rank_stage_out AFTER DELETE ON main.stage BEGIN SELECT lumbrook_rank_mark(OLD.player_id); END;"
          "CREATE TEMP TRIGGER IF NOT EXISTS rank_player_in AFTER INSERT ON main.players BEGIN SELECT lumbrook_rank_mark(NEW.id); END;"
          "CREATE TEMP TRIGGER IF NOT EXISTS rank_player_out AFTER DELETE ON main.players BEGIN SELECT lumbrook_rank_mark(OLD.id); END;"
          "CREATE TEMP TRIGGER IF NOT EXISTS rank_res_in AFTER INSERT ON main.resources WHEN NEW.item_id = " + item
        + " BEGIN SELECT lumbrook_rank_mark(NEW.player_id); END;"
          "CREATE TEMP TRIGGER IF NOT EXISTS rank_res_up AFTER UPDATE ON main.resources WHEN NEW.item_id = " + item
        + " OR OLD.item_id = " + item + " BEGIN SELECT lumbrook_rank_mark(OLD.player_id); SELECT lumbrook_rank_mark(NEW.player_id); END;"
          "CREATE TEMP TRIGGER IF NOT EXISTS rank_res_out AFTER DELETE ON main.resources WHEN OLD.item_id = " + item
        + " BEGIN SELECT lumbrook_rank_mark(OLD.player_id); END;"
          "CREATE TEMP TRIGGER IF NOT EXISTS rank_boss_in AFTER INSERT ON main.boss_damage BEGIN SELECT lumbrook_rank_boss_mark(NEW.window, NEW.player_id); END;"
          "CREATE TEMP TRIGGER IF NOT EXISTS rank_boss_up AFTER UPDATE ON main.boss_damage BEGIN SELECT lumbrook_rank_boss_mark(OLD.window, OLD.player_id); SELECT lumbrook_rank_boss_mark(NEW.window, NEW.player_id); END;"
          "CREATE TEMP TRIGGER IF NOT EXISTS rank_boss_out AFTER DELETE ON main.boss_damage BEGIN SELECT lumbrook_rank_boss_mark(OLD.window, OLD.player_id); END;";
    db.exec(sql.c_str());
    sqlite3_commit_hook(db.handle(), onCommit, m_detail.get());
    sqlite3_rollback_hook(db.handle(), onRollback, m_detail.get());
}

// The triggers go first, since one left without its function would make writes to its table fail.
// Hooks and functions must be gone before Detail is freed, as they hold a plain pointer to it. A
// failed drop is logged because a destructor must not throw.
Rankings::~Rankings()
{
    try {
        m_db.exec("DROP TRIGGER IF EXISTS temp.rank_stage_in; DROP TRIGGER IF EXISTS temp.rank_stage_up;"
                  "DROP TRIGGER IF EXISTS temp.rank_stage_out; DROP TRIGGER IF EXISTS temp.rank_player_in;"
                  "DROP TRIGGER IF EXISTS temp.rank_player_out; DROP TRIGGER IF EXISTS temp.rank_res_in;"
                  "DROP TRIGGER IF EXISTS temp.rank_res_up; DROP TRIGGER IF EXISTS temp.rank_res_out;"
                  "DROP TRIGGER IF EXISTS temp.rank_boss_in; DROP TRIGGER IF EXISTS temp.rank_boss_up;"
                  "DROP TRIGGER IF EXISTS temp.rank_boss_out;");
    } catch (const DbError& e) {
        logError(std::string("rankings: triggers not dropped: ") + e.what());
    }
    sqlite3_commit_hook(m_db.handle(), nullptr, nullptr);
    sqlite3_rollback_hook(m_db.handle(), nullptr, nullptr);
    sqlite3_create_function(m_db.handle(), kMarkFunction, 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr);
    sqlite3_create_function(m_db.handle(), kBossMarkFunction, 2, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr);
}

// Brings the stage and coin boards up to date, by a full load the first time or after a rollback
// undid one, otherwise by reading just the marked players.
void Rankings::refresh()
{
    Detail& d = *m_detail;
    if (d.marked.contains(kEveryone))
        d.loaded = false;
    if (!d.loaded) {
        d.stage = {};
        d.resource = {};
        // A stage row's max_stage is one past the value ranked: 8 in the table ranks as 7.
        Statement s = m_db.prepare("SELECT player_id, max_stage - 1 FROM stage");
        while (s.step())
            d.stage.set(s.int64(0), s.int64(1));
        // The left join keeps players without a row for the item, who rank with 0; the stage board
        // holds only players with a stage row.
        Statement r = m_db.prepare(
            "SELECT p.id, COALESCE(r.value, 0) FROM players p LEFT JOIN resources r ON r.player_id = p.id AND r.item_id = ?1");
        r.bind(1, m_item);
        while (r.step())
            d.resource.set(r.int64(0), r.int64(1));
        // Marks are dropped and loaded is set only after both reads finish, so a load that throws
        // is started again from empty trees.
        d.marked.clear();
        d.loaded = true;
        if (!sqlite3_get_autocommit(m_db.handle()))
            d.readInTransaction.insert(kEveryone);
        return;
    }
    // Read again before forgetting the marks: a read that fails keeps them for the next try.
    for (const std::int64_t player : d.marked) {
        // A mark does not say which table changed, so both boards are read for the player. No row
        // gives no value, which takes the player off that board.
        Statement s = m_db.prepare("SELECT max_stage - 1 FROM stage WHERE player_id = ?1");
        s.bind(1, player);
        d.stage.set(player, s.step() ? std::optional(s.int64(0)) : std::nullopt);
        Statement r = m_db.prepare(
            "SELECT COALESCE((SELECT value FROM resources WHERE player_id = p.id AND item_id = ?2), 0) FROM players p WHERE p.id = ?1");
        r.bind(1, player).bind(2, m_item);
        d.resource.set(player, r.step() ? std::optional(r.int64(0)) : std::nullopt);
    }
    if (!sqlite3_get_autocommit(m_db.handle()))
        d.readInTransaction.insert(d.marked.begin(), d.marked.end());
    d.marked.clear();
}

// Makes the boss board show the given window: another window is loaded whole, the current one is
// patched from its marks.
void Rankings::refreshBoss(std::int64_t window)
{
    Detail& d = *m_detail;
    const bool inTransaction = !sqlite3_get_autocommit(m_db.handle());
    if (d.bossWindow != window) {
        d.bossWindow.reset(); // a failed read leaves the board unloaded
        Statement s = m_db.prepare("SELECT player_id, best FROM boss_damage WHERE window = ?1");
        s.bind(1, window);
        // Filled apart from the board and moved in only when the read is complete, so a failure
        // never leaves half a window in place.
        Detail::Tree loaded;
        while (s.step())
            loaded.set(s.int64(0), s.int64(1));
        d.boss = std::move(loaded);
        d.bossWindow = window;
        d.bossMarked.clear();
        d.bossLoadedInTransaction = d.bossLoadedInTransaction || inTransaction;
        return;
    }
    // The set is sorted by window, then player, so starting at the lowest possible player id
    // visits exactly this window's marks.
    for (auto it = d.bossMarked.lower_bound({window, std::numeric_limits<std::int64_t>::min()}); it != d.bossMarked.end() && it->first == window; ++it) {
        Statement s = m_db.prepare("SELECT best FROM boss_damage WHERE window = ?1 AND player_id = ?2");
        s.bind(1, window).bind(2, it->second);
        d.boss.set(it->second, s.step() ? std::optional(s.int64(0)) : std::nullopt);
        if (inTransaction)
            d.bossReadInTransaction.insert(*it);
    }
    d.bossMarked.clear(); // other windows' marks: a later load of theirs reads them whole
}

// Refreshes first, then walks the tree from the best key until n rows are taken; a shorter board
// gives fewer rows. The window matters for the boss board only.
std::vector<RankEntry> Rankings::top(RankBoard board, std::size_t n, std::int64_t window)
{
    board == RankBoard::Boss ? refreshBoss(window) : refresh();
    std::vector<RankEntry> out;
    for (const Key& k : m_detail->tree(board).order) {
        if (out.size() >= n)
            break;
        // The key holds the negated value, so it is negated back here.
        out.push_back({k.second, -k.first});
    }
    return out;
}

// The place counted from 1, or 0 for a player who is not on the board.
std::int64_t Rankings::place(RankBoard board, std::int64_t player, std::int64_t window)
{
    board == RankBoard::Boss ? refreshBoss(window) : refresh();
    const auto& tree = m_detail->tree(board);
    const auto it = tree.value.find(player);
    if (it == tree.value.end())
        return 0;
    // order_of_key counts the keys before this one. With players 4 and 7 both at 30 and player 9
    // at 12, the keys are (-30, 4), (-30, 7), (-12, 9), so player 7 has one before it and is
    // placed 2.
    return static_cast<std::int64_t>(tree.order.order_of_key(Key{-it->second, player})) + 1;
}

} // namespace server
