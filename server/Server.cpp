#include "server/Server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "codec/Frame.h"
#include "server/ServerLog.h"

namespace server {

using game::codec::Bytes;
using game::codec::Frame;
using game::codec::FrameReader;

struct Server::Client {
    int fd;
    std::string peer;
    std::string connection; // resend owner before login
    FrameReader reader;
    Bytes out;
    std::size_t outStart = 0;
    Session session;
};

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// Bytes taken from one client per pass, so one busy client cannot starve the rest.
constexpr std::size_t kReadBudget = 256 * 1024;

bool setNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

std::string peerText(const sockaddr_storage& addr)
{
    char host[INET6_ADDRSTRLEN] = "?";
    std::uint16_t port = 0;
    if (addr.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
        inet_ntop(AF_INET6, &a.sin6_addr, host, sizeof host);
        port = ntohs(a.sin6_port);
        return "[" + std::string(host) + "]:" + std::to_string(port);
    }
    const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
    inet_ntop(AF_INET, &a.sin_addr, host, sizeof host);
    port = ntohs(a.sin_port);
    return std::string(host) + ":" + std::to_string(port);
}

} // namespace

std::unique_ptr<Server> Server::create(ServerConfig config, std::string* error)
{
    auto fail = [&](std::string reason) -> std::unique_ptr<Server> {
        if (error)
            *error = std::move(reason);
        return nullptr;
    };
    if (!initCrypto())
        return fail("libsodium failed to start");
    std::string why;
    auto db = Database::open(config.dbPath, &why);
    if (!db)
        return fail(why);

    const ListenAddress& at = config.listen;
    const int fd = socket(at.ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return fail(errnoText("socket"));
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_storage addr{};
    socklen_t len = 0;
    if (at.ipv6) {
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        auto& a = reinterpret_cast<sockaddr_in6&>(addr);
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(at.port);
        inet_pton(AF_INET6, at.host.c_str(), &a.sin6_addr);
        len = sizeof a;
    } else {
        auto& a = reinterpret_cast<sockaddr_in&>(addr);
        a.sin_family = AF_INET;
        a.sin_port = htons(at.port);
        inet_pton(AF_INET, at.host.c_str(), &a.sin_addr);
        len = sizeof a;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 128) != 0 || !setNonBlocking(fd)) {
        std::string reason = errnoText(("listen on " + at.text()).c_str());
        close(fd);
        return fail(reason);
    }
    socklen_t got = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &got);
    const std::uint16_t port = ntohs(at.ipv6 ? reinterpret_cast<sockaddr_in6&>(addr).sin6_port
                                             : reinterpret_cast<sockaddr_in&>(addr).sin_port);
    int wake[2];
    if (pipe(wake) != 0 || !setNonBlocking(wake[0]) || !setNonBlocking(wake[1])) {
        close(fd);
        return fail(errnoText("pipe"));
    }
    return std::unique_ptr<Server>(new Server(std::move(config), std::move(db), fd, wake[0], wake[1], port));
}

Server::Server(ServerConfig config, std::unique_ptr<Database> db, int listenFd, int wakeRead, int wakeWrite, std::uint16_t port)
    : m_config(std::move(config))
    , m_db(std::move(db))
    , m_service(*m_db, m_config.service)
    , m_listenFd(listenFd)
    , m_wakeRead(wakeRead)
    , m_wakeWrite(wakeWrite)
    , m_port(port)
{
    ListenAddress shown = m_config.listen;
    shown.port = port;
    logInfo("listening on " + shown.text());
}

Server::~Server()
{
    for (auto& [fd, c] : m_clients)
        close(fd);
    close(m_listenFd);
    close(m_wakeRead);
    close(m_wakeWrite);
}

std::int64_t Server::now() const
{
    return m_config.service.now ? m_config.service.now() : static_cast<std::int64_t>(std::time(nullptr));
}

void Server::stop()
{
    m_stop = true;
    const char byte = 1;
    // A full pipe already holds a wake-up; the result needs no check.
    [[maybe_unused]] const auto n = write(m_wakeWrite, &byte, 1);
}

void Server::run()
{
    while (!m_stop)
        runOnce(1000);
}

void Server::runOnce(int timeoutMs)
{
    std::vector<pollfd> fds;
    fds.reserve(m_clients.size() + 2);
    fds.push_back({m_wakeRead, POLLIN, 0});
    // While out of file descriptors the listener stays readable; leave it alone for a moment
    // rather than spin on failing accepts.
    const bool listening = std::chrono::steady_clock::now() >= m_acceptPausedUntil;
    fds.push_back({listening ? m_listenFd : -1, POLLIN, 0});
    for (const auto& [fd, c] : m_clients)
        fds.push_back({fd, static_cast<short>(POLLIN | (c->out.size() > c->outStart ? POLLOUT : 0)), 0});

    if (poll(fds.data(), fds.size(), timeoutMs) < 0) {
        if (errno != EINTR)
            logError(errnoText("poll"));
        return;
    }
    if (fds[0].revents) {
        char sink[64];
        while (read(m_wakeRead, sink, sizeof sink) > 0) {
        }
    }
    for (std::size_t i = 2; i < fds.size(); ++i) {
        if (!fds[i].revents)
            continue;
        auto it = m_clients.find(fds[i].fd);
        if (it == m_clients.end())
            continue;
        Client& c = *it->second;
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && !readFrom(c))
            continue;
        if ((fds[i].revents & POLLOUT) && !writeTo(c))
            continue;
    }
    if (fds[1].revents & POLLIN)
        acceptClients();

    const std::int64_t t = now();
    if (t - m_lastSweep >= 60) {
        m_resends.sweep(t);
        m_lastSweep = t;
    }
}

