#include "server/ResendCache.h"

namespace server {

const game::codec::Value* ResendCache::find(const Key& key, std::int64_t now)
{
    auto it = m_bySlot.find(Slot{key.owner, key.id, key.sequence});
    if (it == m_bySlot.end())
        return nullptr;
    const Entry& e = *it->second;
    return e.bodyHash == key.bodyHash && now - e.at <= kLifetime ? &e.answer : nullptr;
}

void ResendCache::erase(std::list<Entry>::iterator it)
{
    auto owner = m_perOwner.find(std::get<0>(it->slot));
    if (owner != m_perOwner.end() && --owner->second == 0)
        m_perOwner.erase(owner);
    m_bySlot.erase(it->slot);
    m_order.erase(it);
}

void ResendCache::store(Key key, game::codec::Value answer, std::int64_t now)
{
    Slot slot{key.owner, key.id, key.sequence};
    // A newer request under the same number replaces the older one: only the latest can be resent.
    if (auto old = m_bySlot.find(slot); old != m_bySlot.end())
        erase(old->second);
    if (m_perOwner[key.owner] >= kPerOwner) {
        for (auto it = m_order.begin(); it != m_order.end(); ++it) {
            if (std::get<0>(it->slot) == key.owner) {
                erase(it);
                break;
            }
        }
    }
    while (m_order.size() >= kTotal)
        erase(m_order.begin());
    m_order.push_back({slot, std::move(key.bodyHash), std::move(answer), now});
    m_bySlot.emplace(std::move(slot), std::prev(m_order.end()));
    ++m_perOwner[key.owner];
}

void ResendCache::forget(const std::string& owner)
{
    auto it = m_bySlot.lower_bound(Slot{owner, 0, 0});
    while (it != m_bySlot.end() && std::get<0>(it->first) == owner) {
        auto entry = it->second;
        ++it;
        erase(entry);
    }
}

void ResendCache::sweep(std::int64_t now)
{
    // Entries go in at the time they are stored, so the expired ones lead the list.
    while (!m_order.empty() && now - m_order.front().at > kLifetime)
        erase(m_order.begin());
}

} // namespace server
