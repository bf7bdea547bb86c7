#pragma once
// The stand-in game server: one thread and one epoll loop over the listening socket and every
// client. Each client has its own frame reader (the codec's limits) and write buffer; a
// malformed frame, a closed socket, a client that stops reading or falls silent drops that
// client only. A pass of the loop serves a bounded number of frames per client, so one
// client's pipeline never holds up the others' replies; each reply is written as soon as its
// request has committed. Slow work (the Argon2 check of an older guest row) runs on a small
// worker pool; the client's later frames wait for it, so replies stay in request order.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "codec/Frame.h"
#include "server/GameService.h"
#include "server/SqliteStore.h"
#include "server/Options.h"
#include "server/ResendCache.h"
#include "server/WorkerPool.h"

namespace server {

/// A token bucket: `burst` at once, then one more every `refill`.
struct RateLimit {
    double burst;
    std::chrono::milliseconds refill;
};

struct ServerConfig {
    ListenAddress listen;
    std::string dbPath;
    ServiceConfig service;
    /// Connections at once; at the cap a newcomer takes the place of the most idle client.
    std::size_t maxClients = 1024;
    /// Unsent reply bytes a client may leave waiting before it is dropped.
    std::size_t maxPendingWrite = 8u << 20;
    /// Frames served per client in one pass of the loop.
    std::size_t framesPerPass = 4;
    /// Time one pass spends on all clients not logged in together (registrations, logins);
    /// logged-in players are served first, so this bounds how long a crowd of newcomers can
    /// hold up their replies.
    std::chrono::microseconds newcomerTimePerPass{250};
    /// Three heartbeat periods of the game: a client silent this long is gone.
    std::chrono::milliseconds silentLimit{90'000};
    /// A frame begun and not finished within this is a client holding a slot for nothing.
    std::chrono::milliseconds partialFrameLimit{10'000};
    /// Replies waiting with no byte taken by the client for this long.
    std::chrono::milliseconds stalledWriteLimit{30'000};
    /// Guest registrations per connection and per client address.
    RateLimit registrationsPerConnection{3, std::chrono::seconds(20)};
    RateLimit registrationsPerAddress{60, std::chrono::seconds(1)};
    unsigned workers = 2;
};

class Server {
public:
    /// Opens the database and its key, binds and listens. Null with a reason on failure.
    static std::unique_ptr<Server> create(ServerConfig config, std::string* error);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    /// The bound port (the chosen one when the config asked for port 0).
    [[nodiscard]] std::uint16_t port() const { return m_port; }

    /// Serves until stop(). An error escaping one pass is logged and the loop goes on.
    void run();
    /// One pass of the loop: waits up to timeoutMs for activity (not at all while frames are
    /// waiting to be served), then serves what is ready.
    void runOnce(int timeoutMs);
    /// Safe from any thread and from a signal handler: makes run() return soon.
    void stop();

    [[nodiscard]] std::size_t clientCount() const { return m_clients.size(); }
    [[nodiscard]] const ResendCache& resends() const { return m_resends; }

private:
    using Clock = std::chrono::steady_clock;
    struct Client;
    struct Bucket {
        double tokens;
        Clock::time_point at;
        bool take(const RateLimit& limit, Clock::time_point now);
    };

    Server(ServerConfig config, std::unique_ptr<SqliteStore> store, int epollFd, int listenFd, int wakeRead, int wakeWrite,
        std::uint16_t port);
    void acceptClients();
    bool makeRoom();
    /// False when the client was dropped.
    bool readFrom(Client& c);
    bool writeTo(Client& c);
    /// Serves up to limit frames, and none after the first once until has passed; the number
    /// served (a frame that dropped the client counts).
    std::size_t serveFrames(Client& c, std::size_t limit, std::optional<Clock::time_point> until = std::nullopt);
    bool serveFrame(Client& c, const game::codec::Frame& frame);
    game::codec::Value answer(Client& c, const game::codec::Frame& frame);
    bool queueReply(Client& c, int id, int seq, const game::codec::Value& answer);
    void watch(Client& c);
    void checkTimeouts(Clock::time_point now);
    void runCompletions();
    void sweep();
    void drop(int fd, const std::string& reason);
    std::int64_t now() const;

    ServerConfig m_config;
    std::unique_ptr<SqliteStore> m_store;
    GameService m_service;
    ResendCache m_resends;
    int m_epollFd;
    int m_listenFd;
    int m_wakeRead;
    int m_wakeWrite;
    std::uint16_t m_port;
    std::atomic<bool> m_stop{false};
    std::map<int, std::unique_ptr<Client>> m_clients;
    /// Clients whose reader may hold whole frames not served yet.
    std::set<int> m_ready;
    std::map<std::string, Bucket, std::less<>> m_addressBuckets;
    int m_newcomerCursor = -1; // the last newcomer served, so the next pass starts after it
    std::int64_t m_nextConnection = 1;
    std::int64_t m_lastSweep = 0;
    Clock::time_point m_lastTimeoutCheck{};
    Clock::time_point m_acceptPausedUntil{};
    bool m_listening = true;
    WorkerPool m_pool; // last: its threads stop before the rest goes
};

} // namespace server
