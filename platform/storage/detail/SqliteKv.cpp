/*
 * Holds string pairs in one SQLite table, in a file if that can be opened and in memory if not.
 * The constructor opens the database and prepares four statements; each later call borrows one
 * through Bound, which resets it when the call ends. If even the in-memory store fails, m_db stays
 * null, and every operation tests for that first.
 */
#include "platform/storage/detail/SqliteKv.h"

#include "platform/core/Log.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace platform::detail {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID";

// A statement's bindings and state are cleared on every exit path, so the next call starts clean.
class Bound {
public:
    explicit Bound(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    // The reset also ends the read that find leaves open when it stops at its first row.
    ~Bound()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;
    bool text(int index, std::string_view value)
    {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the view need not outlive the call.
        return sqlite3_bind_text64(m_stmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
    }
    int step() { return sqlite3_step(m_stmt); }
    std::string column(int index)
    {
        // SQLite gives a null pointer for a value of zero length, which becomes an empty string.
        // The byte count is asked for after the pointer and spares a search for a terminator.
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, index));
        const int size = sqlite3_column_bytes(m_stmt, index);
        return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
    }

private:
    sqlite3_stmt* m_stmt;
};

// Makes the file exist with mode 0600 before SQLite opens it, so a secret is never readable by
// others, not even for a moment. A symlink in its place is refused: it could point anywhere.
bool prepareSecureFile(const std::filesystem::path& file, std::string& error)
{
    struct stat st {};
    // lstat looks at the link itself where stat would follow it, so a symlink fails the
    // regular-file test below.
    if (::lstat(file.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            error = "not a regular file";
            return false;
        }
        if ((st.st_mode & 0777) != 0600 && ::chmod(file.c_str(), 0600) != 0) {
            error = std::error_code(errno, std::generic_category()).message();
            return false;
        }
        return true;
    }
    // Reached when lstat fails, normally because nothing is there. O_EXCL makes the open fail if
    // something has appeared at that path since, instead of using it.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::error_code(errno, std::generic_category()).message();
        return false;
    }
    // The umask can only take bits away, but be explicit about the result.
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

} // namespace

// openFile leaves m_db null when it fails, so the in-memory open starts from a clean state.
// m_persistent then stays false, which is how SecureStorage tells a write to disk from one that
// lasts for this run.
SqliteKv::SqliteKv(const std::filesystem::path& file, bool secure, std::string label)
    : m_label(std::move(label))
{
    m_persistent = openFile(file, secure);
    if (m_persistent)
        return;
    logError(m_label + ": keeping values in memory for this run");
    if (sqlite3_open(":memory:", &m_db) != SQLITE_OK || !prepare()) {
        // Out of memory at start-up: every call then answers as an empty store.
        logError(m_label + ": cannot open an in-memory store either");
        closeDb();
    }
}

SqliteKv::~SqliteKv()
{
    closeDb();
}

bool SqliteKv::openFile(const std::filesystem::path& file, bool secure)
{
    std::error_code ec;
    // An error here is not reported by itself; if the directory is really missing, opening the
    // file fails next and gives the reason.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string error;
    if (secure && !prepareSecureFile(file, error)) {
        logError(m_label + ": cannot open '" + file.string() + "': " + error);
        return false;
    }
    // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use it at
    // once.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, and it carries the
        // message. So the text is read before closeDb, and a null handle means there was no memory
        // for one.
        logError(m_label + ": cannot open '" + file.string() + "': " + (m_db ? sqlite3_errmsg(m_db) : "out of memory"));
        closeDb();
        return false;
    }
    // A second game instance may hold the lock for a moment; wait briefly rather than fail.
    sqlite3_busy_timeout(m_db, 250);
    if (secure)
        sqlite3_exec(m_db, "PRAGMA secure_delete = ON", nullptr, nullptr, nullptr);
    if (!prepare()) {
        // A damaged or foreign file: leave it for the player to inspect, never overwrite it.
        logError(m_label + ": cannot use '" + file.string() + "': " + sqlite3_errmsg(m_db));
        closeDb();
        return false;
    }
    return true;
}

// The table must exist before the statements are prepared, as SQLite checks table names then.
// Opening reads little of the file, so damage tends to show here first.
bool SqliteKv::prepare()
{
    if (sqlite3_exec(m_db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    auto make = [this](const char* sql, sqlite3_stmt** stmt) {
        return sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK;
    };
    // Stops at the first statement that fails and leaves the later ones null; closeDb copes with
    // such a partial set.
    return make("SELECT value FROM kv WHERE key = ?1", &m_find)
        && make("INSERT INTO kv (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value", &m_set)
        && make("DELETE FROM kv WHERE key = ?1", &m_remove)
        && make("SELECT key FROM kv ORDER BY key", &m_keys);
}

// Statements go before the connection, which close_v2 would otherwise keep alive until the last of
// them is finalized. Finalizing null does nothing and the pointers are cleared, so calling this
// twice does no harm.
void SqliteKv::closeDb()
{
    for (sqlite3_stmt** stmt : {&m_find, &m_set, &m_remove, &m_keys}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// Callers log while their Bound is still alive, so the message belongs to the step that failed.
void SqliteKv::logFailure(std::string_view what, std::string_view key) const
{
    logError(m_label + ": " + std::string(what) + " '" + std::string(key) + "' failed: " + (m_db ? sqlite3_errmsg(m_db) : "no store"));
}

std::optional<std::string> SqliteKv::find(std::string_view key) const
{
    if (!m_db)
        return std::nullopt;
    Bound q(m_find);
    if (!q.text(1, key)) {
        logFailure("reading", key);
        return std::nullopt;
    }
    const int rc = q.step();
    // column copies the bytes into a string before Bound's reset makes SQLite's buffer invalid.
    if (rc == SQLITE_ROW)
        return q.column(0);
    // SQLITE_DONE just means there is no such key, so it is not logged. A failed read gives the
    // caller the same nullopt, with a log line as the only difference.
    if (rc != SQLITE_DONE)
        logFailure("reading", key);
    return std::nullopt;
}

bool SqliteKv::set(std::string_view key, std::string_view value)
{
    if (!m_db)
        return false;
    // The checks run left to right, so nothing is executed unless both bindings worked.
    // SQLITE_DONE means the statement has finished and its own transaction is committed.
    Bound q(m_set);
    if (!q.text(1, key) || !q.text(2, value) || q.step() != SQLITE_DONE) {
        logFailure("writing", key);
        return false;
    }
    return true;
}

bool SqliteKv::remove(std::string_view key)
{
    if (!m_db)
        return false;
    Bound q(m_remove);
    // Deleting a key that is not there also ends in SQLITE_DONE, so it returns true.
    if (!q.text(1, key) || q.step() != SQLITE_DONE) {
        logFailure("removing", key);
        return false;
    }
    return true;
}

std::vector<std::string> SqliteKv::keys() const
{
    std::vector<std::string> result;
    if (!m_db)
        return result;
    Bound q(m_keys);
    int rc;
    // Names are gathered into a list of their own, so a caller may write to the store while
    // walking it. After an error part-way, the names read so far are still returned.
    while ((rc = q.step()) == SQLITE_ROW)
        result.push_back(q.column(0));
    if (rc != SQLITE_DONE)
        logFailure("listing", "*");
    return result;
}

} // namespace platform::detail
