/*
 * Turns the command line into an AppOptions and finds the server address in a JSON settings file.
 * Each option's reader writes its value by reference into one AppOptions while the line is parsed;
 * rules that join several options are checked after that, and what is refused ends up as text in
 * the options' problems. The settings functions work apart from the parsing and form a chain: a
 * path, then the file's text, then the server text in it, where each step can come back empty.
 */
#include "game/app/AppOptions.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "game/shell/Log.h"
#include "game/shell/ServerConfig.h"
#include "game/shell/Value.h"
#include "platform/core/CommandLine.h"
#include "platform/files/Files.h"

namespace game::run {

namespace {

// Whether a text ends in ".png", in any case.
bool isPngName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // A bare extension has no name in front of it and is refused: "shots/.png" leaves the base
    // ".png", four characters, while "shots/a.png" leaves five and goes on.
    if (base.size() <= 4)
        return false;
    std::string ext = base.substr(base.size() - 4);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes beyond ASCII have where char is signed.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}

/// "X1,Y1,X2,Y2@SECONDS", cells from 1; a reason when it is not that.
std::string readSwap(const std::string& v, std::vector<Swap>& out)
{
    const auto at = v.rfind('@');
    const auto seconds = at == std::string::npos ? std::nullopt : platform::readDecimal(v.substr(at + 1));
    if (!seconds || *seconds < 0.0)
        return "'" + v + "' is not X1,Y1,X2,Y2@SECONDS";
    int cells[4] = {};
    std::size_t from = 0;
    for (int k = 0; k < 4; ++k) {
        const auto end = k < 3 ? v.find(',', from) : at;
        // A comma found after the '@' counts as missing, so the length below cannot wrap around
        // and the seconds are never read as a cell.
        const auto n = end == std::string::npos || end > at ? std::nullopt : platform::readWhole(v.substr(from, end - from));
        if (!n || *n < 1 || *n > 99)
            return "'" + v + "' is not X1,Y1,X2,Y2@SECONDS with cells from 1";
        cells[k] = static_cast<int>(*n);
        from = end + 1;
    }
    // Reached only when all four numbers are in range, so a refused text adds nothing to out.
    out.push_back({cells[0], cells[1], cells[2], cells[3], *seconds});
    return {};
}

/// Declares every option of the game into `line`, reading into `o`.
void declare(platform::CommandLine& line, AppOptions& o)
{
    using platform::CommandLine;
    // The readers below keep references to o and return the reason for a refusal, or an empty text
    // when the value is taken.
    line.flag("--headless", "run without a window, frames paced to real time, the log on standard output",
              o.headless);
    line.option("--run-for", "SECONDS",
                "with --headless or --screenshot: run this much game time as fast as frames compute, then stop",
                CommandLine::seconds(o.runFor));
    line.option(
        "--tap", "[PARENT/]NAME@SECONDS[+]",
        "tap the topmost shown widget NAME (inside any node PARENT) at a game time; with +, as soon as it shows from then on (repeatable)",
        [&o](const std::string& v) -> std::string {
            // The last '@' splits the text, so a widget name may itself hold one.
            const auto at = v.rfind('@');
            // The '+' counts only with something after the '@'. In "ok@3+" the '@' is at 2 and the
            // size is 5, so wait is set and one character, "3", is read as the seconds.
            const bool wait = at != std::string::npos && v.size() > at + 1 && v.back() == '+';
            const auto seconds = at == std::string::npos
                ? std::nullopt
                : platform::readDecimal(v.substr(at + 1, v.size() - at - 1 - (wait ? 1 : 0)));
            if (at == std::string::npos || !seconds)
                return "'" + v + "' is not NAME@SECONDS";
            if (at == 0)
                return "'" + v + "' names no widget before '@'";
            if (*seconds < 0.0)
                return "'" + v + "' taps at a negative time";
            o.taps.push_back({v.substr(0, at), *seconds, wait});
            return {};
        },
        true);
    line.option("--server", "HOST:PORT", "the game server (default: the settings file, LUMBROOK_SERVER, 127.0.0.1:8100)",
                [&o](const std::string& v) {
                    std::string host;
                    int port = 8100;
                    // The address is taken apart only to check it; host and port are dropped and
                    // the text is stored as it was given.
                    auto why = readServerAddress(v, host, port);
                    if (why.empty())
                        o.server = v;
                    return why;
                });
    line.option("--seed", "N", "the root seed of the run's random streams (default: the launch time)",
                [&o](const std::string& v) {
                    std::optional<std::int64_t> n;
                    // whole() makes a reader bound to n, which is called at once on v. The lower
                    // bound of 0 keeps the cast to unsigned from changing the value.
                    auto why = CommandLine::whole(n, 0, INT64_MAX)(v);
                    if (n)
                        o.seed = static_cast<std::uint64_t>(*n);
                    return why;
                });
    line.option("--screenshot", "PATH.png", "run offscreen (no display needed) and write the last frame as a PNG",
                [&o](const std::string& v) -> std::string {
                    if (v.empty())
                        return "is empty";
                    if (!isPngName(v))
                        return "'" + v + "' does not end in .png";
                    o.screenshot = v;
                    return {};
                });
    line.option("--size", "WIDTHxHEIGHT", "with --screenshot: the frame in pixels, 16 to 8192 each (default 1136x640)",
                [&o](const std::string& v) -> std::string {
                    const auto x = v.find('x');
                    const auto w = x == std::string::npos ? std::nullopt : platform::readWhole(v.substr(0, x));
                    const auto h = x == std::string::npos ? std::nullopt : platform::readWhole(v.substr(x + 1));
                    if (!w || !h)
                        return "'" + v + "' is not WIDTHxHEIGHT";
                    // The range is checked before the casts, so both sides are known to fit an
                    // int.
                    if (*w < 16 || *w > 8192 || *h < 16 || *h > 8192)
                        return "'" + v + "' is outside 16 to 8192 pixels a side";
                    o.width = static_cast<int>(*w);
                    o.height = static_cast<int>(*h);
                    return {};
                });
    line.option("--log-level", "LEVEL", "error, warn, info (default) or debug", [&o](const std::string& v) {
        std::optional<int> level;
        auto why = CommandLine::choice(level, {"error", "warn", "info", "debug"})(v);
        // The word's place in the list becomes the LogLevel, so the list and that enum must keep
        // the same order.
        if (level)
            o.logLevel = static_cast<LogLevel>(*level);
        return why;
    });
    line.option("--stage", "N", "debug: no logo or login, the hub offline, then the battle of stage N",
                [&o](const std::string& v) {
                    std::optional<std::int64_t> n;
                    auto why = CommandLine::whole(n, 1, 100000)(v);
                    if (n)
                        o.stage = static_cast<int>(*n);
                    return why;
                });
    line.option("--world-boss", "N", "debug: as --stage, the world-boss battle of ActivityCheckpoint row N",
                [&o](const std::string& v) {
                    std::optional<std::int64_t> n;
                    auto why = CommandLine::whole(n, 1, 100000)(v);
                    if (n)
                        o.worldBoss = static_cast<int>(*n);
                    return why;
                });
    line.option("--moves", "M", "with --stage: the moves the stage starts with", [&o](const std::string& v) {
        std::optional<std::int64_t> n;
        auto why = CommandLine::whole(n, 0, 100000)(v);
        if (n)
            o.moves = static_cast<int>(*n);
        return why;
    });
    line.option("--bot", "MODE", "hint, best, random or avoid (fewest target elements) plays every battle whenever its board is idle",
                [&o](const std::string& v) {
                    std::optional<int> mode;
                    auto why = CommandLine::choice(mode, {"hint", "best", "random", "avoid"})(v);
                    // The place in the list only shows that the word is known; the word itself is
                    // stored.
                    if (mode)
                        o.bot = v;
                    return why;
                });
    line.option("--swap", "X1,Y1,X2,Y2@SECONDS", "with --stage: drag cell X1,Y1 onto its neighbour X2,Y2 at a game time (repeatable)",
                [&o](const std::string& v) { return readSwap(v, o.swaps); }, true);
    line.option("--store", "ANSWER",
                "a stand-in payment store (tests and demonstrations only; no money): paid, failed or no-account",
                [&o](const std::string& v) {
                    std::optional<int> answer;
                    auto why = CommandLine::choice(answer, {"paid", "failed", "no-account"})(v);
                    // Stored as the answer's place counted from 1, as text: "paid" gives "1",
                    // "failed" "2" and "no-account" "3". Reordering the list changes what is
                    // stored.
                    if (answer)
                        o.store = std::to_string(*answer + 1);
                    return why;
                });
    line.flag("--help", "print this text and exit", o.help);
}

// Builds the command line over o. The returned line still refers to o through its readers, so the
// caller must keep o alive, and in the same place, for as long as it uses the line.
platform::CommandLine makeLine(AppOptions& o)
{
    platform::CommandLine line("lumbrook",
                               "The game in a window; --headless or --screenshot run it without a display.\n"
                               "Options take their value as --name VALUE or --name=VALUE.");
    declare(line, o);
    return line;
}

} // namespace

