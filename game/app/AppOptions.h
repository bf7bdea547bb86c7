#pragma once
// The game's command line and its one setting file. Every option is declared once, in the
// table parseAppOptions builds; `lumbrook --help` prints that table.
//
// Headless, frames run at 1/60 s paced to real time (or, with --run-for, as fast as they compute
// for that much game time), with the log on standard output; --tap taps a widget by name at a
// game time (the topmost shown one; PARENT/NAME: the widget NAME inside any node PARENT;
// NAME@SECONDS+ waits from that time until the widget shows). --bot plays every battle on screen
// whenever its board is idle. --store puts a stand-in payment store behind the native host, for
// tests and demonstrations only: it answers every pay request as said (logged; no money moves).
// Debug: --stage N skips the
// logo and the login, opens the hub offline and pushes the battle of stage N (the current stage
// for the run, not stored) with --moves M moves; --bot plays whenever the board is idle; --swap
// drags a cell onto its neighbour at a game time; --world-boss N does the same for the world-boss
// battle of ActivityCheckpoint row N. The server address comes from the settings file ($XDG_CONFIG_HOME/lumbrook/settings.json,
// else ~/.config/lumbrook/settings.json: {"server": "host:port"}), overridden by --server.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game::run {

struct Tap {
    std::string name;
    double seconds = 0.0;
    /// NAME@SECONDS+: from that time on, waits until the widget shows, then taps it once.
    bool wait = false;
};

struct Swap {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double seconds = 0.0;
};

enum class LogLevel { Error, Warn, Info, Debug };

struct AppOptions {
    bool headless = false;
    std::optional<double> runFor;
    std::vector<Tap> taps;
    std::optional<std::string> server;
    std::optional<std::uint64_t> seed;
    std::optional<std::string> screenshot;
    /// The screenshot's size in pixels.
    int width = 1136;
    int height = 640;
    LogLevel logLevel = LogLevel::Info;
    std::optional<int> stage;
    /// ActivityCheckpoint row of a debug world-boss battle.
    std::optional<int> worldBoss;
    std::optional<int> moves;
    std::optional<std::string> bot;
    std::vector<Swap> swaps;
    /// The stand-in store's answer to pay requests: "1" paid, "2" failed, "3" no account.
    std::optional<std::string> store;
    bool help = false;
    /// One line per malformed argument ("--server: port 99999 is outside 1 to 65535").
    std::vector<std::string> problems;
};

AppOptions parseAppOptions(const std::vector<std::string>& args);
/// The usage line and every option with its help.
std::string usageText();

/// The settings file's path, from the environment; empty when neither variable is set.
std::string settingsPath();
/// The settings file's text: only a regular file under 64 KiB is read; empty (logged, so the
/// defaults are used) for anything else.
std::optional<std::string> readSettingsFile(const std::string& path);
/// The "server" setting of a settings file's text; absent when missing or malformed (logged).
std::optional<std::string> serverSetting(const std::string& fileText);

} // namespace game::run
