/*
 * Keeps players, their belongings and replies already sent in one SQLite database, with statements
 * prepared on the spot for each call. Guests and social accounts share the players table, told
 * apart by kind 1 and 2, and get the same starting rows from insertPlayer. Several methods run
 * more than one statement but none opens a transaction, so the caller has to put them between
 * begin and commit for the changes to land together. Leaderboard queries go to Rankings, which
 * works on the same database object.
 */
#include "server/SqliteStore.h"

#include <algorithm>

#include "server/Rankings.h"
#include "server/ServerLog.h"

namespace server {

// Null comes from two places: Database::open failing, or a DbError thrown while the store is being
// built, whose text is copied to error. Other exceptions pass through to the caller.
std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string* error)
{
    auto db = Database::open(path, error);
    if (!db)
        return nullptr;
    try {
        return std::make_unique<SqliteStore>(std::move(db));
    } catch (const DbError& e) {
        if (error)
            *error = e.what();
        return nullptr;
    }
}

// Members are initialised in the order the class declares them, not the order written here, so
// m_db has to be declared before m_rankings, which dereferences it.
SqliteStore::SqliteStore(std::unique_ptr<Database> db)
    : m_db(std::move(db))
    , m_rankings(std::make_unique<Rankings>(*m_db, kCoinItem))
{
}

// Defined here because a unique_ptr can only delete Rankings where that type is complete.
SqliteStore::~SqliteStore() = default;

// SQLite does not nest BEGIN: a second one before commit or rollback is an error. A plain BEGIN
// also takes no write lock until the first write.
void SqliteStore::begin() { m_db->exec("BEGIN"); }
void SqliteStore::commit() { m_db->exec("COMMIT"); }
void SqliteStore::rollback() { m_db->exec("ROLLBACK"); }

std::vector<RankEntry> SqliteStore::top(RankBoard board, std::size_t n, std::int64_t window)
{
    return m_rankings->top(board, n, window);
}

std::int64_t SqliteStore::place(RankBoard board, std::int64_t player, std::int64_t window)
{
    return m_rankings->place(board, player, window);
}

// One past the player's highest stack number: stacks 1, 2 and 5 give 6, an empty bag gives 1. Gaps
// are not filled, so a new stack sorts last in bag(). The number is not reserved, so insert with
// it before asking for another.
std::int64_t SqliteStore::nextStack(std::int64_t player)
{
    Statement next = m_db->prepare("SELECT COALESCE(MAX(stack), 0) + 1 FROM bag WHERE player_id = ?1");
    next.bind(1, player);
    return next.step() ? next.int64(0) : 1;
}

// Null pointers are stored as SQL NULL: a guest brings key and hash, a social account only
// socialId. The player, name, resource and stage rows are written one after another, so a failure
// midway outside a transaction would leave a player with some of them absent.
std::int64_t SqliteStore::insertPlayer(int kind, const std::vector<std::uint8_t>* key, const std::string* hash,
    const std::string* socialId, const StartTables& start, std::int64_t now)
{
    Statement s = m_db->prepare(
        "INSERT INTO players (kind, account_key, password_hash, social_id, name, head, created_at) "
        "VALUES (?1, ?2, ?3, ?4, '', ?5, ?6)");
    s.bind(1, std::int64_t{kind});
    key ? s.bindBlob(2, *key) : s.bindNull(2);
    hash ? s.bind(3, *hash) : s.bindNull(3);
    socialId ? s.bind(4, *socialId) : s.bindNull(4);
    s.bind(5, start.head).bind(6, now).run();
    // Read before the inserts below, since SQLite keeps one last row id per connection and they
    // could change it. Id 42 becomes "Guest42".
    const std::int64_t id = m_db->lastInsertId();

    // The id is only known now, so the default name is set in a second step.
    m_db->prepare("UPDATE players SET name = ?2 WHERE id = ?1").bind(1, id).bind(2, "Guest" + std::to_string(id)).run();

    m_db->prepare("INSERT INTO resources (player_id, item_id, value) VALUES (?1, ?2, ?3)")
        .bind(1, id).bind(2, kPowerItem).bind(3, kMaxPower).run();
    // setResource replaces rather than adds, so a start table that lists kPowerItem overrides the
    // power row written above.
    for (const auto& [item, amount] : start.resources)
        setResource(id, item, amount);
    m_db->prepare("INSERT INTO stage (player_id, max_stage, first_pass) VALUES (?1, 1, 1)").bind(1, id).run();
    return id;
}

