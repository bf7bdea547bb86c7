#include "server/Server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <sodium.h>

#include "codec/Frame.h"
#include "server/Replies.h"
#include "server/ServerLog.h"

namespace server {

using game::codec::Bytes;
using game::codec::Frame;
using game::codec::FrameReader;

struct Server::Client {
    int fd;
    std::int64_t serial;
    std::string peer;    // "address:port", for the log
    std::string address; // the client's address alone, for per-address limits
    std::string connection; // resend owner before login
    FrameReader reader;
    Bytes out;
    std::size_t outStart = 0;
    Session session;
    Clock::time_point lastHeard;
    Clock::time_point partialSince; // the last frame boundary while bytes are held
    Clock::time_point lastWritten;  // the last progress while replies wait
    Bucket registrations{};
    bool busy = false;      // a login is being checked on the worker pool
    std::uint32_t events = 0; // what epoll watches for this client now

    [[nodiscard]] std::size_t pending() const { return out.size() - outStart; }
};

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// Bytes taken from one client per pass, so one busy client cannot starve the rest.
constexpr std::size_t kReadBudget = 256 * 1024;
// Bytes held unserved past which a client is read no more until its frames are served.
constexpr std::size_t kMaxUnserved = 64 * 1024;
constexpr int kMaxEvents = 256;
// Keys of the listener and the wake-up pipe in epoll; clients are keyed by their fd.
constexpr std::uint64_t kListenKey = ~std::uint64_t{0};
constexpr std::uint64_t kWakeKey = ~std::uint64_t{0} - 1;

bool setNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

std::pair<std::string, std::uint16_t> addressOf(const sockaddr_storage& addr)
{
    char host[INET6_ADDRSTRLEN] = "?";
    if (addr.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
        inet_ntop(AF_INET6, &a.sin6_addr, host, sizeof host);
        return {host, ntohs(a.sin6_port)};
    }
    const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
    inet_ntop(AF_INET, &a.sin_addr, host, sizeof host);
    return {host, ntohs(a.sin_port)};
}

Bytes bodyHash(const std::optional<game::codec::Value>& body)
{
    if (!body)
        return {};
    const Bytes encoded = game::codec::encode(*body);
    Bytes hash(16);
    crypto_generichash(hash.data(), hash.size(), encoded.data(), encoded.size(), nullptr, 0);
    return hash;
}

int millisUntil(std::chrono::steady_clock::time_point now, std::chrono::steady_clock::time_point then)
{
    return then <= now ? 0 : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(then - now).count());
}

} // namespace

bool Server::Bucket::take(const RateLimit& limit, Clock::time_point now)
{
    if (at == Clock::time_point{}) {
        tokens = limit.burst;
    } else if (limit.refill.count() > 0) {
        tokens = std::min(limit.burst, tokens + std::chrono::duration<double>(now - at) / limit.refill);
    }
    at = now;
    if (tokens < 1)
        return false;
    tokens -= 1;
    return true;
}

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
    auto store = SqliteStore::open(config.dbPath, &why);
    if (!store)
        return fail(why);
    // A checkpoint's fsyncs would stall every client; off the loop they cost nobody a reply.
    if (!store->database().checkpointInBackground(&why))
        logWarn("checkpoints stay on the loop: " + why);
    if (!config.service.guestKey) {
        config.service.guestKey = loadOrCreateGuestKey(config.dbPath + ".key", &why);
        if (!config.service.guestKey)
            return fail(why);
    }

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
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 512) != 0 || !setNonBlocking(fd)) {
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
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    epoll_event listenEvent{EPOLLIN, {.u64 = kListenKey}};
    epoll_event wakeEvent{EPOLLIN, {.u64 = kWakeKey}};
    if (ep < 0 || epoll_ctl(ep, EPOLL_CTL_ADD, fd, &listenEvent) != 0 || epoll_ctl(ep, EPOLL_CTL_ADD, wake[0], &wakeEvent) != 0) {
        std::string reason = errnoText("epoll");
        for (int f : {fd, wake[0], wake[1], ep})
            if (f >= 0)
                close(f);
        return fail(reason);
    }
    try {
        return std::unique_ptr<Server>(new Server(std::move(config), std::move(store), ep, fd, wake[0], wake[1], port));
    } catch (const std::exception& e) {
        for (int f : {fd, wake[0], wake[1], ep})
            close(f);
        return fail(e.what());
    }
}

