#pragma once
// The store for secrets (the guest password): its own SQLite file, mode 0600 from the moment it
// is created, apart from the plain Storage so a secret never lands there. Writes are committed
// before the call returns. Neither values nor their sizes are ever logged; errors name the key.
// A store that cannot be opened logs one line and keeps its values in memory for the run.
// All calls are for the main thread.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

namespace detail {
class SqliteKv;
}

class SecureStorage {
public:
    /// The file of the shared instance, under Files::getDataDir().
    static constexpr const char* kFileName = "secure.sqlite";

    explicit SecureStorage(const std::filesystem::path& file);
    ~SecureStorage();
    SecureStorage(const SecureStorage&) = delete;
    SecureStorage& operator=(const SecureStorage&) = delete;

    static SecureStorage& getInstance();
    /// Test-only: closes the shared instance; the next getInstance opens it anew.
    static void resetInstance();

    std::optional<std::string> find(std::string_view key) const;
    std::string getString(std::string_view key) const;
    bool setString(std::string_view key, std::string_view value);
    bool remove(std::string_view key);
    bool isPersistent() const;

private:
    std::unique_ptr<detail::SqliteKv> m_kv;
};

} // namespace platform
