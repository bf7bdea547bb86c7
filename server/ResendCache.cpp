#include "server/ResendCache.h"

namespace server {

const game::codec::Value* ResendCache::find(const Key& key, std::int64_t now)
{
    auto it = m_byOwner.find(key.owner);
    if (it == m_byOwner.end())
        return nullptr;
    for (const Entry& e : it->second)
        if (e.id == key.id && e.sequence == key.sequence && e.body == key.body && now - e.at <= kLifetime)
            return &e.answer;
    return nullptr;
}

void ResendCache::store(Key key, game::codec::Value answer, std::int64_t now)
{
    auto& entries = m_byOwner[key.owner];
    // A newer request under the same number replaces the older one: only the latest can be resent.
    std::erase_if(entries, [&](const Entry& e) { return e.id == key.id && e.sequence == key.sequence; });
    entries.push_back({key.id, key.sequence, std::move(key.body), std::move(answer), now});
    while (entries.size() > kPerOwner)
        entries.pop_front();
}

void ResendCache::sweep(std::int64_t now)
{
    for (auto it = m_byOwner.begin(); it != m_byOwner.end();) {
        std::erase_if(it->second, [&](const Entry& e) { return now - e.at > kLifetime; });
        it = it->second.empty() ? m_byOwner.erase(it) : std::next(it);
    }
}

std::size_t ResendCache::size() const
{
    std::size_t n = 0;
    for (const auto& [owner, entries] : m_byOwner)
        n += entries.size();
    return n;
}

} // namespace server
