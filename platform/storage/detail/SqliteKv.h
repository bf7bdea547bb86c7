#pragma once
// The SQLite table behind Storage and SecureStorage: one row per key, each statement its own
// committed transaction. Statements are prepared once, keys and values always bound.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::detail {

class SqliteKv {
public:
    /// `secure`: the file is created 0600 (and forced back to 0600 when it exists), deleted
    /// values are overwritten in the file. `label` starts every log line.
    SqliteKv(const std::filesystem::path& file, bool secure, std::string label);
    ~SqliteKv();
    SqliteKv(const SqliteKv&) = delete;
    SqliteKv& operator=(const SqliteKv&) = delete;

    std::optional<std::string> find(std::string_view key) const;
    bool set(std::string_view key, std::string_view value);
    bool remove(std::string_view key);
    std::vector<std::string> keys() const;
    bool isPersistent() const { return m_persistent; }

private:
    bool openFile(const std::filesystem::path& file, bool secure);
    bool prepare();
    void closeDb();
    void logFailure(std::string_view what, std::string_view key) const;

    std::string m_label;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_find = nullptr;
    sqlite3_stmt* m_set = nullptr;
    sqlite3_stmt* m_remove = nullptr;
    sqlite3_stmt* m_keys = nullptr;
    bool m_persistent = false;
};

} // namespace platform::detail
