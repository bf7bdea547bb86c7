/*
 * Implements Socket over one non-blocking descriptor. connect() resolves the host and copies its
 * addresses, startNextAddress() tries them in order, and probeConnect() polls without waiting and
 * moves on to the next address when one fails. Written bytes gather in m_out and flush() passes
 * them to the kernel once the link is up; probes and reads call it too, so a held-back queue
 * drains by itself. m_state decides what each call may do, and breakLink() is where an established
 * link ends on an error.
 */
#include "platform/net/PosixSocketFactory.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform::net {
namespace {

#ifdef MSG_NOSIGNAL
// Sending to a closed peer then returns EPIPE instead of raising SIGPIPE, which by default ends
// the process.
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0; // SO_NOSIGPIPE is set on the socket instead
#endif

std::string errnoText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

int toNative(AddressFamily family)
{
    return family == AddressFamily::IPv6 ? AF_INET6 : AF_INET;
}

// Owns the result list of one lookup. It cannot be copied, since two copies would free the same
// list.
struct AddrInfo {
    addrinfo* list = nullptr;
    int status = 0;
    AddrInfo(std::string_view host, std::uint16_t port, int family)
    {
        // The hint fields not set below must be zero. Asking for one socket type keeps getaddrinfo
        // from listing an address once per type.
        addrinfo hints{};
        hints.ai_family = family;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        // No AI_ADDRCONFIG: it hides ::1 on a machine whose only IPv6 address is loopback.
        const std::string hostText(host);
        const std::string portText = std::to_string(port);
        status = ::getaddrinfo(hostText.c_str(), portText.c_str(), &hints, &list);
        // After a failure the list pointer means nothing. Null keeps the destructor from freeing
        // it and makes loops over the list run zero times.
        if (status != 0)
            list = nullptr;
    }
    ~AddrInfo()
    {
        if (list)
            ::freeaddrinfo(list);
    }
    AddrInfo(const AddrInfo&) = delete;
    AddrInfo& operator=(const AddrInfo&) = delete;
};

class PosixSocket final : public Socket {
public:
    explicit PosixSocket(AddressFamily family) : m_family(family) {}
    ~PosixSocket() override { closeFd(); }

    bool connect(std::string_view host, std::uint16_t port) override
    {
        // Closing first lets a socket be connected again: the old descriptor, queued bytes and
        // peer-closed mark are gone before the new attempt.
        close();
        m_addresses.clear();
        m_error.clear();
        if (host.empty()) {
            return fail("no host given");
        }
        AddrInfo info(host, port, toNative(m_family));
        if (info.status != 0)
            return fail("cannot resolve '" + std::string(host) + "': " + ::gai_strerror(info.status));
        for (const addrinfo* a = info.list; a; a = a->ai_next) {
            // The length check keeps the copy below within sockaddr_storage.
            if (a->ai_family != toNative(m_family) || a->ai_addrlen > sizeof(sockaddr_storage))
                continue;
            Address address;
            // The address is copied because the list is freed when connect() returns, while a
            // later probe may still need the next entry.
            std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
            address.length = a->ai_addrlen;
            m_addresses.push_back(address);
        }
        if (m_addresses.empty())
            return fail("'" + std::string(host) + "' has no " + (m_family == AddressFamily::IPv6 ? "IPv6" : "IPv4") + " address");
        m_next = 0;
        // Tells a socket that could not be made from an address that refused; only the first makes
        // connect() return false.
        m_noSocket = false;
        startNextAddress();
        // An address that refused at once still counts as an attempt: probes answer Failed.
        return !m_noSocket;
    }

