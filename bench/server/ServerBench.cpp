// The stand-in server under load, all over loopback with bounded counts: registrations and
// logins per second; the replies of 50 playing clients while 200 guests register and log in at
// once; 1,000 connected players sending 211; and the two rankings at 10,000 and 100,000
// players. Latencies are reported as counters (microseconds).
#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "server/GameService.h"
#include "server/ServerLog.h"
#include "server/SqliteStore.h"
#include "tests/server/ServerHarness.h"

namespace {

using game::codec::Bytes;
using game::codec::Value;
using Clock = std::chrono::steady_clock;

struct Peer {
    int fd = -1;
    game::codec::FrameReader reader;
    int seq = 0;
    std::map<int, Clock::time_point> sentAt; // by sequence
    std::string text;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

void raiseFileLimit()
{
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max && r.rlim_cur < 8192) {
        r.rlim_cur = std::min<rlim_t>(r.rlim_max, 8192);
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

/// Replies from many peers through one epoll set; calls onFrame(peer index, frame, round trip
/// in microseconds, or a negative number when the frame answers nothing timed). The clients
/// sleep between their sends rather than spin: a spinning client holds a core the server
/// under test then waits for on a busy machine, and its own late wake-ups count as latency.
class Replies {
public:
    explicit Replies(std::vector<Peer*> peers) : m_peers(std::move(peers)), m_ep(epoll_create1(EPOLL_CLOEXEC))
    {
        for (std::size_t i = 0; i < m_peers.size(); ++i) {
            epoll_event e{EPOLLIN, {.u64 = i}};
            epoll_ctl(m_ep, EPOLL_CTL_ADD, m_peers[i]->fd, &e);
        }
    }
    ~Replies() { close(m_ep); }

    template <typename OnFrame>
    int poll(std::chrono::nanoseconds timeout, OnFrame onFrame)
    {
        epoll_event events[256];
        const auto wait = std::max(timeout, std::chrono::nanoseconds(0));
        const timespec ts{static_cast<time_t>(wait.count() / 1'000'000'000), static_cast<long>(wait.count() % 1'000'000'000)};
        const int n = epoll_pwait2(m_ep, events, 256, &ts, nullptr);
        for (int i = 0; i < n; ++i) {
            const std::size_t index = events[i].data.u64;
            Peer& p = *m_peers[index];
            std::uint8_t buf[16384];
            const ssize_t r = recv(p.fd, buf, sizeof buf, 0);
            if (r <= 0)
                continue;
            p.reader.feed(std::span(buf, static_cast<std::size_t>(r)));
            game::codec::Frame f;
            while (p.reader.next(f) == game::codec::FrameReader::Status::Frame) {
                const auto at = p.sentAt.find(f.sequenceNumber());
                double us = -1;
                if (at != p.sentAt.end()) {
                    us = std::chrono::duration<double, std::micro>(Clock::now() - at->second).count();
                    p.sentAt.erase(at);
                }
                onFrame(index, f, us);
            }
        }
        return n;
    }

private:
    std::vector<Peer*> m_peers;
    int m_ep;
};

/// The server in a thread of its own, and clients that connect, send and collect replies.
class Load {
public:
    Load()
    {
        raiseFileLimit();
        server::setLogLevel(server::LogLevel::Error);
        server::ServerConfig config;
        config.maxClients = 4096;
        // Every client here comes from 127.0.0.1: the per-address limit would measure itself.
        config.registrationsPerAddress = {1e9, std::chrono::milliseconds(1)};
        m_harness = std::make_unique<server::test::ServerHarness>(m_dir.path() / "bench.db",
            server::test::ServerHarness::testService(), config);
    }

    std::vector<Peer> connectPeers(std::size_t n)
    {
        std::vector<Peer> peers(n);
        for (Peer& p : peers) {
            p.fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(m_harness->port());
            inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
            connect(p.fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
            const int on = 1;
            setsockopt(p.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        }
        return peers;
    }

    static void closePeers(std::vector<Peer>& peers)
    {
        for (Peer& p : peers)
            close(p.fd);
        peers.clear();
    }

    static void send(Peer& p, int id, const std::optional<Value>& body = std::nullopt)
    {
        p.seq = p.seq % 999 + 1;
        const Bytes f = body ? *game::codec::encodeFrame(id, p.seq, *body) : *game::codec::encodeFrame(id, p.seq);
        p.sentAt[p.seq] = Clock::now();
        [[maybe_unused]] auto n = ::send(p.fd, f.data(), f.size(), MSG_NOSIGNAL);
    }

    /// Registers and logs in every peer, all at once.
    static void registerAndLogin(std::vector<Peer>& peers)
    {
        std::vector<Peer*> all;
        for (Peer& p : peers) {
            all.push_back(&p);
            send(p, 121);
        }
        Replies replies(all);
        std::size_t loggedIn = 0;
        while (loggedIn < peers.size() && replies.poll(std::chrono::seconds(10), [&](std::size_t i, const game::codec::Frame& f, double) {
            if (f.idNumber() == 121) {
                all[i]->text = (*f.body)["retResult"];
                send(*all[i], 120, Value{{"piAccount", all[i]->text}, {"piPassword", all[i]->text}});
            } else if (f.idNumber() == 120) {
                ++loggedIn;
            }
        }) > 0) {
        }
    }

private:
    server::test::TempDir m_dir;
    std::unique_ptr<server::test::ServerHarness> m_harness;
};

// 50 clients, each registering a guest and logging it in, as fast as replies come.
void BM_RegisterAndLogin(benchmark::State& state)
{
    Load load;
    for (auto _ : state) {
        auto peers = load.connectPeers(50);
        Load::registerAndLogin(peers);
        Load::closePeers(peers);
    }
    // One item is a registration or a login.
    state.SetItemsProcessed(state.iterations() * 50 * 2);
}
BENCHMARK(BM_RegisterAndLogin)->UseRealTime()->Unit(benchmark::kMillisecond);

// 50 logged-in players each send a heartbeat or a 211 (in turn) every 20 ms, an even 2,500
// requests a second in all, while 200 new guests register and log in at once, each sending
// its login as soon as its registration is answered. The players' round trips are measured.
void BM_PlayersWhile200GuestsArrive(benchmark::State& state)
{
    Load load;
    auto players = load.connectPeers(50);
    Load::registerAndLogin(players);
    constexpr auto kPeriod = std::chrono::milliseconds(20);
    std::vector<double> latencies;
    std::size_t lost = 0;
    double guestsMs = 0;
    for (auto _ : state) {
        auto guests = load.connectPeers(200);
        std::vector<Peer*> all;
        for (Peer& p : players)
            all.push_back(&p);
        for (Peer& g : guests)
            all.push_back(&g);
        Replies replies(all);
        const auto t0 = Clock::now();
        std::vector<Clock::time_point> due(players.size());
        for (std::size_t i = 0; i < players.size(); ++i)
            due[i] = t0 + kPeriod * static_cast<std::int64_t>(i) / static_cast<std::int64_t>(players.size());
        for (Peer& g : guests)
            Load::send(g, 121);
        std::size_t loggedIn = 0;
        std::size_t turn = 0;
        auto lastFrame = Clock::now();
        auto playersIdle = [&] {
            return std::all_of(players.begin(), players.end(), [](const Peer& p) { return p.sentAt.empty(); });
        };
        while ((loggedIn < guests.size() || !playersIdle()) && Clock::now() - lastFrame < std::chrono::seconds(10)) {
            const auto t = Clock::now();
            auto nextSend = t + std::chrono::milliseconds(100);
            if (loggedIn < guests.size()) {
                for (std::size_t i = 0; i < players.size(); ++i) {
                    if (t >= due[i]) {
                        Load::send(players[i], (turn++ % 2) ? 211 : 101);
                        due[i] += kPeriod;
                    }
                    nextSend = std::min(nextSend, due[i]);
                }
            }
            replies.poll(nextSend - Clock::now(), [&](std::size_t index, const game::codec::Frame& f, double us) {
                lastFrame = Clock::now();
                if (index < players.size()) {
                    if (us >= 0)
                        latencies.push_back(us);
                } else if (f.idNumber() == 121) {
                    Peer& g = *all[index];
                    g.text = (*f.body)["retResult"];
                    Load::send(g, 120, Value{{"piAccount", g.text}, {"piPassword", g.text}});
                } else if (f.idNumber() == 120 && ++loggedIn == guests.size()) {
                    guestsMs += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                }
            });
        }
        for (Peer& p : players) {
            lost += p.sentAt.size();
            p.sentAt.clear();
        }
        lost += guests.size() - loggedIn;
        Load::closePeers(guests);
    }
    state.counters["players_p50_us"] = percentile(latencies, 0.5);
    state.counters["players_p99_us"] = percentile(latencies, 0.99);
    state.counters["players_replies"] = static_cast<double>(latencies.size());
    state.counters["guests_in_ms"] = guestsMs / static_cast<double>(state.iterations());
    state.counters["lost"] = static_cast<double>(lost);
}
BENCHMARK(BM_PlayersWhile200GuestsArrive)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// 1,000 connected, logged-in players sending 211 at an even pace of range(0) requests a second
// in all, each player in turn; an iteration is one 211 from each of them.
void BM_Players1000Send211(benchmark::State& state)
{
    Load load;
    auto players = load.connectPeers(1000);
    Load::registerAndLogin(players);
    std::vector<Peer*> all;
    for (Peer& p : players)
        all.push_back(&p);
    Replies replies(all);
    const auto interval = std::chrono::nanoseconds(1'000'000'000 / state.range(0));
    std::vector<double> latencies;
    std::size_t lost = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::size_t sent = 0;
        std::size_t got = 0;
        auto lastReply = Clock::now();
        while (got < players.size() && Clock::now() - lastReply < std::chrono::seconds(10)) {
            const auto t = Clock::now();
            while (sent < players.size() && t >= t0 + interval * static_cast<std::int64_t>(sent))
                Load::send(players[sent++], 211);
            const auto wait = sent < players.size() ? t0 + interval * static_cast<std::int64_t>(sent) - Clock::now()
                                                    : std::chrono::nanoseconds(std::chrono::milliseconds(100));
            replies.poll(wait, [&](std::size_t, const game::codec::Frame& f, double us) {
                if (us >= 0 && f.idNumber() == 211 && f.body && (*f.body)["retStatus"] == 1) {
                    latencies.push_back(us);
                    ++got;
                    lastReply = Clock::now();
                }
            });
        }
        lost += players.size() - got;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(players.size()));
    state.counters["p50_us"] = percentile(latencies, 0.5);
    state.counters["p99_us"] = percentile(latencies, 0.99);
    state.counters["lost"] = static_cast<double>(lost);
    Load::closePeers(players);
}
BENCHMARK(BM_Players1000Send211)->Arg(1000)->Arg(5000)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The rankings (180 by stage, 182 by coins, 270 by world-boss damage in the open window)
// answered straight from the service over a base of range(1) players with spread stages, coins
// and damage, asked by players all over the list.
void BM_Ranking(benchmark::State& state)
{
    server::setLogLevel(server::LogLevel::Error);
    server::test::TempDir dir;
    auto store = server::SqliteStore::open((dir.path() / "rank.db").string(), nullptr);
    server::ServiceConfig config = server::test::ServerHarness::testService();
    constexpr std::int64_t kNow = 1'800'000'000;
    config.now = [] { return kNow; };
    server::GameService service(*store, config);
    const auto players = static_cast<std::int64_t>(state.range(1));
    {
        server::PlayerStore::Transaction t(*store);
        std::mt19937_64 random(7);
        for (std::int64_t i = 0; i < players; ++i) {
            const std::int64_t id = store->createGuest({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                                                          static_cast<std::uint8_t>(i >> 16)},
                "k1$", config.start, 1'800'000'000);
            store->setStage(id, {static_cast<std::int64_t>(1 + random() % 400), true});
            store->setResource(id, 101002, static_cast<std::int64_t>(random() % 1'000'000));
            store->setBossDamage(kNow / server::WorldBossService::kWindow, id, static_cast<std::int64_t>(random() % 100'000));
        }
        t.commit();
    }
    const int id = static_cast<int>(state.range(0));
    server::Session session;
    session.playerId = 1;
    std::int64_t asked = 0;
    // The first answer loads the lists; what is timed is the steady state.
    benchmark::DoNotOptimize(service.handle(session, id, std::nullopt));
    for (auto _ : state) {
        session.playerId = 1 + (asked++ * 7919) % players;
        benchmark::DoNotOptimize(service.handle(session, id, std::nullopt));
    }
}
BENCHMARK(BM_Ranking)->ArgsProduct({{180, 182, 270}, {10'000, 100'000}})->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// One request straight through the service, no socket: what a pass spends on each.
void BM_ServiceRequest(benchmark::State& state)
{
    server::setLogLevel(server::LogLevel::Error);
    server::test::TempDir dir;
    auto store = server::SqliteStore::open((dir.path() / "one.db").string(), nullptr);
    store->database().checkpointInBackground(nullptr); // as the server runs it
    server::GameService service(*store, server::test::ServerHarness::testService());
    server::Session session;
    const int id = static_cast<int>(state.range(0));
    if (id != 121) {
        const std::string text = service.handle(session, 121, std::nullopt)["retResult"];
        service.handle(session, 120, Value{{"piAccount", text}, {"piPassword", text}});
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(service.handle(session, id, std::nullopt));
}
BENCHMARK(BM_ServiceRequest)->Arg(101)->Arg(121)->Arg(210)->Arg(211)->Unit(benchmark::kMicrosecond);

} // namespace