std::string usageText()
{
    // A throwaway target: the options need something to refer to, though nothing is parsed here.
    AppOptions o;
    return makeLine(o).usage();
}

AppOptions parseAppOptions(const std::vector<std::string>& args)
{
    AppOptions o;
    auto line = makeLine(o);
    std::vector<std::string> named = args;
    for (auto& a : named)
        if (a == "-h")
            a = "--help";
    // This assignment replaces the whole list, so it must come before the checks below, which add
    // to it and need the parsed values.
    o.problems = line.parse(named);
    if (line.given("--run-for") && !o.headless && !o.screenshot)
        o.problems.push_back("--run-for: goes with --headless or --screenshot");
    // Asks whether the option was given, not what the size is, so that naming the default size
    // without --screenshot is reported too.
    if (line.given("--size") && !o.screenshot)
        o.problems.push_back("--size: goes with --screenshot");
    // Either battle option is enough: "--world-boss 3 --swap 1,1,1,2@5" passes, while the same
    // swap alone is reported.
    if (!o.stage && !o.worldBoss && (o.moves || !o.swaps.empty()))
        o.problems.push_back("--moves and --swap: go with --stage N or --world-boss N");
    if (o.stage && o.worldBoss)
        o.problems.push_back("--world-boss: goes without --stage");
    if (o.headless && o.screenshot)
        o.problems.push_back("--screenshot: goes without --headless (it draws offscreen by itself)");
    return o;
}

