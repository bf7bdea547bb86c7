#include "game/app/AppOptions.h"

#include <cstdlib>

#include "game/shell/Log.h"
#include "game/shell/Value.h"

namespace game::run {

namespace {
std::optional<double> readSeconds(const std::string& text)
{
    const auto n = readNumber(std::string_view(text));
    if (!n || *n < 0.0)
        return std::nullopt;
    return *n;
}
} // namespace

const char* usageText()
{
    return "usage: lumbrook [--headless] [--run-for SECONDS] [--tap NAME@SECONDS]... [--server HOST:PORT]\n"
           "                [--seed N] [--screenshot PATH]\n";
}

AppOptions parseAppOptions(const std::vector<std::string>& args)
{
    AppOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* flag) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                o.error = std::string(flag) + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--run-for") {
            auto v = value("--run-for");
            if (!v)
                return o;
            o.runFor = readSeconds(*v);
            if (!o.runFor) {
                o.error = "--run-for takes seconds, not '" + *v + "'";
                return o;
            }
        } else if (a == "--tap") {
            auto v = value("--tap");
            if (!v)
                return o;
            const auto at = v->rfind('@');
            const auto seconds = at == std::string::npos ? std::nullopt : readSeconds(v->substr(at + 1));
            if (at == 0 || !seconds) {
                o.error = "--tap takes NAME@SECONDS, not '" + *v + "'";
                return o;
            }
            o.taps.push_back({v->substr(0, at), *seconds});
        } else if (a == "--server") {
            auto v = value("--server");
            if (!v)
                return o;
            o.server = *v;
        } else if (a == "--seed") {
            auto v = value("--seed");
            if (!v)
                return o;
            const auto n = readNumber(std::string_view(*v));
            if (!n || *n < 0 || *n != static_cast<double>(static_cast<std::uint64_t>(*n))) {
                o.error = "--seed takes a whole number, not '" + *v + "'";
                return o;
            }
            o.seed = static_cast<std::uint64_t>(*n);
        } else if (a == "--screenshot") {
            auto v = value("--screenshot");
            if (!v)
                return o;
            o.screenshot = *v;
        } else if (a == "--size") {
            // The host's own option; its value is read by the host.
            if (!value("--size"))
                return o;
        } else {
            o.error = "unknown argument '" + a + "'";
            return o;
        }
    }
    return o;
}

std::string settingsPath()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/lumbrook/settings.json";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/lumbrook/settings.json";
    return {};
}

std::optional<std::string> serverSetting(const std::string& fileText)
{
    const Value settings = Value::parse(fileText, nullptr, false);
    if (settings.is_discarded() || !settings.is_object()) {
        Log::e("settings: not a JSON object; the default server is used");
        return std::nullopt;
    }
    auto it = settings.find("server");
    if (it == settings.end())
        return std::nullopt;
    if (!it->is_string()) {
        Log::e("settings: \"server\" must be a text \"host:port\"");
        return std::nullopt;
    }
    return it->get<std::string>();
}

} // namespace game::run
