// Load from 50 loopback clients at once: heartbeats and logins per second, and the median
// time from sending 211 (the resources) to its reply while all 50 send heartbeats and 211.
#include <algorithm>
#include <chrono>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "server/ServerLog.h"
#include "tests/server/ServerHarness.h"

namespace {

using game::codec::Bytes;
using game::codec::Value;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 50;

struct Peer {
    int fd = -1;
    game::codec::FrameReader reader;
    int seq = 0;
    Clock::time_point sentAt;
    std::string text;
};

class Load {
public:
    explicit Load(server::PasswordCost cost)
    {
        server::setLogLevel(server::LogLevel::Error);
        server::ServiceConfig service = server::test::ServerHarness::testService();
        service.passwordCost = cost;
        m_harness = std::make_unique<server::test::ServerHarness>(m_dir.path() / "bench.db", service);
        m_peers.resize(kClients);
        for (Peer& p : m_peers) {
            p.fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(m_harness->port());
            inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
            connect(p.fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
            const int on = 1;
            setsockopt(p.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        }
        // Every peer gets an account of its own.
        sendAll(121, std::nullopt);
        std::vector<Value> replies = awaitAll(nullptr);
        for (int i = 0; i < kClients; ++i)
            m_peers[i].text = replies[i]["retResult"];
    }
    ~Load()
    {
        for (Peer& p : m_peers)
            close(p.fd);
    }

    void sendAll(int id, const std::optional<Value>& body)
    {
        for (Peer& p : m_peers)
            send(p, id, body);
    }

    void send(Peer& p, int id, const std::optional<Value>& body)
    {
        p.seq = p.seq % 999 + 1;
        const Bytes f = body ? *game::codec::encodeFrame(id, p.seq, *body) : *game::codec::encodeFrame(id, p.seq);
        p.sentAt = Clock::now();
        [[maybe_unused]] auto n = ::send(p.fd, f.data(), f.size(), MSG_NOSIGNAL);
    }

    void loginAll()
    {
        for (Peer& p : m_peers)
            send(p, 120, Value{{"piAccount", p.text}, {"piPassword", p.text}});
    }

    /// `perPeer` replies from every peer; the reply time of each `timedId` reply goes to
    /// latencies when given. Returns each peer's last reply.
    std::vector<Value> awaitAll(std::vector<double>* latencies, int perPeer = 1, int timedId = 0)
    {
        std::vector<Value> replies(m_peers.size());
        std::vector<int> left(m_peers.size(), perPeer);
        std::size_t peersLeft = m_peers.size();
        std::vector<pollfd> fds;
        while (peersLeft > 0) {
            fds.clear();
            for (const Peer& p : m_peers)
                fds.push_back({p.fd, POLLIN, 0});
            if (poll(fds.data(), fds.size(), 10000) <= 0)
                break;
            for (std::size_t i = 0; i < m_peers.size(); ++i) {
                if (!(fds[i].revents & POLLIN) || left[i] == 0)
                    continue;
                std::uint8_t buf[16384];
                const ssize_t n = recv(m_peers[i].fd, buf, sizeof buf, 0);
                if (n <= 0)
                    continue;
                m_peers[i].reader.feed(std::span(buf, static_cast<std::size_t>(n)));
                game::codec::Frame f;
                while (left[i] > 0 && m_peers[i].reader.next(f) == game::codec::FrameReader::Status::Frame) {
                    if (latencies && f.idNumber() == timedId)
                        latencies->push_back(std::chrono::duration<double, std::micro>(Clock::now() - m_peers[i].sentAt).count());
                    replies[i] = f.body.value_or(Value());
                    if (--left[i] == 0)
                        --peersLeft;
                }
            }
        }
        return replies;
    }

private:
    server::test::TempDir m_dir;
    std::unique_ptr<server::test::ServerHarness> m_harness;
    std::vector<Peer> m_peers;
};

server::PasswordCost costOf(const benchmark::State& state)
{
    return state.range(0) ? server::PasswordCost::interactive() : server::PasswordCost::minimum();
}

void BM_Heartbeats50Clients(benchmark::State& state)
{
    Load load(server::PasswordCost::minimum());
    for (auto _ : state) {
        load.sendAll(101, std::nullopt);
        benchmark::DoNotOptimize(load.awaitAll(nullptr));
    }
    state.SetItemsProcessed(state.iterations() * kClients);
}
BENCHMARK(BM_Heartbeats50Clients)->UseRealTime();

// Arg 0: cheapest password hashing; 1: the interactive cost the server runs with.
void BM_Logins50Clients(benchmark::State& state)
{
    Load load(costOf(state));
    for (auto _ : state) {
        load.loginAll();
        benchmark::DoNotOptimize(load.awaitAll(nullptr));
    }
    state.SetItemsProcessed(state.iterations() * kClients);
}
BENCHMARK(BM_Logins50Clients)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PlayerRes211Under50Clients(benchmark::State& state)
{
    Load load(server::PasswordCost::minimum());
    load.loginAll();
    load.awaitAll(nullptr);
    std::vector<double> latencies;
    for (auto _ : state) {
        // Every client sends a heartbeat and then 211 at once; the 211 reply is timed from
        // its own send.
        load.sendAll(101, std::nullopt);
        load.sendAll(211, std::nullopt);
        benchmark::DoNotOptimize(load.awaitAll(&latencies, 2, 211));
    }
    std::sort(latencies.begin(), latencies.end());
    state.SetItemsProcessed(state.iterations() * kClients * 2);
    if (!latencies.empty())
        state.counters["median_211_us"] = latencies[latencies.size() / 2];
}
BENCHMARK(BM_PlayerRes211Under50Clients)->UseRealTime();

} // namespace
