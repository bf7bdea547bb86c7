#pragma once
// A user data directory of a test's own, under the system's temp directory, for the life of the
// object: the store and the secure store open there afresh, and at the end they are closed, the
// default data directory comes back and everything written there is removed.
#include <filesystem>
#include <string_view>

namespace platform::testing {

class TempDataDir {
public:
    /// `name` tells the directories of different suites apart; `sub` puts the data directory one
    /// level below root() when the test keeps other files (a server database) beside it.
    explicit TempDataDir(std::string_view name, std::string_view sub = {});
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::filesystem::path& root() const { return m_root; }

private:
    std::filesystem::path m_root;
};

} // namespace platform::testing
