#pragma once
// The player database: one SQLite file, brought to the current schema on open through
// PRAGMA user_version, one migration per version. Statements are prepared once and cached;
// values are always bound, never spliced into SQL. A failed step throws DbError, which the
// request dispatcher catches to roll the request's transaction back.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/StoreError.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class Checkpointer;

/// One use of a cached statement. Resets it when it goes out of scope: a statement left on a
/// row keeps its read transaction open after the request, which pins the connection to an
/// old snapshot (every later write then fails as busy once any other connection wrote).
class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    ~Statement();
    Statement(Statement&& other) noexcept : m_db(other.m_db), m_stmt(std::exchange(other.m_stmt, nullptr)) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    Statement& bind(int index, std::int64_t v);
    Statement& bind(int index, std::string_view v);
    Statement& bindBlob(int index, const std::vector<std::uint8_t>& v);
    Statement& bindNull(int index);

    /// Runs one step: true while a row is at hand, false when done.
    bool step();
    /// Steps to the end, for statements that return no rows.
    void run();

    [[nodiscard]] std::int64_t int64(int column) const;
    [[nodiscard]] std::string text(int column) const;
    [[nodiscard]] std::vector<std::uint8_t> blob(int column) const;
    [[nodiscard]] bool isNull(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
};

class Database {
public:
    /// Opens (creating when absent) and migrates. Null with a reason on failure, including a
    /// file whose schema is newer than this server knows.
    static std::unique_ptr<Database> open(const std::string& path, std::string* error);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// A reset statement for sql, bindings cleared; valid until the next prepare of the same sql.
    Statement prepare(const char* sql);
    void exec(const char* sql);
    [[nodiscard]] int userVersion();
    [[nodiscard]] std::int64_t lastInsertId() const;
    /// The file as opened.
    [[nodiscard]] const std::string& path() const { return m_path; }
    /// Moves the log's checkpoints to a thread of their own (see Checkpointer.h); false with a
    /// reason when its connection cannot be opened, and checkpoints stay on this connection.
    bool checkpointInBackground(std::string* error);
    /// The raw connection, for the storage's own hooks (functions, triggers) only.
    [[nodiscard]] sqlite3* handle() const { return m_db; }

    static constexpr int kSchemaVersion = 3;

private:
    Database(sqlite3* db, std::string path);
    void migrate();

    sqlite3* m_db;
    std::string m_path;
    std::map<std::string, sqlite3_stmt*, std::less<>> m_cache;
    std::unique_ptr<Checkpointer> m_checkpointer;
};

/// BEGIN on construction; rolls back unless commit() ran. Deferred, since this process is the
/// database's only writer and most requests only read.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

} // namespace server