std::int64_t SqliteStore::createGuest(const std::vector<std::uint8_t>& accountKey, const std::string& passwordHash,
    const StartTables& start, std::int64_t now)
{
    return insertPlayer(1, &accountKey, &passwordHash, nullptr, start, now);
}

// Checks no password: the stored hash goes back with the id and comparing it is up to the caller.
std::optional<std::pair<std::int64_t, std::string>> SqliteStore::findGuest(const std::vector<std::uint8_t>& accountKey)
{
    Statement s = m_db->prepare("SELECT id, password_hash FROM players WHERE account_key = ?1 AND kind = 1");
    s.bindBlob(1, accountKey);
    if (!s.step())
        return std::nullopt;
    return std::make_pair(s.int64(0), s.text(1));
}

// Key and hash change in one statement, so the row is never found under the new key with the old
// hash. For a social account the kind test makes this do nothing.
void SqliteStore::rehashGuest(std::int64_t player, const std::vector<std::uint8_t>& accountKey, const std::string& check)
{
    m_db->prepare("UPDATE players SET account_key = ?2, password_hash = ?3 WHERE id = ?1 AND kind = 1")
        .bind(1, player).bindBlob(2, accountKey).bind(3, check).run();
}

// start and now matter only when the id is new; a returning account is left as it is. The search
// and the insert are separate statements, so nothing here stops another writer from coming between
// them outside a transaction.
std::int64_t SqliteStore::findOrCreateSocial(const std::string& socialId, const StartTables& start, std::int64_t now)
{
    Statement s = m_db->prepare("SELECT id FROM players WHERE social_id = ?1 AND kind = 2");
    s.bind(1, socialId);
    if (s.step())
        return s.int64(0);
    return insertPlayer(2, nullptr, nullptr, &socialId, start, now);
}

std::optional<Profile> SqliteStore::profile(std::int64_t player)
{
    Statement s = m_db->prepare("SELECT name, head, created_at FROM players WHERE id = ?1");
    s.bind(1, player);
    if (!s.step())
        return std::nullopt;
    return Profile{s.text(0), s.int64(1), s.int64(2)};
}

void SqliteStore::setHead(std::int64_t player, std::int64_t head)
{
    m_db->prepare("UPDATE players SET head = ?2 WHERE id = ?1").bind(1, player).bind(2, head).run();
}

void SqliteStore::setName(std::int64_t player, const std::string& name)
{
    m_db->prepare("UPDATE players SET name = ?2 WHERE id = ?1").bind(1, player).bind(2, name).run();
}

std::vector<std::pair<std::int64_t, std::int64_t>> SqliteStore::resources(std::int64_t player)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    Statement s = m_db->prepare("SELECT item_id, value FROM resources WHERE player_id = ?1 ORDER BY item_id");
    s.bind(1, player);
    while (s.step())
        out.emplace_back(s.int64(0), s.int64(1));
    return out;
}

// An item without a row reads as 0, the same as one held at 0.
std::int64_t SqliteStore::resource(std::int64_t player, std::int64_t item)
{
    Statement s = m_db->prepare("SELECT value FROM resources WHERE player_id = ?1 AND item_id = ?2");
    s.bind(1, player).bind(2, item);
    return s.step() ? s.int64(0) : 0;
}

// Overwriting depends on a unique key over player_id and item_id; without one, OR REPLACE would
// add a second row.
void SqliteStore::setResource(std::int64_t player, std::int64_t item, std::int64_t value)
{
    m_db->prepare("INSERT OR REPLACE INTO resources (player_id, item_id, value) VALUES (?1, ?2, ?3)")
        .bind(1, player).bind(2, item).bind(3, value).run();
}

