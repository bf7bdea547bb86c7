/*
 * Points the process-wide data directory at a unique temporary folder and drops both store
 * singletons on the way in and out, so neither carries an instance across the switch.
 */
#include "platform/testing/TempDataDir.h"

#include <unistd.h>

#include <atomic>
#include <string>

#include "platform/files/Files.h"
#include "platform/storage/SecureStorage.h"
#include "platform/storage/Storage.h"

namespace platform::testing {

TempDataDir::TempDataDir(std::string_view name, std::string_view sub)
{
    // The process id keeps the normal and the sanitizer run apart; the counter, tests in one run.
    static std::atomic<int> counter{0};
    m_root = std::filesystem::temp_directory_path()
        / ("lumbrook-" + std::string(name) + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A process id can be reused, so an earlier run may have left a directory of this name.
    std::filesystem::remove_all(m_root);
    std::filesystem::create_directories(m_root);
    Files::setDataDir(sub.empty() ? m_root : m_root / sub);
    Storage::resetInstance();
    SecureStorage::resetInstance();
}

TempDataDir::~TempDataDir()
{
    Storage::resetInstance();
    SecureStorage::resetInstance();
    Files::setDataDir({});
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_root, ignored);
}

} // namespace platform::testing
