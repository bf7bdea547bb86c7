/*
 * Passes string reads and writes on to a single SqliteKv opened without the secure option. The
 * shared instance is built on first use and lives until resetInstance or the end of the process.
 */
#include "platform/storage/Storage.h"

#include "platform/files/Files.h"
#include "platform/storage/detail/SqliteKv.h"

namespace platform {
namespace {

std::unique_ptr<Storage>& instance()
{
    static std::unique_ptr<Storage> s;
    return s;
}

} // namespace

Storage::Storage(const std::filesystem::path& file)
    : m_kv(std::make_unique<detail::SqliteKv>(file, false, "storage"))
{
}

// Defined where SqliteKv is a complete type, which unique_ptr needs to delete it.
Storage::~Storage() = default;

Storage& Storage::getInstance()
{
    auto& s = instance();
    if (!s) {
        Files::ensureDataDir();
        s = std::make_unique<Storage>(Files::getDataDir() / kFileName);
    }
    return *s;
}

// References taken from getInstance earlier dangle after this call.
void Storage::resetInstance()
{
    instance().reset();
}

// A stored empty text is returned as it is; the fallback serves only when find gives nothing.
std::string Storage::getString(std::string_view key, std::string_view fallback) const
{
    auto value = m_kv->find(key);
    return value ? std::move(*value) : std::string(fallback);
}

std::optional<std::string> Storage::find(std::string_view key) const
{
    return m_kv->find(key);
}

bool Storage::contains(std::string_view key) const
{
    return m_kv->find(key).has_value();
}

bool Storage::setString(std::string_view key, std::string_view value)
{
    return m_kv->set(key, value);
}

bool Storage::remove(std::string_view key)
{
    return m_kv->remove(key);
}

std::vector<std::string> Storage::keys() const
{
    return m_kv->keys();
}

bool Storage::isPersistent() const
{
    return m_kv->isPersistent();
}

} // namespace platform