// A NULL valid_time marks an untimed stack and comes back as nullopt. It must stay distinct from
// 0, which bagAddTimed writes.
std::vector<BagStack> SqliteStore::bag(std::int64_t player)
{
    std::vector<BagStack> out;
    Statement s = m_db->prepare("SELECT item_id, num, valid_time FROM bag WHERE player_id = ?1 ORDER BY stack");
    s.bind(1, player);
    while (s.step())
        out.push_back({s.int64(0), s.int64(1), s.isNull(2) ? std::nullopt : std::optional(s.int64(2))});
    return out;
}

// Counts timed and untimed stacks alike, whatever their valid_time, the same stacks bagTake draws
// from. SUM over no rows is NULL, which COALESCE turns into 0.
std::int64_t SqliteStore::bagCount(std::int64_t player, std::int64_t item)
{
    Statement s = m_db->prepare("SELECT COALESCE(SUM(num), 0) FROM bag WHERE player_id = ?1 AND item_id = ?2");
    s.bind(1, player).bind(2, item);
    return s.step() ? s.int64(0) : 0;
}

// Adds to the lowest-numbered untimed stack and opens a new one only if there is none. Timed
// stacks are passed over so that their count never grows: with stack 1 timed and stack 2 untimed
// holding 3, adding 4 makes stack 2 hold 7. Zero or a negative n is ignored, so this cannot be
// used to take items.
void SqliteStore::bagAdd(std::int64_t player, std::int64_t item, std::int64_t n)
{
    if (n <= 0)
        return;
    Statement s = m_db->prepare(
        "SELECT stack FROM bag WHERE player_id = ?1 AND item_id = ?2 AND valid_time IS NULL ORDER BY stack LIMIT 1");
    s.bind(1, player).bind(2, item);
    if (s.step()) {
        const std::int64_t stack = s.int64(0);
        m_db->prepare("UPDATE bag SET num = num + ?3 WHERE player_id = ?1 AND stack = ?2")
            .bind(1, player).bind(2, stack).bind(3, n).run();
        return;
    }
    const std::int64_t stack = nextStack(player);
    m_db->prepare("INSERT INTO bag (player_id, stack, item_id, num, valid_time) VALUES (?1, ?2, ?3, ?4, NULL)")
        .bind(1, player).bind(2, stack).bind(3, item).bind(4, n).run();
}

// Each call opens a stack of its own with one item, even if the player already holds that item.
void SqliteStore::bagAddTimed(std::int64_t player, std::int64_t item)
{
    const std::int64_t stack = nextStack(player);
    m_db->prepare("INSERT INTO bag (player_id, stack, item_id, num, valid_time) VALUES (?1, ?2, ?3, 1, 0)")
        .bind(1, player).bind(2, stack).bind(3, item).run();
}

// Takes up to n, lowest stack number first, and returns the number taken. From stacks of 3 and 5,
// n = 4 deletes the first and leaves 4 in the second. A short bag is emptied of the item and gives
// less than n, so a caller that needs all or nothing must check bagCount first or roll back. With
// n at 0 or below nothing changes.
std::int64_t SqliteStore::bagTake(std::int64_t player, std::int64_t item, std::int64_t n)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> stacks;
    {
        // The rows are read in full and the statement closed before any change, because SQLite
        // does not define what an open SELECT returns once its rows are modified.
        Statement s = m_db->prepare("SELECT stack, num FROM bag WHERE player_id = ?1 AND item_id = ?2 ORDER BY stack");
        s.bind(1, player).bind(2, item);
        while (s.step())
            stacks.emplace_back(s.int64(0), s.int64(1));
    }
    std::int64_t taken = 0;
    for (const auto& [stack, num] : stacks) {
        if (taken >= n)
            break;
        const std::int64_t t = std::min(n - taken, num);
        taken += t;
        if (t == num)
            m_db->prepare("DELETE FROM bag WHERE player_id = ?1 AND stack = ?2").bind(1, player).bind(2, stack).run();
        else
            m_db->prepare("UPDATE bag SET num = num - ?3 WHERE player_id = ?1 AND stack = ?2")
                .bind(1, player).bind(2, stack).bind(3, t).run();
    }
    return taken;
}

StageState SqliteStore::stage(std::int64_t player)
{
    Statement s = m_db->prepare("SELECT max_stage, first_pass FROM stage WHERE player_id = ?1");
    s.bind(1, player);
    if (!s.step())
        return {};
    return {s.int64(0), s.int64(1) != 0};
}

