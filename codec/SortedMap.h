#pragma once
// The object type of Value: its members in one vector, kept in key order. The order is the one a
// tree map keeps, so encoded bytes, dumps and hashes are what they were; a decoded map costs one
// allocation for all its members instead of one each, and a look-up is a binary search.
//
// As with any vector, inserting or erasing a member moves the members after it: a reference,
// pointer or iterator to a member does not survive a later insert into or erase from the same
// object (`obj["a"] = obj["b"]` with "a" new reads a moved member). Builds with AddressSanitizer
// give every insert and erase fresh storage, so a reference kept across one is reported there.
#include <algorithm>
#include <compare>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "codec/ValueAllocator.h"

namespace game::codec {

template <class Key, class T, class Compare, class Allocator>
class SortedMap {
    static_assert(std::is_same_v<Key, std::string>, "members are keyed by text");

public:
    using key_type = Key;
    using mapped_type = T;
    using value_type = std::pair<Key, T>;
    // Transparent, so look-ups by string_view or a literal make no temporary string.
    using key_compare = std::less<>;
    using allocator_type = typename std::allocator_traits<Allocator>::template rebind_alloc<value_type>;
    using Members = std::vector<value_type, allocator_type>;
    using size_type = typename Members::size_type;
    using difference_type = typename Members::difference_type;
    using reference = value_type&;
    using const_reference = const value_type&;
    using iterator = typename Members::iterator;
    using const_iterator = typename Members::const_iterator;

    SortedMap() = default;
    explicit SortedMap(const Allocator& alloc) : m_members(allocator_type(alloc)) {}
    /// From pairs in any order; of equal keys the first stays, as a map's insert keeps it.
    template <class It>
    SortedMap(It first, It last, const Allocator& alloc = Allocator()) : m_members(allocator_type(alloc))
    {
        for (; first != last; ++first)
            m_members.emplace_back(first->first, first->second);
        restoreOrder(false);
    }
    SortedMap(std::initializer_list<value_type> init, const Allocator& alloc = Allocator())
        : SortedMap(init.begin(), init.end(), alloc)
    {
    }
    /// Takes members in any order; of equal keys the last stays, as when each is assigned in turn.
    explicit SortedMap(Members members) : m_members(std::move(members)) { restoreOrder(true); }

    iterator begin() noexcept { return m_members.begin(); }
    iterator end() noexcept { return m_members.end(); }
    const_iterator begin() const noexcept { return m_members.begin(); }
    const_iterator end() const noexcept { return m_members.end(); }
    const_iterator cbegin() const noexcept { return m_members.cbegin(); }
    const_iterator cend() const noexcept { return m_members.cend(); }

    [[nodiscard]] bool empty() const noexcept { return m_members.empty(); }
    size_type size() const noexcept { return m_members.size(); }
    size_type max_size() const noexcept { return m_members.max_size(); }
    void reserve(size_type n) { m_members.reserve(n); }
    void clear() noexcept { m_members.clear(); }
    void swap(SortedMap& other) noexcept { m_members.swap(other.m_members); }

    template <class K>
    iterator find(const K& key)
    {
        const std::string_view k(key);
        const auto it = lowerBound(k);
        return it != end() && std::string_view(it->first) == k ? it : end();
    }
    template <class K>
    const_iterator find(const K& key) const
    {
        return const_cast<SortedMap&>(*this).find(key);
    }
    template <class K>
    size_type count(const K& key) const
    {
        return find(key) == end() ? 0 : 1;
    }
    template <class K>
    bool contains(const K& key) const
    {
        return find(key) != end();
    }

    template <class K>
    T& at(const K& key)
    {
        const auto it = find(key);
        if (it == end())
            throw std::out_of_range("key not found");
        return it->second;
    }
    template <class K>
    const T& at(const K& key) const
    {
        return const_cast<SortedMap&>(*this).at(key);
    }

    template <class K>
    T& operator[](K&& key)
    {
        return emplace(std::forward<K>(key)).first->second;
    }

    /// Adds the member unless its key is present; the value is made from args only when added.
    template <class K, class... Args>
    std::pair<iterator, bool> emplace(K&& key, Args&&... args)
    {
        const std::string_view k(key);
        // Members built in key order (the encoder's, a sorted source) go on the end.
        iterator it = !m_members.empty() && std::string_view(m_members.back().first) < k ? end() : lowerBound(k);
        if (it != end() && std::string_view(it->first) == k)
            return {it, false};
        const auto at = it - begin();
        freshStorage();
        it = m_members.emplace(begin() + at, std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                               std::forward_as_tuple(std::forward<Args>(args)...));
        return {it, true};
    }
    std::pair<iterator, bool> insert(const value_type& member) { return emplace(member.first, member.second); }
    std::pair<iterator, bool> insert(value_type&& member)
    {
        return emplace(std::move(member.first), std::move(member.second));
    }
    template <class It>
    void insert(It first, It last)
    {
        for (; first != last; ++first)
            emplace(first->first, first->second);
    }

    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        const auto at = first - cbegin();
        const auto n = last - first;
        freshStorage();
        return m_members.erase(cbegin() + at, cbegin() + at + n);
    }
    template <class K, std::enable_if_t<!std::is_convertible_v<const K&, const_iterator>, int> = 0>
    size_type erase(const K& key)
    {
        const auto it = find(key);
        if (it == end())
            return 0;
        erase(it);
        return 1;
    }

    friend bool operator==(const SortedMap& a, const SortedMap& b) { return a.m_members == b.m_members; }
    friend auto operator<=>(const SortedMap& a, const SortedMap& b) { return a.m_members <=> b.m_members; }

private:
    static bool keyLess(const value_type& a, const value_type& b)
    {
        return std::string_view(a.first) < std::string_view(b.first);
    }

    iterator lowerBound(std::string_view k)
    {
        return std::partition_point(begin(), end(), [k](const value_type& m) { return std::string_view(m.first) < k; });
    }

    // Sorts members added in any order and keeps one of each key: the last or the first added.
    void restoreOrder(bool keepLast)
    {
        if (std::adjacent_find(begin(), end(), [](const value_type& a, const value_type& b) { return !keyLess(a, b); })
            == end())
            return;
        // Positions sorted by key, equal keys in the order they were added.
        std::vector<std::size_t> order(m_members.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
            const std::string_view ka(m_members[a].first);
            const std::string_view kb(m_members[b].first);
            return ka < kb || (ka == kb && a < b);
        });
        Members sorted(m_members.get_allocator());
        sorted.reserve(order.size());
        for (std::size_t i = 0; i < order.size();) {
            std::size_t next = i + 1;
            while (next < order.size() && m_members[order[next]].first == m_members[order[i]].first)
                ++next;
            sorted.push_back(std::move(m_members[order[keepLast ? next - 1 : i]]));
            i = next;
        }
        m_members.swap(sorted);
    }

    void freshStorage()
    {
#ifdef LUMBROOK_VALUE_FRESH_STORAGE
        Members fresh(m_members.get_allocator());
        fresh.reserve(m_members.size() + 1);
        std::move(m_members.begin(), m_members.end(), std::back_inserter(fresh));
        m_members.swap(fresh);
#endif
    }

    Members m_members;
};

} // namespace game::codec
