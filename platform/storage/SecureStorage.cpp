/*
 * Keeps each secret in two SqliteKv stores, a file and its copy, and hides the pair behind one
 * key-value interface. Opening evens the two out; after that writes and removals go to both, while
 * reads ask the copy only when the file has no value.
 */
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

std::filesystem::path SecureStorage::copyFile(const std::filesystem::path& file)
{
    return file.parent_path() / (file.stem().string() + "-copy" + file.extension().string());
}

SecureStorage::SecureStorage(const std::filesystem::path& file)
    : m_kv(std::make_unique<detail::SqliteKv>(file, true, "secure storage"))
    , m_copy(std::make_unique<detail::SqliteKv>(copyFile(file), true, "secure storage copy"))
{
    mendEachOther();
}

// Defined here because the header only declares SqliteKv, and unique_ptr needs the full type to
// delete it.
SecureStorage::~SecureStorage() = default;

void SecureStorage::mendEachOther()
{
    // A file made anew after damage (or missing beside an older build's file) gets the values
    // back from the other, so the next damage again finds a second copy.
    for (const auto& key : m_copy->keys()) {
        if (!m_kv->find(key)) {
            if (const auto value = m_copy->find(key))
                m_kv->set(key, *value);
        }
    }
    // By now the first pass has filled the file's gaps, so this one pass evens out the copy. A key
    // the copy lacks compares as nullopt, which differs from the value, and is written too.
    for (const auto& key : m_kv->keys()) {
        const auto value = m_kv->find(key);
        if (value && m_copy->find(key) != value)
            m_copy->set(key, *value);
    }
}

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
    if (auto value = m_kv->find(key))
        return value;
    return m_copy->find(key);
}

std::string SecureStorage::getString(std::string_view key) const
{
    return find(key).value_or(std::string());
}

bool SecureStorage::setString(std::string_view key, std::string_view value)
{
    const bool first = m_kv->set(key, value);
    const bool second = m_copy->set(key, value);
    // With both sides in memory, either write will do. Otherwise a write counts only on a side
    // that is on disk: if the file is in memory and the copy's write to disk fails, the answer is
    // false although the first write worked.
    if (!isPersistent())
        return first || second;
    return (first && m_kv->isPersistent()) || (second && m_copy->isPersistent());
}

bool SecureStorage::remove(std::string_view key)
{
    // Both removals run before the results are joined, so a failure in the file does not spare the
    // copy.
    const bool first = m_kv->remove(key);
    const bool second = m_copy->remove(key);
    return first && second;
}

bool SecureStorage::isPersistent() const
{
    return m_kv->isPersistent() || m_copy->isPersistent();
}

} // namespace platform
