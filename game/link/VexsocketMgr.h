#pragma once
// The one TCP link to the game server, kept by the request layer. It connects without blocking
// (polled every 0.1 s, given up after 7 s), reads once per frame and cuts the stream into
// frames, and on a lost link reconnects, has the hub log in again and then resends what is
// pending. A stream that breaks the frame rules is treated as a lost link. Past the login (a hub
// exists), a reconnection that times out or a link lost before the re-login is answered is tried
// again after a pause of 1 s that doubles up to 30 s, so an outage of any length ends in a login.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "game/link/LinkTimer.h"
#include "game/link/LinkTypes.h"
#include "codec/Frame.h"

namespace platform::net {
class Socket;
}

namespace game {

class ServerDataMgr;

class VexsocketMgr : public std::enable_shared_from_this<VexsocketMgr> {
public:
    /// The error text of a read that found the server gone.
    static constexpr const char* ServerClose = "closed";
    static constexpr int TimeOutLen = 7;
    static constexpr int headLenbytes = 4;
    static constexpr int bagheadbytes = 4;
    static constexpr int bagInfoNum = 4;
    static constexpr int Data_len_head = headLenbytes + bagheadbytes + bagInfoNum;
    /// Seventy 0.1 s steps add up to just under 7 in floating point, so an attempt is given up
    /// on the poll after the seventieth; counted in whole polls to stay exact.
    static constexpr int kConnectPollLimit = 70;
    /// Seconds before the first retry after a failed reconnection, and the most a pause grows to.
    static constexpr float kRetryFirstPause = 1.0f;
    static constexpr float kRetryMaxPause = 30.0f;
    /// Frame bytes decoded per frame step (at least one frame): a peer flooding the link with
    /// large frames slows its own replies, never the game. Whole frames past the budget wait in
    /// the receive cache, and the socket is not read while the cache holds a largest frame.
    static constexpr std::size_t kDecodeBudgetBytes = 256 * 1024;

    explicit VexsocketMgr(ServerDataMgr& owner);
    ~VexsocketMgr();
    VexsocketMgr(const VexsocketMgr&) = delete;
    VexsocketMgr& operator=(const VexsocketMgr&) = delete;

    void initCfg(std::string ip, int port);
    void startConnect() { connectServer(false); }
    void connectServer(bool reconnect);
    /// Writes one frame; `countMask` false for a timer resend, which is awaited already.
    void sendInfo(std::optional<int> id, int seq, const std::optional<Value>& body, bool mask,
                  bool countMask = true);
    /// Drops the link and does not reconnect.
    void closeConnect();
    /// Drops the link and reconnects. The flag is carried and changes nothing.
    void close(bool flag);
    bool isIpv6(const std::string& host);
    /// The connection probe: true while the link is up.
    bool _connect();
    void checkGameState() {}

    void InfoBagBuffer(const std::string& id);
    void delBagBuffer(const std::string& id);
    /// The mask check: hides the waiting mask once no masked request is awaited.
    void pauseAction();
    void startCountTime();
    void stopCountTime();
    bool isCountTimeRunning() const { return m_countTimer.isRunning(); }
    /// True while a retry after a failed reconnection waits out its pause.
    bool isRetryWaiting() const { return m_retryTimer.isRunning(); }

    std::string ip;
    int port = 0;
    std::unique_ptr<platform::net::Socket> socketTcp;
    bool IsConnect = false;
    bool IsInRecTion = false;
    bool IsWaitRec = false;
    /// The receive cache: bytes that do not form a whole frame yet.
    codec::FrameReader CurCacheBag;
    int ConRECNum = 0;
    std::map<std::string, int> WaitInfoBag;
    bool StartPlayLoad = false;

private:
    struct KeepAlive {
        std::shared_ptr<VexsocketMgr> self;
        std::shared_ptr<ServerDataMgr> owner;
    };
    KeepAlive keepAlive();

    void connectPoll();
    void connectMag();
    void receivePoll();
    void unpackDataTwo(std::span<const std::uint8_t> bytes);
    /// Delivers buffered frames until the step's budget is spent; false when the link went
    /// down or was replaced under a callback.
    bool decodeBuffered(bool unbounded);
    void handleFrame(codec::Frame& frame);
    void protocolError(const std::string& reason);
    void disconnectionState();
    void reconnectionSucceed();
    void reconnectionFailed();
    void disconnectionEnd();
    void countTimeTick();
    /// The frame could not be written: a mask shown for it must not outlive it.
    void dropMasked(bool mask);
    /// Past the login, connects again after the next pause; before it, the player's own next
    /// step (the login button) connects.
    void scheduleRetry();

    ServerDataMgr& m_owner;
    bool m_reconnecting = false;
    int m_connectPolls = 0;
    /// Bumped whenever the link drops, so work begun on an old connection can tell.
    std::uint64_t m_generation = 0;
    LinkTimer m_connectTimer;
    LinkTimer m_receiveTimer;
    LinkTimer m_countTimer;
    LinkTimer m_retryTimer;
    float m_retryPause = 0; // 0: the next retry waits kRetryFirstPause
    std::size_t m_decodedThisStep = 0;
};

} // namespace game
