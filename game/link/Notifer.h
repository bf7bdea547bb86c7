#pragma once
// The reply notifier: per message id, a first-in first-out list of one-shot reply callbacks.
// Only the net group is used; other groups hold one observer object per name.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/link/LinkTypes.h"

namespace game {

/// The listener group of server replies (`qz.groupEvent.net`).
inline constexpr int kNetGroup = 1;

class NotiferObserver {
public:
    virtual ~NotiferObserver() = default;
    virtual void eventReceive(const Value& message, const Value& extra) = 0;
};

class Notifer {
public:
    /// Appends a reply callback under the name (net group).
    void addObserver(const std::string& name, ReplyCallback callback, int group = 0);
    /// Sets the one observer of the name in a group other than net.
    void addObserver(const std::string& name, std::shared_ptr<NotiferObserver> observer, int group = 0);
    /// Net group: drops the oldest callback of the name. An absent group is refused with a log line.
    void removeObserver(const std::string& name, std::optional<int> group);

    /// Names of the group with the number of observers each holds.
    std::map<std::string, std::size_t> retrieve(int group) const;

    /// Delivers a reply record {headData, somadata}; true when a callback was called.
    bool send(const std::string& name, int group, const Value& message);
    bool sendMVC(const std::string& name, int group, const Value& message) { return send(name, group, message); }

private:
    struct Waiting {
        std::uint64_t ticket;
        ReplyCallback callback;
    };

    std::map<std::string, std::deque<Waiting>> m_net;
    std::map<int, std::map<std::string, std::shared_ptr<NotiferObserver>>> m_other;
    std::uint64_t m_nextTicket = 1;
};

/// The global notifier; the net module's start makes it anew.
extern std::shared_ptr<Notifer> g_notifer;

} // namespace game
