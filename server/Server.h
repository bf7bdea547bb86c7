#pragma once
// The stand-in game server: one thread, one poll() loop over the listening socket and every
// client. Each client has its own frame reader (the codec's limits) and write buffer; a
// malformed frame, a closed socket or a client that stops reading drops that client only.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "codec/Frame.h"
#include "server/Database.h"
#include "server/GameService.h"
#include "server/Options.h"
#include "server/ResendCache.h"

namespace server {

struct ServerConfig {
    ListenAddress listen;
    std::string dbPath;
    ServiceConfig service;
    std::size_t maxClients = 1024;
    /// Unsent reply bytes a client may leave waiting before it is dropped.
    std::size_t maxPendingWrite = 8u << 20;
};

class Server {
public:
    /// Opens the database, binds and listens. Null with a reason on failure.
    static std::unique_ptr<Server> create(ServerConfig config, std::string* error);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    /// The bound port (the chosen one when the config asked for port 0).
    [[nodiscard]] std::uint16_t port() const { return m_port; }

    /// Serves until stop().
    void run();
    /// One pass of the loop: waits up to timeoutMs for activity, then serves what is ready.
    void runOnce(int timeoutMs);
    /// Safe from any thread and from a signal handler: makes run() return soon.
    void stop();

    [[nodiscard]] std::size_t clientCount() const { return m_clients.size(); }

private:
    struct Client;

    Server(ServerConfig config, std::unique_ptr<Database> db, int listenFd, int wakeRead, int wakeWrite, std::uint16_t port);
    void acceptClients();
    /// False when the client is to be dropped.
    bool readFrom(Client& c);
    bool writeTo(Client& c);
    void serveFrame(Client& c, const game::codec::Frame& frame);
    void drop(int fd, const std::string& reason);
    std::int64_t now() const;

    ServerConfig m_config;
    std::unique_ptr<Database> m_db;
    GameService m_service;
    ResendCache m_resends;
    int m_listenFd;
    int m_wakeRead;
    int m_wakeWrite;
    std::uint16_t m_port;
    std::atomic<bool> m_stop{false};
    std::map<int, std::unique_ptr<Client>> m_clients;
    std::int64_t m_nextConnection = 1;
    std::int64_t m_lastSweep = 0;
    std::chrono::steady_clock::time_point m_acceptPausedUntil{};
};

} // namespace server
