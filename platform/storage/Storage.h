#pragma once
// The string key-value store: one SQLite file under the user data directory. Every write is
// committed before the call returns, so a store opened again (or after a crash) sees it; there is
// nothing to flush. Keys and values are bound as SQL parameters, never spliced into SQL text.
// Values are never written to the log. A store that cannot be opened logs one line and keeps
// its values in memory for the run, so play goes on. Secrets belong in SecureStorage, not here.
// All calls are for the main thread.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace detail {
class SqliteKv;
}

class Storage {
public:
    /// The file of the shared instance, under Files::getDataDir().
    static constexpr const char* kFileName = "userdata.sqlite";

    /// Opens (creating when missing) a store at this file.
    explicit Storage(const std::filesystem::path& file);
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    /// The game's store, opened on first use in the data directory of that moment.
    static Storage& getInstance();
    /// Test-only: closes the shared instance; the next getInstance opens it anew.
    static void resetInstance();

    /// The stored text, or `fallback` when the key has none.
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    std::optional<std::string> find(std::string_view key) const;
    bool contains(std::string_view key) const;
    /// False (and a log line naming the key) when the write failed.
    bool setString(std::string_view key, std::string_view value);
    bool remove(std::string_view key);
    /// Every key, sorted.
    std::vector<std::string> keys() const;
    /// False when the file could not be opened and values live in memory only.
    bool isPersistent() const;

private:
    std::unique_ptr<detail::SqliteKv> m_kv;
};

} // namespace platform