Server::Server(ServerConfig config, std::unique_ptr<SqliteStore> store, int epollFd, int listenFd, int wakeRead, int wakeWrite,
    std::uint16_t port)
    : m_config(std::move(config))
    , m_store(std::move(store))
    , m_service(*m_store, m_config.service)
    , m_epollFd(epollFd)
    , m_listenFd(listenFd)
    , m_wakeRead(wakeRead)
    , m_wakeWrite(wakeWrite)
    , m_port(port)
    , m_pool(std::max(1u, m_config.workers), wakeWrite)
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
    close(m_epollFd);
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
    while (!m_stop) {
        try {
            runOnce(1000);
        } catch (const std::exception& e) {
            // Requests catch their own errors; this is the last guard (an allocation failure
            // in the loop itself), so one bad moment never ends the server.
            logError(std::string("loop pass failed: ") + e.what());
        }
    }
}

void Server::runOnce(int timeoutMs)
{
    auto t = Clock::now();
    // While out of file descriptors the listener stays readable; leave it alone for a moment
    // rather than spin on failing accepts.
    if (m_listening != (t >= m_acceptPausedUntil)) {
        m_listening = !m_listening;
        epoll_event e{m_listening ? static_cast<std::uint32_t>(EPOLLIN) : 0u, {.u64 = kListenKey}};
        epoll_ctl(m_epollFd, EPOLL_CTL_MOD, m_listenFd, &e);
    }
    const auto checkEvery = std::min({std::chrono::milliseconds(1000), m_config.silentLimit / 4,
        m_config.partialFrameLimit / 4, m_config.stalledWriteLimit / 4});
    int wait = m_ready.empty() ? std::min(timeoutMs, millisUntil(t, m_lastTimeoutCheck + checkEvery)) : 0;
    if (!m_listening)
        wait = std::min(wait, millisUntil(t, m_acceptPausedUntil));

    epoll_event events[kMaxEvents];
    const int n = epoll_wait(m_epollFd, events, kMaxEvents, std::max(wait, 0));
    if (n < 0 && errno != EINTR)
        logError(errnoText("epoll_wait"));
    bool accept = false;
    for (int i = 0; i < n; ++i) {
        const std::uint64_t key = events[i].data.u64;
        if (key == kListenKey) {
            accept = true;
            continue;
        }
        if (key == kWakeKey) {
            char sink[256];
            while (read(m_wakeRead, sink, sizeof sink) > 0) {
            }
            continue;
        }
        auto it = m_clients.find(static_cast<int>(key));
        if (it == m_clients.end())
            continue;
        Client& c = *it->second;
        if ((events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) && !readFrom(c))
            continue;
        if ((events[i].events & EPOLLOUT) && !writeTo(c))
            continue;
    }
    runCompletions();
    // Logged-in players first, each its share of frames. Clients not logged in then share one
    // budget, in turn from where the last pass stopped: registrations and logins cost a
    // transaction each, and a crowd of newcomers must not hold up the players' replies.
    std::vector<int> players;
    std::vector<int> newcomers;
    for (int fd : m_ready) {
        auto it = m_clients.find(fd);
        if (it != m_clients.end())
            (it->second->session.playerId ? players : newcomers).push_back(fd);
    }
    std::erase_if(m_ready, [&](int fd) { return !m_clients.contains(fd); });
    for (int fd : players) {
        if (auto it = m_clients.find(fd); it != m_clients.end())
            serveFrames(*it->second, m_config.framesPerPass);
    }
    const auto start = std::upper_bound(newcomers.begin(), newcomers.end(), m_newcomerCursor);
    std::rotate(newcomers.begin(), start, newcomers.end());
    // The budget is time, since a registration costs far more than a heartbeat; one frame is
    // always served, so newcomers never stall altogether.
    const auto newcomersUntil = Clock::now() + m_config.newcomerTimePerPass;
    for (int fd : newcomers) {
        if (auto it = m_clients.find(fd); it != m_clients.end()) {
            serveFrames(*it->second, m_config.framesPerPass, newcomersUntil);
            m_newcomerCursor = fd;
        }
        if (Clock::now() >= newcomersUntil)
            break;
    }
    if (accept)
        acceptClients();

    t = Clock::now();
    if (t - m_lastTimeoutCheck >= checkEvery) {
        m_lastTimeoutCheck = t;
        checkTimeouts(t);
    }
    if (now() - m_lastSweep >= 60)
        sweep();
}