// Gives the settings file's path: under XDG_CONFIG_HOME, else under .config in HOME. A variable
// set to an empty text counts as unset, which keeps the path from starting at the root; with
// neither set the result is empty.
std::string settingsPath()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/lumbrook/settings.json";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/lumbrook/settings.json";
    return {};
}

std::optional<std::string> readSettingsFile(const std::string& path)
{
    auto text = platform::Files::readUserFile(path);
    if (!text)
        Log::e("settings: %s not read; the default server is used", path);
    return text;
}

std::optional<std::string> serverSetting(const std::string& fileText)
{
    // With exceptions off, malformed JSON comes back as a discarded value instead of throwing, and
    // the test below turns it into a warning.
    const Value settings = Value::parse(fileText, nullptr, false);
    if (settings.is_discarded() || !settings.is_object()) {
        Log::w("settings: not a JSON object; the default server is used");
        return std::nullopt;
    }
    auto it = settings.find("server");
    // A missing key is a normal case and passes without a warning; a value of another type, such
    // as {"server": 8100}, is logged.
    if (it == settings.end())
        return std::nullopt;
    if (!it->is_string()) {
        Log::w("settings: \"server\" must be a text \"host:port\"");
        return std::nullopt;
    }
    // The text is returned as it stands; its host and port are not checked here.
    return it->get<std::string>();
}

} // namespace game::run