void Server::acceptClients()
{
    for (;;) {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        const int fd = accept(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE) {
                logError(errnoText("accept") + "; not accepting for a second");
                m_acceptPausedUntil = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
                logError(errnoText("accept"));
            }
            return;
        }
        if (m_clients.size() >= m_config.maxClients || !setNonBlocking(fd)) {
            logWarn("refusing client " + peerText(addr) + ": too many clients");
            close(fd);
            continue;
        }
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto c = std::make_unique<Client>();
        c->fd = fd;
        c->peer = peerText(addr);
        c->connection = "c" + std::to_string(m_nextConnection++);
        logDebug("client " + c->peer + " connected");
        m_clients.emplace(fd, std::move(c));
    }
}

bool Server::readFrom(Client& c)
{
    std::uint8_t buffer[kReadChunk];
    std::size_t taken = 0;
    while (taken < kReadBudget) {
        const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
        if (n == 0) {
            drop(c.fd, "closed by the client");
            return false;
        }
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                break;
            drop(c.fd, errnoText("read"));
            return false;
        }
        taken += static_cast<std::size_t>(n);
        c.reader.feed(std::span(buffer, static_cast<std::size_t>(n)));
        Frame frame;
        FrameReader::Status s;
        while ((s = c.reader.next(frame)) == FrameReader::Status::Frame) {
            if (frame.idNumber() < 100) {
                drop(c.fd, "message id " + frame.id + " out of range");
                return false;
            }
            serveFrame(c, frame);
        }
        if (s == FrameReader::Status::Error) {
            logWarn("client " + c.peer + ": " + c.reader.error());
            drop(c.fd, "malformed frame");
            return false;
        }
        if (c.out.size() - c.outStart > m_config.maxPendingWrite) {
            drop(c.fd, "does not read its replies");
            return false;
        }
    }
    return writeTo(c);
}

bool Server::writeTo(Client& c)
{
    while (c.outStart < c.out.size()) {
        const ssize_t n = send(c.fd, c.out.data() + c.outStart, c.out.size() - c.outStart, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                break;
            drop(c.fd, errnoText("write"));
            return false;
        }
        c.outStart += static_cast<std::size_t>(n);
    }
    if (c.outStart == c.out.size()) {
        c.out.clear();
        c.outStart = 0;
    }
    return true;
}

void Server::serveFrame(Client& c, const Frame& frame)
{
    const int id = frame.idNumber();
    const int seq = frame.sequenceNumber();
    logDebug("client " + c.peer + ": message " + frame.id + " seq " + frame.sequence);

    game::codec::Value answer;
    if (GameService::isReadOnly(id)) {
        // A kept answer could only be staler than a fresh one, notably to a restarted game
        // whose numbers collide with the last run's.
        answer = m_service.handle(c.session, id, frame.body);
    } else {
        // Before login (the registration) the connection owns its answers; after it, the
        // player's running game does, so a reconnected game finds them and a new one does not.
        const std::string owner = c.session.playerId && !GameService::isOpen(id)
            ? "p" + std::to_string(*c.session.playerId) + "/" + c.session.run
            : c.connection;
        ResendCache::Key key{owner, id, seq, frame.body ? game::codec::encode(*frame.body) : Bytes()};
        const std::int64_t t = now();
        if (const auto* first = m_resends.find(key, t)) {
            logInfo("client " + c.peer + ": message " + frame.id + " seq " + frame.sequence + " resent, first answer repeated");
            answer = *first;
        } else {
            answer = m_service.handle(c.session, id, frame.body);
            m_resends.store(std::move(key), answer, t);
        }
    }
    auto bytes = game::codec::encodeFrame(id, seq, answer);
    if (!bytes) {
        // The id and sequence came through the reader's checks, so only an answer over the
        // frame limit gets here; say so rather than send nothing.
        logError("message " + frame.id + ": answer too large for one frame");
        bytes = game::codec::encodeFrame(id, seq, failReply("answer too large"));
    }
    if (bytes)
        c.out.insert(c.out.end(), bytes->begin(), bytes->end());
}

void Server::drop(int fd, const std::string& reason)
{
    auto it = m_clients.find(fd);
    if (it == m_clients.end())
        return;
    logInfo("client " + it->second->peer + " dropped: " + reason);
    m_resends.forget(it->second->connection);
    close(fd);
    m_clients.erase(it);
}

} // namespace server