    ConnectState probeConnect() override
    {
        switch (m_state) {
        case State::Connecting: {
            // A zero timeout makes poll return at once. A connection attempt that has ended, well
            // or badly, shows up as an event; no event means it is still under way.
            pollfd p{m_fd, POLLOUT, 0};
            if (::poll(&p, 1, 0) <= 0 || p.revents == 0)
                return ConnectState::Pending;
            int error = 0;
            socklen_t length = sizeof error;
            // Being writable does not prove success. SO_ERROR holds the outcome of the attempt, 0
            // when the link is up.
            if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
            if (error != 0) {
                m_error = errnoText(error);
                // The descriptor is closed before the next address overwrites m_fd, or it would
                // leak. m_out is left alone, so bytes written during the handshake go to whichever
                // address answers.
                closeFd();
                // Another address of the host may answer; the next probe tells.
                if (startNextAddress())
                    return ConnectState::Pending;
                m_state = State::Failed;
                return ConnectState::Failed;
            }
            m_state = State::Connected;
            flush();
            // flush() may have broken the link just now, so the state is read again.
            return m_state == State::Connected ? ConnectState::Connected : ConnectState::Failed;
        }
        case State::Connected: {
            pollfd p{m_fd, POLLOUT, 0};
            // poll reports these three events although only POLLOUT was asked for.
            if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
                int error = 0;
                socklen_t length = sizeof error;
                ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length);
                // A hang-up can come without an error code, hence the fallback text.
                breakLink(error ? errnoText(error) : "connection closed");
                return ConnectState::Failed;
            }
            if (!flush())
                return ConnectState::Failed;
            return ConnectState::Connected;
        }
        case State::Idle:
        case State::Failed:
        case State::Closed:
            return ConnectState::Failed;
        }
        return ConnectState::Failed;
    }

    ReadResult readAvailable() override
    {
        ReadResult result;
        if (m_state == State::Connecting || m_state == State::Idle)
            return result;
        if (m_state != State::Connected) {
            // m_peerClosed outlives breakLink(), so reads after the peer's close keep answering
            // PeerClosed rather than Error until close() or a new connect().
            result.status = m_peerClosed ? ReadStatus::PeerClosed : ReadStatus::Error;
            result.error = m_error.empty() ? "not connected" : m_error;
            return result;
        }
        flush();
        std::uint8_t buffer[64 * 1024];
        while (result.bytes.size() < kMaxReadBytes) {
            // The request shrinks near the cap: with 4,190,000 bytes collected, at most 4,304 more
            // are asked for. What is left stays in the kernel for the next call.
            const ssize_t n = ::recv(m_fd, buffer, std::min(sizeof buffer, kMaxReadBytes - result.bytes.size()), 0);
            if (n > 0) {
                result.bytes.insert(result.bytes.end(), buffer, buffer + n);
                continue;
            }
            // The requested length is never 0 inside this loop, so 0 can only mean that the peer
            // closed its side. Bytes collected earlier in this call are returned along with
            // PeerClosed.
            if (n == 0) {
                m_peerClosed = true;
                breakLink("closed by the peer");
                result.status = ReadStatus::PeerClosed;
                result.error = m_error;
                return result;
            }
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            breakLink(errnoText(errno));
            result.status = ReadStatus::Error;
            result.error = m_error;
            return result;
        }
        result.status = result.bytes.empty() ? ReadStatus::NothingYet : ReadStatus::Data;
        return result;
    }

    bool write(std::span<const std::uint8_t> bytes) override
    {
        if (m_state != State::Connected && m_state != State::Connecting) {
            // An earlier reason is kept, as it says more about why the link is down.
            if (m_error.empty())
                m_error = "not connected";
            return false;
        }
        if (getPendingWriteBytes() + bytes.size() > kMaxPendingWriteBytes) {
            breakLink("the peer stopped reading: send buffer full");
            return false;
        }
        m_out.insert(m_out.end(), bytes.begin(), bytes.end());
        // During the handshake the bytes only wait in m_out; the probe that finds the link up
        // sends them.
        return m_state == State::Connecting || flush();
    }

    bool flush() override
    {
        if (m_state == State::Connecting)
            return true;
        if (m_state != State::Connected)
            return false;
        while (m_outStart < m_out.size()) {
            const ssize_t n = ::send(m_fd, m_out.data() + m_outStart, m_out.size() - m_outStart, kSendFlags);
            if (n > 0) {
                m_outStart += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // The kernel's buffer is full. This is no failure: the rest stays queued for a later
            // call.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            breakLink(n < 0 ? errnoText(errno) : "send took nothing");
            return false;
        }
        if (m_outStart == m_out.size()) {
            m_out.clear();
            m_outStart = 0;
        } else if (m_outStart > 64 * 1024 && m_outStart * 2 > m_out.size()) {
            // Moves the unsent bytes to the front only when over 64 KiB and more than half of the
            // buffer are sent. Of 200,000 bytes, nothing moves at 70,000 sent; at 110,000 the last
            // 90,000 do. Each move is thus smaller than what it frees.
            m_out.erase(m_out.begin(), m_out.begin() + static_cast<std::ptrdiff_t>(m_outStart));
            m_outStart = 0;
        }
        return true;
    }

    std::size_t getPendingWriteBytes() const override { return m_out.size() - m_outStart; }

    void close() override
    {
        closeFd();
        m_out.clear();
        m_outStart = 0;
        m_peerClosed = false;
        // A socket never connected stays Idle, so its reads go on answering NothingYet instead of
        // Error.
        if (m_state != State::Idle)
            m_state = State::Closed;
    }

    AddressFamily getFamily() const override { return m_family; }
    std::string getLastError() const override { return m_error; }

private:
    // A descriptor is open only in Connecting and Connected.
    enum class State { Idle, Connecting, Connected, Failed, Closed };
    struct Address {
        sockaddr_storage storage{};
        socklen_t length = 0;
    };

    // For failures with no open descriptor, as it closes none; a live link ends through
    // breakLink(). It returns false so that callers can return its result directly.
    bool fail(std::string error)
    {
        m_error = std::move(error);
        m_state = State::Failed;
        return false;
    }

    // Starts connecting to the next address not yet tried. False when none is left (or no
    // socket could be made), with m_state Failed.
    bool startNextAddress()
    {
        while (m_next < m_addresses.size()) {
            // m_next moves on before the attempt, so a failed address is not tried twice.
            const Address& address = m_addresses[m_next++];
            m_fd = ::socket(toNative(m_family), SOCK_STREAM, IPPROTO_TCP);
            if (m_fd < 0) {
                m_noSocket = true;
                fail("cannot make a socket: " + errnoText(errno));
                return false;
            }
            ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
            ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL, 0) | O_NONBLOCK);
            const int one = 1;
            // Frames are small and answered one by one: send each at once.
            ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
#ifdef SO_NOSIGPIPE
            ::setsockopt(m_fd, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
            int rc;
            do {
                rc = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length);
            } while (rc != 0 && errno == EINTR);
            if (rc == 0) {
                m_state = State::Connected;
                return true;
            }
            // The usual answer of a non-blocking connect; probeConnect() learns the outcome later.
            if (errno == EINPROGRESS) {
                m_state = State::Connecting;
                return true;
            }
            // errno is read before closeFd(), which may change it.
            m_error = errnoText(errno);
            closeFd();
        }
        m_state = State::Failed;
        return false;
    }

    void breakLink(std::string error)
    {
        m_error = std::move(error);
        closeFd();
        m_out.clear();
        m_outStart = 0;
        m_state = State::Failed;
    }

    void closeFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Makes a second call harmless; the old number may by then belong to another descriptor.
        m_fd = -1;
    }

    AddressFamily m_family;
    int m_fd = -1;
    State m_state = State::Idle;
    std::vector<Address> m_addresses;
    std::size_t m_next = 0;
    std::vector<std::uint8_t> m_out;
    // Bytes of m_out before this index are already sent; the pending ones start here.
    std::size_t m_outStart = 0;
    bool m_peerClosed = false;
    bool m_noSocket = false;
    std::string m_error;
};

} // namespace

std::vector<AddressFamily> PosixSocketFactory::resolve(std::string_view host, std::uint16_t port)
{
    std::vector<AddressFamily> families;
    if (host.empty())
        return families;
    AddrInfo info(host, port, AF_UNSPEC);
    bool v4 = false;
    bool v6 = false;
    // A failed lookup leaves the list empty and so returns no family. The flags fold repeats and
    // fix the order: IPv4, IPv6, IPv6 in the list gives IPv6, IPv4.
    for (const addrinfo* a = info.list; a; a = a->ai_next) {
        v4 = v4 || a->ai_family == AF_INET;
        v6 = v6 || a->ai_family == AF_INET6;
    }
    if (v6)
        families.push_back(AddressFamily::IPv6);
    if (v4)
        families.push_back(AddressFamily::IPv4);
    return families;
}

std::unique_ptr<Socket> PosixSocketFactory::create(AddressFamily family)
{
    // No descriptor is opened until connect().
    return std::make_unique<PosixSocket>(family);
}

} // namespace platform::net
