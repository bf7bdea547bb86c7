/*
 * Turns the deployment setting into the host and port of the game server. init hands the
 * environment's text to applySetting, which has readServerAddress parse it straight into the
 * settings. The port and host helpers answer with a reason, and an empty reason means success, so
 * each caller passes the first failure up. getHttpLink builds its link from the same host but the
 * separate HTTP port.
 */
#include "game/shell/ServerConfig.h"

#include <charconv>
#include <cstdlib>

#include "game/shell/Log.h"

namespace game {

ServerConfig serverConfig;

namespace {

std::string portProblem(std::string_view text, int& port)
{
    int v = 0;
    // from_chars stops at the first character that is no digit, so the end pointer must be
    // compared too: "80a" reads 80 but is still reported as not a number.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty())
        return "the port after ':' is missing";
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && end == text.data() + text.size()
                                                 && (v < 1 || v > 65535)))
        return "port " + std::string(text) + " is outside 1 to 65535";
    if (ec != std::errc() || end != text.data() + text.size())
        return "port '" + std::string(text) + "' is not a number";
    port = v;
    return {};
}

std::string hostProblem(std::string_view host)
{
    if (host.empty())
        return "the host is missing";
    if (host.size() > 253)
        return "the host is longer than 253 characters";
    for (const char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
            || c == '-' || c == ':';
        if (!ok)
            return "host '" + std::string(host) + "' holds a character outside letters, digits, '.', '-' and ':'";
    }
    return {};
}

} // namespace

std::string readServerAddress(std::string_view setting, std::string& host, int& port)
{
    if (setting.empty())
        return "is empty (expected host, host:port or [v6]:port)";
    std::string_view name = setting;
    int p = port;
    if (setting.front() == '[') {
        const auto close = setting.find(']');
        if (close == std::string_view::npos)
            return "'" + std::string(setting) + "' opens '[' without closing it";
        // For "[::1]:9000" the closing bracket is at index 4, so the name is "::1" and the rest
        // ":9000".
        name = setting.substr(1, close - 1);
        const auto rest = setting.substr(close + 1);
        if (!rest.empty() && rest.front() != ':')
            return "'" + std::string(setting) + "' has text after ']' that is not ':port'";
        if (!rest.empty())
            if (auto why = portProblem(rest.substr(1), p); !why.empty())
                return why;
    } else if (const auto colon = setting.find(':'); colon != std::string_view::npos
               && setting.find(':', colon + 1) == std::string_view::npos) {
        // More than one ':' is a bare IPv6 address without a port.
        name = setting.substr(0, colon);
        if (auto why = portProblem(setting.substr(colon + 1), p); !why.empty())
            return why;
    }
    if (auto why = hostProblem(name); !why.empty())
        return why;
    // Written only after both parts passed, so a failure leaves the caller's host and port alone.
    // p began as the caller's port, which therefore survives a text without one.
    host = std::string(name);
    port = p;
    return {};
}

void ServerConfig::init()
{
    if (const char* setting = std::getenv("LUMBROOK_SERVER"); setting && *setting)
        applySetting(setting);
}

bool ServerConfig::applySetting(std::string_view setting)
{
    if (auto why = readServerAddress(setting, data.server_ip, data.server_post); !why.empty()) {
        Log::w("server setting %s: %s; keeping %s:%d", setting, why, data.server_ip, data.server_post);
        return false;
    }
    return true;
}

std::string ServerConfig::getHttpLink() const
{
    // A colon in the host can only mean IPv6, which a URL needs in brackets to keep its colons
    // apart from the port's.
    const bool v6 = data.server_ip.find(':') != std::string::npos;
    const std::string host = v6 ? "[" + data.server_ip + "]" : data.server_ip;
    return "http://" + host + ":" + std::to_string(data.server_post_http) + "/game-lumbrook-restful/";
}

} // namespace game