void Server::sweep()
{
    const std::int64_t t = now();
    m_lastSweep = t;
    m_resends.sweep(t);
    m_service.sweepReplies();
    const auto clock = Clock::now();
    const RateLimit& limit = m_config.registrationsPerAddress;
    // A bucket that has filled up again is the same as none.
    std::erase_if(m_addressBuckets, [&](const auto& entry) {
        return limit.refill.count() <= 0 || std::chrono::duration<double>(clock - entry.second.at) / limit.refill >= limit.burst;
    });
}

void Server::acceptClients()
{
    for (;;) {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        const int fd = accept4(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE) {
                logError(errnoText("accept") + "; not accepting for a second");
                m_acceptPausedUntil = Clock::now() + std::chrono::seconds(1);
            } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
                logError(errnoText("accept"));
            }
            return;
        }
        const auto [host, port] = addressOf(addr);
        const std::string peer = (addr.ss_family == AF_INET6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
        if (m_clients.size() >= m_config.maxClients && !makeRoom()) {
            logWarn("refusing client " + peer + ": too many clients");
            close(fd);
            continue;
        }
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto c = std::make_unique<Client>();
        c->fd = fd;
        c->serial = m_nextConnection++;
        c->peer = peer;
        c->address = host;
        c->connection = "c" + std::to_string(c->serial);
        c->lastHeard = c->partialSince = c->lastWritten = Clock::now();
        c->events = EPOLLIN;
        epoll_event e{EPOLLIN, {.u64 = static_cast<std::uint64_t>(fd)}};
        if (epoll_ctl(m_epollFd, EPOLL_CTL_ADD, fd, &e) != 0) {
            logError(errnoText("epoll_ctl"));
            close(fd);
            continue;
        }
        if (isLogged(LogLevel::Debug))
            logDebug("client " + c->peer + " connected");
        m_clients.emplace(fd, std::move(c));
    }
}

bool Server::makeRoom()
{
    // A client that never logged in goes first, the longest silent of them; a logged-in player
    // only once silent for a whole heartbeat period, so a burst of newcomers cannot push out
    // players in the middle of a game.
    const auto t = Clock::now();
    Client* victim = nullptr;
    for (const auto& [fd, c] : m_clients) {
        const bool better = !victim || (!c->session.playerId && victim->session.playerId)
            || (c->session.playerId.has_value() == victim->session.playerId.has_value() && c->lastHeard < victim->lastHeard);
        if (better)
            victim = c.get();
    }
    if (!victim || (victim->session.playerId && t - victim->lastHeard < m_config.silentLimit / 3))
        return false;
    drop(victim->fd, "idle, making room for a new client");
    return true;
}

bool Server::readFrom(Client& c)
{
    std::uint8_t buffer[kReadChunk];
    std::size_t taken = 0;
    const auto t = Clock::now();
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
        if (c.reader.buffered() == 0)
            c.partialSince = t;
        taken += static_cast<std::size_t>(n);
        c.lastHeard = t;
        c.reader.feed(std::span(buffer, static_cast<std::size_t>(n)));
        // A short read took all there was; the level-triggered poll reports anything later.
        if (static_cast<std::size_t>(n) < sizeof buffer || c.reader.buffered() >= kMaxUnserved)
            break;
    }
    if (c.reader.buffered() > 0 || c.reader.failed())
        m_ready.insert(c.fd);
    watch(c);
    return true;
}

