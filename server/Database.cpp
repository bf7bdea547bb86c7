#include "server/Database.h"

#include <filesystem>

#include <sqlite3.h>

#include "server/Checkpointer.h"
#include "server/ServerLog.h"

namespace server {
namespace {

// Index i brings the schema from version i to i + 1. Never edit a shipped step: add one.
const char* const kMigrations[] = {
    R"sql(
CREATE TABLE players (
  id INTEGER PRIMARY KEY,
  kind INTEGER NOT NULL,          -- 1 guest account, 2 social login
  account_key BLOB UNIQUE,        -- keyed hash of the guest text; the text itself is never kept
  password_hash TEXT,             -- crypto_pwhash_str of the guest text
  social_id TEXT UNIQUE,
  name TEXT NOT NULL,
  head INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE resources (
  player_id INTEGER NOT NULL REFERENCES players(id),
  item_id INTEGER NOT NULL,
  value INTEGER NOT NULL,
  PRIMARY KEY (player_id, item_id)
);
CREATE TABLE bag (
  player_id INTEGER NOT NULL REFERENCES players(id),
  stack INTEGER NOT NULL,
  item_id INTEGER NOT NULL,
  num INTEGER NOT NULL,
  valid_time INTEGER,             -- seconds already used, for time-limited items only
  PRIMARY KEY (player_id, stack)
);
CREATE TABLE stage (
  player_id INTEGER PRIMARY KEY REFERENCES players(id),
  max_stage INTEGER NOT NULL,
  first_pass INTEGER NOT NULL
);
CREATE TABLE feature_state (
  player_id INTEGER NOT NULL REFERENCES players(id),
  feature TEXT NOT NULL,
  state TEXT NOT NULL,            -- JSON, shaped by the feature that owns the row
  PRIMARY KEY (player_id, feature)
);
)sql",
    R"sql(
CREATE TABLE replies (              -- answers to state-changing requests, for resends
  player_id INTEGER NOT NULL REFERENCES players(id),
  run TEXT NOT NULL,                -- the game process's token from its login
  sequence INTEGER NOT NULL,
  message INTEGER NOT NULL,
  body_hash BLOB NOT NULL,          -- keyless BLAKE2b of the request body as encoded
  reply BLOB NOT NULL,              -- the reply body as sent (MessagePack)
  at INTEGER NOT NULL,
  PRIMARY KEY (player_id, run, sequence)
) WITHOUT ROWID;
CREATE INDEX replies_at ON replies (at);
)sql",
    R"sql(
CREATE TABLE boss_damage (          -- each player's best world-boss damage in a window
  window INTEGER NOT NULL,          -- the window's number: its start divided by its length
  player_id INTEGER NOT NULL REFERENCES players(id),
  best INTEGER NOT NULL,
  PRIMARY KEY (window, player_id)
) WITHOUT ROWID;
CREATE INDEX boss_damage_rank ON boss_damage (window, best DESC, player_id);
)sql",
};
// Breaks the build when a step is added without raising kSchemaVersion or the other way round;
// migrate indexes the array by version up to that number.
static_assert(std::size(kMigrations) == Database::kSchemaVersion);

// Reads the connection's latest error, so it has to run straight after the call that failed,
// before another call on db replaces the message.
[[noreturn]] void raise(sqlite3* db, std::string_view what)
{
    throw DbError(std::string(what) + ": " + sqlite3_errmsg(db));
}

} // namespace

Statement::~Statement()
{
    // A moved-from Statement holds null: the reset is left to the one that took the handle over.
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

// Parameter indexes count from 1, while the column indexes of the getters count from 0.
Statement& Statement::bind(int index, std::int64_t v)
{
    if (sqlite3_bind_int64(m_stmt, index, v) != SQLITE_OK)
        raise(m_db, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::string_view v)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's text may be
    // gone by the time of step().
    if (sqlite3_bind_text(m_stmt, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        raise(m_db, "bind");
    return *this;
}

Statement& Statement::bindBlob(int index, const std::vector<std::uint8_t>& v)
{
    // An empty vector's data() may be null, which SQLite binds as NULL: an empty blob is bound
    // as a zero-length blob, so a request without a body is kept like any other.
    const int rc = v.empty() ? sqlite3_bind_zeroblob(m_stmt, index, 0)
                             : sqlite3_bind_blob(m_stmt, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        raise(m_db, "bind");
    return *this;
}

Statement& Statement::bindNull(int index)
{
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        raise(m_db, "bind");
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Everything but a row or the end lands here, constraint failures and a busy database
    // included.
    raise(m_db, "step");
}

void Statement::run()
{
    while (step()) {
    }
}

std::int64_t Statement::int64(int column) const { return sqlite3_column_int64(m_stmt, column); }

std::string Statement::text(int column) const
{
    // The text call comes before sqlite3_column_bytes because it may convert the value, and the
    // byte count then fits the converted text. NULL reads as an empty string; isNull tells the two
    // apart.
    const auto* p = sqlite3_column_text(m_stmt, column);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)))
             : std::string();
}

std::vector<std::uint8_t> Statement::blob(int column) const
{
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_stmt, column));
    // SQLite gives a null pointer for a zero-length blob as well as for NULL, so both come back as
    // an empty vector.
    return p ? std::vector<std::uint8_t>(p, p + sqlite3_column_bytes(m_stmt, column)) : std::vector<std::uint8_t>();
}

