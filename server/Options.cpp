#include "server/Options.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace server {
namespace {

template <typename T>
std::optional<T> failWith(std::string* error, std::string reason)
{
    if (error)
        *error = std::move(reason);
    return std::nullopt;
}

} // namespace

bool ListenAddress::isLoopback() const
{
    if (ipv6) {
        in6_addr a{};
        return inet_pton(AF_INET6, host.c_str(), &a) == 1 && IN6_IS_ADDR_LOOPBACK(&a);
    }
    in_addr a{};
    return inet_pton(AF_INET, host.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

std::string ListenAddress::text() const
{
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<ListenAddress> parseListenAddress(std::string_view text, std::string* error)
{
    ListenAddress out;
    std::string_view host;
    std::string_view port;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return failWith<ListenAddress>(error, "expected [address]:port");
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
        out.ipv6 = true;
    } else {
        const auto colon = text.rfind(':');
        if (colon == std::string_view::npos)
            return failWith<ListenAddress>(error, "expected address:port");
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (host.find(':') != std::string_view::npos)
            return failWith<ListenAddress>(error, "an IPv6 address goes in brackets: [::1]:8100");
    }
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value > 65535)
        return failWith<ListenAddress>(error, "bad port \"" + std::string(port) + "\"");
    out.port = static_cast<std::uint16_t>(value);
    out.host = host == "localhost" ? (out.ipv6 ? "::1" : "127.0.0.1") : std::string(host);

    // Only literal addresses: a name would make where we bind depend on the resolver.
    unsigned char probe[sizeof(in6_addr)];
    if (inet_pton(out.ipv6 ? AF_INET6 : AF_INET, out.host.c_str(), probe) != 1)
        return failWith<ListenAddress>(error, "not a literal address: \"" + std::string(host) + "\"");
    return out;
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error)
{
    Options o;
    bool listenGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--allow-remote") {
            o.allowRemote = true;
        } else if (flag == "--listen" || flag == "--db" || flag == "--log-level" || flag == "--res"
                   || flag == "--guide-start") {
            if (!value(v))
                return failWith<Options>(error, flag + " needs a value");
            if (flag == "--listen") {
                std::string why;
                auto a = parseListenAddress(v, &why);
                if (!a)
                    return failWith<Options>(error, "--listen " + v + ": " + why);
                o.listen = *a;
                listenGiven = true;
            } else if (flag == "--db") {
                o.dbPath = v;
            } else if (flag == "--res") {
                o.resDir = v;
            } else if (flag == "--guide-start") {
                std::int64_t n = 0;
                const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
                if (v.empty() || ec != std::errc() || end != v.data() + v.size() || n < -1)
                    return failWith<Options>(error, "--guide-start takes a tutorial step number or -1");
                o.guideStart = n;
            } else {
                auto l = parseLogLevel(v);
                if (!l)
                    return failWith<Options>(error, "--log-level must be error, warn, info or debug");
                o.logLevel = *l;
            }
        } else {
            return failWith<Options>(error, "unknown option " + flag);
        }
    }
    if (listenGiven && !o.listen.isLoopback() && !o.allowRemote)
        return failWith<Options>(error, o.listen.text() + " is not a loopback address; add --allow-remote to serve it");
    return o;
}

const char* usageText()
{
    return "usage: lumbrook-server [--listen ADDR:PORT] [--db PATH] [--res DIR] [--log-level LEVEL] [--guide-start N]\n"
           "                      [--allow-remote]\n"
           "  --listen     127.0.0.1:8100 (default), [::1]:8100; port 0 picks a free port\n"
           "  --db         SQLite file (default under the user data directory)\n"
           "  --res        folder holding config/ with the design tables\n"
           "  --log-level  error, warn, info (default) or debug\n"
           "  --guide-start  tutorial progress of new players; -1 starts them past the tutorial\n"
           "  --allow-remote  permit a --listen address beyond loopback\n";
}

std::string defaultDbPath()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/lumbrook/server.db";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/lumbrook/server.db";
    return "lumbrook-server.db";
}

} // namespace server
