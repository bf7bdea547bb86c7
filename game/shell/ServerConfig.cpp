#include "game/shell/ServerConfig.h"

#include <charconv>
#include <cstdlib>

#include "game/shell/Log.h"

namespace game {

ServerConfig serverConfig;

namespace {

bool parsePort(std::string_view text, int& port)
{
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 1 || v > 65535)
        return false;
    port = v;
    return true;
}

bool plainHost(std::string_view host)
{
    if (host.empty() || host.size() > 253)
        return false;
    for (const char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
            || c == '-' || c == ':';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

void ServerConfig::init()
{
    if (const char* setting = std::getenv("LUMBROOK_SERVER"); setting && *setting)
        applySetting(setting);
}

bool ServerConfig::applySetting(std::string_view setting)
{
    std::string_view host = setting;
    int port = data.server_post;
    if (!setting.empty() && setting.front() == '[') {
        const auto close = setting.find(']');
        if (close == std::string_view::npos)
            host = {};
        else {
            host = setting.substr(1, close - 1);
            const auto rest = setting.substr(close + 1);
            if (!rest.empty() && (rest.front() != ':' || !parsePort(rest.substr(1), port)))
                host = {};
        }
    } else if (const auto colon = setting.find(':'); colon != std::string_view::npos
               && setting.find(':', colon + 1) == std::string_view::npos) {
        host = setting.substr(0, colon);
        if (!parsePort(setting.substr(colon + 1), port))
            host = {};
    }
    if (!plainHost(host)) {
        Log::e("server setting %s is not host, host:port or [v6]:port; keeping %s:%d", setting, data.server_ip,
               data.server_post);
        return false;
    }
    data.server_ip = std::string(host);
    data.server_post = port;
    return true;
}

std::string ServerConfig::getHttpLink() const
{
    const bool v6 = data.server_ip.find(':') != std::string::npos;
    const std::string host = v6 ? "[" + data.server_ip + "]" : data.server_ip;
    return "http://" + host + ":" + std::to_string(data.server_post_http) + "/game-lumbrook-restful/";
}

} // namespace game
