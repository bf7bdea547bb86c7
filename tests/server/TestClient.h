#pragma once
// A tiny blocking client for the server tests: speaks frames through the codec, numbers its
// requests like the game (1..999), and waits at most a few seconds for any reply.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

#include "codec/Frame.h"

namespace server::test {

using game::codec::Bytes;
using game::codec::Value;

class TestClient {
public:
    explicit TestClient(std::uint16_t port, bool ipv6 = false)
    {
        m_fd = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
        int rc = -1;
        if (ipv6) {
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_port = htons(port);
            inet_pton(AF_INET6, "::1", &a.sin6_addr);
            rc = connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        } else {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
            rc = connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
        if (rc != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~TestClient()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    [[nodiscard]] bool connected() const { return m_fd >= 0; }

    void sendRaw(const Bytes& bytes) { [[maybe_unused]] auto n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    /// Sends with the next sequence number; returns that number.
    int send(int id, const std::optional<Value>& body = std::nullopt)
    {
        m_seq = m_seq % 999 + 1;
        sendWith(id, m_seq, body);
        return m_seq;
    }
    void sendWith(int id, int seq, const std::optional<Value>& body)
    {
        sendRaw(body ? *game::codec::encodeFrame(id, seq, *body) : *game::codec::encodeFrame(id, seq));
    }

    /// The next frame from the server; nothing on a time-out, a close or a broken frame.
    std::optional<game::codec::Frame> receive(int timeoutMs = 5000)
    {
        for (;;) {
            game::codec::Frame f;
            const auto s = m_reader.next(f);
            if (s == game::codec::FrameReader::Status::Frame)
                return f;
            if (s == game::codec::FrameReader::Status::Error)
                return std::nullopt;
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0)
                return std::nullopt;
            std::uint8_t buf[65536];
            const ssize_t n = recv(m_fd, buf, sizeof buf, 0);
            if (n <= 0) {
                m_closed = true;
                return std::nullopt;
            }
            m_reader.feed(std::span(buf, static_cast<std::size_t>(n)));
        }
    }

    /// Sends and waits for the reply body; null when none came.
    Value request(int id, const std::optional<Value>& body = std::nullopt)
    {
        send(id, body);
        auto f = receive();
        if (!f || f->idNumber() != id || !f->body)
            return nullptr;
        return *f->body;
    }

    /// True once the server has closed this connection (waits for it up to timeoutMs).
    bool closedByServer(int timeoutMs = 5000)
    {
        while (!m_closed && receive(timeoutMs)) {
        }
        return m_closed;
    }

    /// Registers a guest and logs in with the issued text; returns the text.
    std::string registerAndLogin()
    {
        const Value reg = request(121);
        if (!reg.is_object() || reg.value("retStatus", 0) != 1 || !reg.contains("retResult"))
            return {};
        const std::string text = reg["retResult"].get<std::string>();
        const Value login = request(120, Value{{"piAccount", text}, {"piPassword", text}});
        return login.value("retStatus", 0) == 1 ? text : std::string();
    }

private:
    int m_fd = -1;
    int m_seq = 0;
    bool m_closed = false;
    game::codec::FrameReader m_reader;
};

} // namespace server::test