std::size_t Server::serveFrames(Client& c, std::size_t limit, std::optional<Clock::time_point> until)
{
    const int fd = c.fd;
    std::size_t served = 0;
    for (; served < limit && !c.busy && !(served > 0 && until && Clock::now() >= *until); ++served) {
        Frame frame;
        const FrameReader::Status s = c.reader.next(frame);
        if (s == FrameReader::Status::Error) {
            logWarn("client " + c.peer + ": " + c.reader.error());
            drop(fd, "malformed frame");
            return served + 1;
        }
        if (s == FrameReader::Status::NeedMore) {
            m_ready.erase(fd);
            watch(c);
            return served;
        }
        c.partialSince = Clock::now();
        if (frame.idNumber() < 100) {
            drop(fd, "message id " + frame.id + " out of range");
            return served + 1;
        }
        if (!serveFrame(c, frame))
            return served + 1;
    }
    // Still frames to go (or a login being checked): the client keeps its place for the next
    // pass and reads no more until then.
    watch(c);
    return served;
}

bool Server::serveFrame(Client& c, const Frame& frame)
{
    const int id = frame.idNumber();
    const int seq = frame.sequenceNumber();
    if (isLogged(LogLevel::Debug))
        logDebug("client " + c.peer + ": message " + frame.id + " seq " + frame.sequence);
    game::codec::Value reply;
    try {
        if (id == 120) {
            if (auto legacy = m_service.legacyLogin(frame.body)) {
                c.busy = true;
                m_pool.submit([this, fd = c.fd, serial = c.serial, seq, login = std::move(*legacy), body = frame.body]() {
                    const bool verified = login.verify();
                    return WorkerPool::Completion([this, fd, serial, seq, login, body, verified] {
                        auto it = m_clients.find(fd);
                        if (it == m_clients.end() || it->second->serial != serial)
                            return; // the client left meanwhile
                        Client& waiting = *it->second;
                        waiting.busy = false;
                        const auto answer = m_service.finishLegacyLogin(waiting.session, login, verified, body);
                        if (queueReply(waiting, 120, seq, answer)) {
                            m_ready.insert(fd);
                            watch(waiting);
                        }
                    });
                });
                return true;
            }
        }
        reply = answer(c, frame);
    } catch (const std::exception& e) {
        logError("message " + frame.id + ": request failed: " + e.what());
        reply = failReply("server error");
    }
    return queueReply(c, id, seq, reply);
}

game::codec::Value Server::answer(Client& c, const Frame& frame)
{
    const int id = frame.idNumber();
    const int seq = frame.sequenceNumber();
    if (GameService::isReadOnly(id)) {
        // A kept answer could only be staler than a fresh one, notably to a restarted game
        // whose numbers collide with the last run's.
        return m_service.handle(c.session, id, frame.body);
    }
    if (c.session.playerId && !GameService::isOpen(id)) {
        // The player's running game owns its answers, kept with their changes: a reconnected
        // game finds them, even after a restart of the server; a new game does not.
        return m_service.handleOnce(c.session, id, seq, bodyHash(frame.body), frame.body);
    }
    if (!GameService::isOpen(id))
        return m_service.handle(c.session, id, frame.body); // refused: nothing to keep

    // Before login (the registration) the connection owns its answers.
    ResendCache::Key key{c.connection, id, seq, bodyHash(frame.body)};
    const std::int64_t t = now();
    if (const auto* first = m_resends.find(key, t)) {
        logInfo("client " + c.peer + ": message " + frame.id + " seq " + frame.sequence + " resent, first answer repeated");
        return *first;
    }
    if (id == 121) {
        const auto clock = Clock::now();
        if (!c.registrations.take(m_config.registrationsPerConnection, clock)
            || !m_addressBuckets[c.address].take(m_config.registrationsPerAddress, clock)) {
            logInfo("client " + c.peer + ": registration refused, too many");
            return failReply("too many registrations; try again later");
        }
    }
    auto reply = m_service.handle(c.session, id, frame.body);
    m_resends.store(std::move(key), reply, t);
    return reply;
}

