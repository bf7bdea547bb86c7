#include "platform/storage/SecureStorage.h"

#include "platform/files/Files.h"
#include "platform/storage/detail/SqliteKv.h"

namespace platform {
namespace {

std::unique_ptr<SecureStorage>& instance()
{
    static std::unique_ptr<SecureStorage> s;
    return s;
}

} // namespace

SecureStorage::SecureStorage(const std::filesystem::path& file)
    : m_kv(std::make_unique<detail::SqliteKv>(file, true, "secure storage"))
{
}

SecureStorage::~SecureStorage() = default;

SecureStorage& SecureStorage::getInstance()
{
    auto& s = instance();
    if (!s) {
        Files::ensureDataDir();
        s = std::make_unique<SecureStorage>(Files::getDataDir() / kFileName);
    }
    return *s;
}

void SecureStorage::resetInstance()
{
    instance().reset();
}

std::optional<std::string> SecureStorage::find(std::string_view key) const
{
    return m_kv->find(key);
}

std::string SecureStorage::getString(std::string_view key) const
{
    return m_kv->find(key).value_or(std::string());
}

bool SecureStorage::setString(std::string_view key, std::string_view value)
{
    return m_kv->set(key, value);
}

bool SecureStorage::remove(std::string_view key)
{
    return m_kv->remove(key);
}

bool SecureStorage::isPersistent() const
{
    return m_kv->isPersistent();
}

} // namespace platform
