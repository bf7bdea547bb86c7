#pragma once
// The resend rule for what the database does not keep: the game sends an unanswered request
// again after 15 s, and again after a reconnection, with the same message id, sequence number
// and body. Such a repeat is answered with the first answer and never applied twice. A
// logged-in player's answers are kept in the database with their change (GameService::
// handleOnce); this cache holds the rest, answers owned by one connection (a registration),
// for a bounded time, a bounded count per owner and one bound on the whole cache. It keeps
// the answer and a hash of the request body, never the body itself.
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <tuple>

#include "codec/MsgPack.h"

namespace server {

class ResendCache {
public:
    /// Kept answers per owner and in all, and how long one stays valid in seconds.
    static constexpr std::size_t kPerOwner = 16;
    static constexpr std::size_t kTotal = 4096;
    static constexpr std::int64_t kLifetime = 600;

    struct Key {
        std::string owner;
        int id;
        int sequence;
        game::codec::Bytes bodyHash; ///< a hash of the request body as sent; empty when it had none
    };

    /// The first answer to this very request, when one is kept and still valid.
    [[nodiscard]] const game::codec::Value* find(const Key& key, std::int64_t now);
    void store(Key key, game::codec::Value answer, std::int64_t now);
    /// Forgets the answers of an owner that can never ask again (a closed connection).
    void forget(const std::string& owner);
    /// Drops expired answers of every owner; run now and then.
    void sweep(std::int64_t now);
    [[nodiscard]] std::size_t size() const { return m_order.size(); }

private:
    using Slot = std::tuple<std::string, int, int>; // owner, id, sequence
    struct Entry {
        Slot slot;
        game::codec::Bytes bodyHash;
        game::codec::Value answer;
        std::int64_t at;
    };
    void erase(std::list<Entry>::iterator it);

    std::list<Entry> m_order; // oldest first
    std::map<Slot, std::list<Entry>::iterator> m_bySlot;
    std::map<std::string, std::size_t, std::less<>> m_perOwner;
};

} // namespace server
