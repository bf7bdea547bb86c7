#pragma once
// The resend rule: the game sends an unanswered request again after 15 s, and again after a
// reconnection, with the same message id, sequence number and body. Such a repeat is answered
// with the first answer and never applied twice. Answers are kept per owner (one running game
// of a player once logged in, else the connection) for a bounded time and count, since
// sequence numbers wrap at 999 and a new game process starts again from 1.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <optional>

#include "codec/MsgPack.h"

namespace server {

class ResendCache {
public:
    /// Kept answers per owner, and how long one stays valid in seconds.
    static constexpr std::size_t kPerOwner = 64;
    static constexpr std::int64_t kLifetime = 600;

    struct Key {
        std::string owner;
        int id;
        int sequence;
        game::codec::Bytes body; ///< the request body as sent; empty when it had none
    };

    /// The first answer to this very request, when one is kept and still valid.
    [[nodiscard]] const game::codec::Value* find(const Key& key, std::int64_t now);
    void store(Key key, game::codec::Value answer, std::int64_t now);
    /// Forgets the answers of an owner that can never ask again (a closed connection).
    void forget(const std::string& owner) { m_byOwner.erase(owner); }
    /// Drops expired answers of every owner; run now and then.
    void sweep(std::int64_t now);
    [[nodiscard]] std::size_t size() const;

private:
    struct Entry {
        int id;
        int sequence;
        game::codec::Bytes body;
        game::codec::Value answer;
        std::int64_t at;
    };
    std::map<std::string, std::deque<Entry>, std::less<>> m_byOwner;
};

} // namespace server
