#include "server/Options.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/core/CommandLine.h"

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

namespace {

/// Declares every option of the server into `line`, reading into `o`.
void declare(platform::CommandLine& line, Options& o)
{
    using platform::CommandLine;
    line.option("--listen", "ADDR:PORT", "127.0.0.1:8100 (default), [::1]:8100; port 0 picks a free port",
                [&o](const std::string& v) -> std::string {
                    std::string why;
                    auto a = parseListenAddress(v, &why);
                    if (!a)
                        return "'" + v + "': " + why;
                    o.listen = *a;
                    return {};
                });
    line.option("--db", "PATH", "SQLite file (default under the user data directory)", CommandLine::text(o.dbPath));
    line.option("--res", "DIR", "folder holding config/ with the design tables", CommandLine::text(o.resDir));
    line.option("--log-level", "LEVEL", "error, warn, info (default) or debug", [&o](const std::string& v) {
        std::optional<int> level;
        auto why = CommandLine::choice(level, {"error", "warn", "info", "debug"})(v);
        if (level)
            o.logLevel = *parseLogLevel(v);
        return why;
    });
    line.option("--guide-start", "N", "tutorial progress of new players; -1 starts them past the tutorial",
                [&o](const std::string& v) -> std::string {
                    const auto n = platform::readWhole(v);
                    if (!n || *n < -1)
                        return "'" + v + "' is not a tutorial step number or -1";
                    o.guideStart = *n;
                    return {};
                });
    line.flag("--allow-remote", "permit a --listen address beyond loopback", o.allowRemote);
    line.flag("--help", "print this text and exit", o.help);
}

platform::CommandLine makeLine(Options& o)
{
    platform::CommandLine line("lumbrook-server", "The stand-in game server.\n"
                                                  "Options take their value as --name VALUE or --name=VALUE.");
    declare(line, o);
    return line;
}

} // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error)
{
    Options o;
    auto line = makeLine(o);
    std::vector<std::string> named = args;
    for (auto& a : named)
        if (a == "-h")
            a = "--help";
    auto problems = line.parse(named);
    if (line.given("--listen") && !o.listen.isLoopback() && !o.allowRemote)
        problems.push_back("--listen: " + o.listen.text()
                           + " is not a loopback address; add --allow-remote to serve it");
    if (problems.empty())
        return o;
    std::string all;
    for (const auto& p : problems)
        all += (all.empty() ? "" : "\n") + p;
    return failWith<Options>(error, std::move(all));
}

std::string usageText()
{
    Options o;
    return makeLine(o).usage();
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
