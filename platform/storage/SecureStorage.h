#pragma once
// The store for secrets (the guest password): SQLite files of its own, mode 0600 from the moment
// they are created, apart from the plain Storage so a secret never lands there. Every value is
// kept twice, in the file and in its copy beside it (copyFile), so damage to either file loses
// nothing: a read takes the file's value, else the copy's, and at open each file is given what
// only the other holds (the file's value wins where they differ). Writes are committed to both
// before the call returns. Neither values nor their sizes are ever logged; errors name the key.
// A file that cannot be opened logs one line and its side keeps values in memory for the run.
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

    /// Where the second copy of `file`'s values lives: "secure-copy.sqlite" beside "secure.sqlite".
    static std::filesystem::path copyFile(const std::filesystem::path& file);

    explicit SecureStorage(const std::filesystem::path& file);
    ~SecureStorage();
    SecureStorage(const SecureStorage&) = delete;
    SecureStorage& operator=(const SecureStorage&) = delete;

    static SecureStorage& getInstance();
    /// Test-only: closes the shared instance; the next getInstance opens it anew.
    static void resetInstance();

    std::optional<std::string> find(std::string_view key) const;
    std::string getString(std::string_view key) const;
    /// True when the value is kept: on disk in at least one file when either file is on disk,
    /// else in memory for the run.
    bool setString(std::string_view key, std::string_view value);
    /// True when the key is gone from both files. A removal cut short between the two files can
    /// come back at the next open, from the file that still holds it.
    bool remove(std::string_view key);
    /// At least one of the two files is on disk.
    bool isPersistent() const;

private:
    void mendEachOther();

    std::unique_ptr<detail::SqliteKv> m_kv;
    std::unique_ptr<detail::SqliteKv> m_copy;
};

} // namespace platform