bool Server::queueReply(Client& c, int id, int seq, const game::codec::Value& answer)
{
    auto bytes = game::codec::encodeFrame(id, seq, answer);
    if (!bytes) {
        // The id and sequence came through the reader's checks, so only an answer over the
        // frame limit gets here; say so rather than send nothing.
        logError("message " + std::to_string(id) + ": answer too large for one frame");
        bytes = game::codec::encodeFrame(id, seq, failReply("answer too large"));
    }
    if (!bytes)
        return true;
    if (c.pending() == 0)
        c.lastWritten = Clock::now();
    c.out.insert(c.out.end(), bytes->begin(), bytes->end());
    if (!writeTo(c))
        return false;
    if (c.pending() > m_config.maxPendingWrite) {
        drop(c.fd, "does not read its replies");
        return false;
    }
    return true;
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
        c.lastWritten = Clock::now();
    }
    if (c.outStart == c.out.size()) {
        c.out.clear();
        c.outStart = 0;
    } else if (c.outStart > (1u << 20) && c.outStart * 2 > c.out.size()) {
        c.out.erase(c.out.begin(), c.out.begin() + static_cast<std::ptrdiff_t>(c.outStart));
        c.outStart = 0;
    }
    watch(c);
    return true;
}

void Server::watch(Client& c)
{
    // No reading while a login is checked or a backlog of frames waits to be served: the
    // socket buffer holds the rest, and the client's own pipeline is what slows down.
    std::uint32_t want = 0;
    if (!c.busy && !(c.reader.buffered() >= kMaxUnserved && m_ready.contains(c.fd)))
        want |= EPOLLIN;
    if (c.pending() > 0)
        want |= EPOLLOUT;
    if (want == c.events)
        return;
    epoll_event e{want, {.u64 = static_cast<std::uint64_t>(c.fd)}};
    if (epoll_ctl(m_epollFd, EPOLL_CTL_MOD, c.fd, &e) == 0)
        c.events = want;
}

void Server::checkTimeouts(Clock::time_point t)
{
    std::vector<std::pair<int, std::string>> gone;
    auto seconds = [](std::chrono::milliseconds d) {
        return std::to_string(std::chrono::duration<double>(d).count()) + " s";
    };
    for (const auto& [fd, c] : m_clients) {
        if (c->busy)
            continue;
        if (t - c->lastHeard > m_config.silentLimit)
            gone.emplace_back(fd, "silent for over " + seconds(m_config.silentLimit));
        else if (c->reader.buffered() > 0 && !m_ready.contains(fd) && t - c->partialSince > m_config.partialFrameLimit)
            gone.emplace_back(fd, "frame left incomplete for over " + seconds(m_config.partialFrameLimit));
        else if (c->pending() > 0 && t - c->lastWritten > m_config.stalledWriteLimit)
            gone.emplace_back(fd, "took no reply bytes for over " + seconds(m_config.stalledWriteLimit));
    }
    for (const auto& [fd, reason] : gone)
        drop(fd, reason);
}

void Server::runCompletions()
{
    for (auto& done : m_pool.take())
        done();
}

void Server::drop(int fd, const std::string& reason)
{
    auto it = m_clients.find(fd);
    if (it == m_clients.end())
        return;
    logInfo("client " + it->second->peer + " dropped: " + reason);
    m_resends.forget(it->second->connection);
    epoll_ctl(m_epollFd, EPOLL_CTL_DEL, fd, nullptr);
    close(fd);
    m_ready.erase(fd);
    m_clients.erase(it);
}

} // namespace server