bool Statement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

std::unique_ptr<Database> Database::open(const std::string& path, std::string* error)
{
    auto fail = [&](std::string reason) -> std::unique_ptr<Database> {
        if (error)
            *error = std::move(reason);
        return nullptr;
    };
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    // A bare file name has no parent to create. The error code goes unread, since a directory that
    // is still missing makes the open below fail with its own reason.
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        // Copied before the close, which frees the handle the message belongs to.
        std::string why = raw ? sqlite3_errmsg(raw) : "out of memory";
        sqlite3_close(raw);
        return fail("cannot open " + path + ": " + why);
    }
    // From here on the Database owns raw, so a failure below closes the connection through its
    // destructor.
    std::unique_ptr<Database> db(new Database(raw, path));
    try {
        db->exec("PRAGMA foreign_keys = ON");
        db->exec("PRAGMA journal_mode = WAL");
        // In WAL mode this skips the sync at each commit: a power cut can lose the latest commits
        // but leaves the file consistent.
        db->exec("PRAGMA synchronous = NORMAL");
        sqlite3_busy_timeout(raw, 2000);
        db->migrate();
    } catch (const DbError& e) {
        return fail(path + ": " + e.what());
    }
    return db;
}

Database::Database(sqlite3* db, std::string path) : m_db(db), m_path(std::move(path)) {}

Database::~Database()
{
    if (m_checkpointer) {
        // The hook holds a bare pointer to the checkpointer, so it is taken off before that object
        // is destroyed.
        sqlite3_wal_hook(m_db, nullptr, nullptr);
        m_checkpointer.reset();
    }
    // sqlite3_close refuses a connection that still has unfinalized statements, so the cache is
    // emptied first.
    for (auto& [sql, stmt] : m_cache)
        sqlite3_finalize(stmt);
    sqlite3_close(m_db);
}

bool Database::checkpointInBackground(std::string* error)
{
    auto checkpointer = Checkpointer::start(m_path, error);
    if (!checkpointer)
        return false;
    m_checkpointer = std::move(checkpointer);
    // Replaces SQLite's own checkpoint after a commit, which is a wal hook as well.
    sqlite3_wal_hook(
        m_db,
        [](void* self, sqlite3* db, const char* name, int pages) {
            auto* checkpointer = static_cast<Checkpointer*>(self);
            checkpointer->logLength(pages);
            // This runs inside the writer's commit. At 1000 pages the commit only wakes the
            // thread; from 8000 on it also waits and copies here, which slows the writer down to
            // the disk's pace.
            if (pages >= Checkpointer::kWriterPages)
                checkpointer->catchUp(db, name);
            // Any other result would make the committing statement report an error although its
            // commit already stands.
            return SQLITE_OK;
        },
        m_checkpointer.get());
    return true;
}

Statement Database::prepare(const char* sql)
{
    auto it = m_cache.find(std::string_view(sql));
    if (it == m_cache.end()) {
        sqlite3_stmt* stmt = nullptr;
        // Throws before the insert, so SQL that fails to compile leaves nothing in the cache.
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            raise(m_db, "prepare");
        it = m_cache.emplace(sql, stmt).first;
    }
    // Resetting comes first because SQLite refuses to bind while a statement is mid-run, and
    // bindings survive a reset, so they are cleared separately. Two live Statements for the same
    // text would share this one handle and disturb each other.
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return Statement(m_db, it->second);
}

void Database::exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is SQLite's allocation: it is copied, then freed before the throw.
        std::string why = message ? message : "unknown error";
        sqlite3_free(message);
        throw DbError(why);
    }
}

int Database::userVersion()
{
    Statement s = prepare("PRAGMA user_version");
    // A new file reads as 0, which makes migrate run every step.
    return s.step() ? static_cast<int>(s.int64(0)) : 0;
}

std::int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }

void Database::migrate()
{
    const int from = userVersion();
    if (from > kSchemaVersion)
        throw DbError("schema version " + std::to_string(from) + " is newer than this server (" + std::to_string(kSchemaVersion)
            + ")");
    // A file at version 1 runs kMigrations[1] and [2] and ends at 3. The version number is part of
    // the database and rolls back with the tables, so a failing step leaves the file at the last
    // version completed.
    for (int v = from; v < kSchemaVersion; ++v) {
        Transaction t(*this);
        exec(kMigrations[v]);
        // PRAGMA takes no bound parameters; v is our own loop counter.
        exec(("PRAGMA user_version = " + std::to_string(v + 1)).c_str());
        t.commit();
        logInfo("database migrated to schema " + std::to_string(v + 1));
    }
}

// SQLite refuses a BEGIN inside an open transaction, so Transactions cannot nest; the second one
// throws here.
Transaction::Transaction(Database& db) : m_db(db) { m_db.exec("BEGIN"); }

Transaction::~Transaction()
{
    if (m_done)
        return;
    // A destructor must not let the error out, least of all while a DbError is already unwinding
    // the stack, so it is logged instead.
    try {
        m_db.exec("ROLLBACK");
    } catch (const DbError& e) {
        logError(std::string("rollback failed: ") + e.what());
    }
}

void Transaction::commit()
{
    m_db.exec("COMMIT");
    // Set only after COMMIT went through: when that throws, the destructor still rolls back.
    m_done = true;
}

} // namespace server
