#pragma once
// The request layer (`qz.G_net`): numbers requests 1..999, records them for one resend and a
// failure reply, hands them to the link, and delivers replies to the oldest waiting callback of
// their id. Sending never waits; every reply arrives on a later frame.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "game/link/LinkTimer.h"
#include "game/link/LinkTypes.h"
#include "game/shell/Value.h"
#include "game/shell/Singleton.h"

namespace platform::net {
class SocketFactory;
}

namespace game {

class VexsocketMgr;

/// One request recorded for resend, in send order.
struct PendingEntry {
    std::uint64_t key = 0; ///< identity within the list, for walks that may change it
    int num = 2;           ///< times the entry may still run out
    double time = 15;      ///< seconds left, counted down in steps of 0.5
    std::optional<Value> Keep_Info;
    int Keep_Protoc = 0;
    bool Keep_IsMoni = true;
    int Keep_Num = 0;
    bool isMask = false;
};

/// What the link needs from the shell. Each hook may be empty.
struct LinkHooks {
    /// The hub's re-login: sends the login of the player's login type with this callback.
    /// Empty while no hub exists.
    std::function<void(ReplyCallback)> reconnection;
    /// A short message to the player (the toast of the UI kit).
    std::function<void(const std::string&)> toast;
};

class ServerDataMgr : public KeptInstance<ServerDataMgr>, public std::enable_shared_from_this<ServerDataMgr> {
public:
    static constexpr int disKeepMaxNum = 3;
    static constexpr double kResendAfter = 15;

    ServerDataMgr();
    ~ServerDataMgr();
    ServerDataMgr(const ServerDataMgr&) = delete;
    ServerDataMgr& operator=(const ServerDataMgr&) = delete;


    /// The sockets every later connection is made with (the real ones unless a test sets a fake).
    static void setSocketFactory(std::shared_ptr<platform::net::SocketFactory> factory);
    static platform::net::SocketFactory& socketFactory();
    /// The shell's side of the link; kept across instances.
    static void setHooks(LinkHooks hooks);
    static const LinkHooks& hooks();

    /// Stores the address and starts the first connection.
    static void connect(const std::string& ip, int port);
    /// Drops the link without reconnecting.
    static void close();

    /// The one way to send: `keep` false records no resend (and no failure reply), `mask` shows
    /// the waiting mask until the reply. The callback runs once with (envelope, id text).
    void send(int id, std::optional<Value> body = std::nullopt, ReplyCallback callback = {}, bool isMoni = true,
              bool keep = true, bool mask = false);
    void _send(int id, const std::optional<Value>& body, bool isMoni, bool keep, bool mask,
               std::optional<int> seq = std::nullopt);

    /// The reply dispatcher: one call per reply record {headData, somadata}.
    void eventDelivery(const Value& record);

    std::list<PendingEntry>& getKeepInfo() { return KeepData; }
    void sendKeepData(PendingEntry& entry);
    /// The resend pass after a re-login.
    void keepJudge();

    void regHeartbeatEvent();
    void closeHeartbeatEvent();
    bool isHeartbeatRunning() const { return m_heartbeat.isRunning(); }

    VexsocketMgr& link() { return *m_link; }

    int CurInfoNum = 0;
    std::list<PendingEntry> KeepData;
    bool IsDisKeepInfo = false;
    int DisKeepNum = 0;

private:
    friend class VexsocketMgr;
    /// Delivers a give-up for exactly this entry (not the first of its id).
    void deliver(const Value& record, std::optional<std::uint64_t> entryKey);
    void heartbeatTick();

    std::shared_ptr<VexsocketMgr> m_link;
    LinkTimer m_heartbeat;
    std::uint64_t m_nextKey = 1;
};

} // namespace game
