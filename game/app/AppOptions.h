#pragma once
// The game's command line and its one setting file.
//
//   lumbrook [--headless] [--run-for SECONDS] [--tap NAME@SECONDS]... [--server HOST:PORT]
//            [--seed N] [--screenshot PATH]
//
// Headless, frames run at 1/60 s as fast as they compute, for --run-for seconds of game time (or
// until the game quits), with the log on standard output; --tap taps a widget by name at a game
// time. The server address comes from the settings file ($XDG_CONFIG_HOME/lumbrook/settings.json, else
// ~/.config/lumbrook/settings.json: {"server": "host:port"}), overridden by --server.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game::run {

struct Tap {
    std::string name;
    double seconds = 0.0;
};

struct AppOptions {
    bool headless = false;
    std::optional<double> runFor;
    std::vector<Tap> taps;
    std::optional<std::string> server;
    std::optional<std::uint64_t> seed;
    std::optional<std::string> screenshot;
    bool help = false;
    /// Not empty when the arguments are malformed.
    std::string error;
};

AppOptions parseAppOptions(const std::vector<std::string>& args);
const char* usageText();

/// The settings file's path, from the environment; empty when neither variable is set.
std::string settingsPath();
/// The "server" setting of a settings file's text; absent when missing or malformed (logged).
std::optional<std::string> serverSetting(const std::string& fileText);

} // namespace game::run