// Updates only: without the row that insertPlayer creates, nothing is stored.
void SqliteStore::setStage(std::int64_t player, const StageState& state)
{
    m_db->prepare("UPDATE stage SET max_stage = ?2, first_pass = ?3 WHERE player_id = ?1")
        .bind(1, player).bind(2, state.maxStage).bind(3, std::int64_t{state.firstPass ? 1 : 0}).run();
}

// Null stands for both no stored state and unreadable text, so callers begin afresh in either
// case. Parsing runs with exceptions off and marks bad text as discarded; the bad row stays until
// setFeature replaces it.
game::codec::Value SqliteStore::feature(std::int64_t player, const char* name)
{
    Statement s = m_db->prepare("SELECT state FROM feature_state WHERE player_id = ?1 AND feature = ?2");
    s.bind(1, player).bind(2, name);
    if (!s.step())
        return nullptr;
    game::codec::Value v = game::codec::Value::parse(s.text(0), nullptr, false);
    if (v.is_discarded()) {
        logWarn("player " + std::to_string(player) + ": stored " + name + " state unreadable, starting it afresh");
        return nullptr;
    }
    return v;
}

void SqliteStore::setFeature(std::int64_t player, const char* name, const game::codec::Value& state)
{
    // Replace invalid UTF-8 rather than throw: stored state must always write.
    m_db->prepare("INSERT OR REPLACE INTO feature_state (player_id, feature, state) VALUES (?1, ?2, ?3)")
        .bind(1, player).bind(2, name).bind(3, state.dump(-1, ' ', false, game::codec::Value::error_handler_t::replace)).run();
}

std::int64_t SqliteStore::bossDamage(std::int64_t window, std::int64_t player)
{
    Statement s = m_db->prepare("SELECT best FROM boss_damage WHERE window = ?1 AND player_id = ?2");
    s.bind(1, window).bind(2, player);
    return s.step() ? s.int64(0) : 0;
}

// Stores best as given, without comparing it to the earlier value, so the caller must pass the
// larger of the two.
void SqliteStore::setBossDamage(std::int64_t window, std::int64_t player, std::int64_t best)
{
    m_db->prepare("INSERT OR REPLACE INTO boss_damage (window, player_id, best) VALUES (?1, ?2, ?3)")
        .bind(1, window)
        .bind(2, player)
        .bind(3, best)
        .run();
}

// The message and body hash must match as well as the sequence, so a number reused for a different
// request does not get the earlier reply. A reply dated exactly notBefore still counts.
std::optional<std::vector<std::uint8_t>> SqliteStore::keptReply(std::int64_t player, const std::string& run, int sequence,
    int message, const std::vector<std::uint8_t>& bodyHash, std::int64_t notBefore)
{
    Statement s = m_db->prepare(
        "SELECT reply FROM replies WHERE player_id = ?1 AND run = ?2 AND sequence = ?3 AND message = ?4 "
        "AND body_hash = ?5 AND at >= ?6");
    s.bind(1, player).bind(2, run).bind(3, std::int64_t{sequence}).bind(4, std::int64_t{message}).bindBlob(5, bodyHash).bind(6, notBefore);
    if (!s.step())
        return std::nullopt;
    return s.blob(0);
}

void SqliteStore::keepReply(std::int64_t player, const std::string& run, int sequence, int message,
    const std::vector<std::uint8_t>& bodyHash, const std::vector<std::uint8_t>& reply, std::int64_t now)
{
    m_db->prepare(
            "INSERT OR REPLACE INTO replies (player_id, run, sequence, message, body_hash, reply, at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
        .bind(1, player).bind(2, run).bind(3, std::int64_t{sequence}).bind(4, std::int64_t{message})
        .bindBlob(5, bodyHash).bindBlob(6, reply).bind(7, now).run();
}

// A reply dated exactly t is kept, in step with keptReply: the same cut-off given to both never
// deletes a reply that keptReply would still return.
void SqliteStore::forgetRepliesBefore(std::int64_t t)
{
    m_db->prepare("DELETE FROM replies WHERE at < ?1").bind(1, t).run();
}

} // namespace server
