/*
 * Turns the program's arguments into either a screenshot request or a plain window start, then
 * runs the matching host function. parseCommandLine stops at the first error and reports it as
 * text; run tests that text before it looks at the screenshot options, whose presence alone picks
 * the mode.
 */
#include "platform/host/Host.h"

#include "platform/core/Log.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace platform::host {
namespace {

bool parseSeconds(std::string_view text, double& out)
{
    const char* end = text.data() + text.size();
    // The whole text must be used up, so "1.5s" fails. from_chars also accepts "inf" and "nan",
    // which the later tests turn away.
    const auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out) && out >= 0.0 && out <= 24.0 * 3600.0;
}

bool parseSize(std::string_view text, int& w, int& h)
{
    const auto x = text.find('x');
    if (x == std::string_view::npos)
        return false;
    const auto one = [](std::string_view part, int& v) {
        const auto r = std::from_chars(part.data(), part.data() + part.size(), v);
        return r.ec == std::errc() && r.ptr == part.data() + part.size() && v >= 16 && v <= 8192;
    };
    // "1136x640" splits into "1136" and "640". In "800x600x2" the second part is "600x2", which is
    // not used up and fails.
    return one(text.substr(0, x), w) && one(text.substr(x + 1), h);
}

} // namespace

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    CommandLine out;
    ScreenshotOptions shot;
    bool wantShot = false;
    // Separate flags are needed because the options hold defaults, which cannot show whether an
    // argument was given.
    bool haveRunFor = false;
    bool haveSize = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--screenshot") {
            if (!hasValue || std::string_view(argv[i + 1]).empty()) {
                out.error = "--screenshot needs a PNG path";
                return out;
            }
            shot.output = argv[++i];
            wantShot = true;
        } else if (arg == "--run-for") {
            if (!hasValue || !parseSeconds(argv[i + 1], shot.runForSeconds)) {
                out.error = "--run-for needs a number of seconds (0 to 86400)";
                return out;
            }
            ++i;
            haveRunFor = true;
        } else if (arg == "--size") {
            if (!hasValue || !parseSize(argv[i + 1], shot.width, shot.height)) {
                out.error = "--size needs WIDTHxHEIGHT in pixels (16 to 8192 each)";
                return out;
            }
            ++i;
            haveSize = true;
        }
    }
    // Tested after the loop, so the options may come in any order.
    if (!wantShot && (haveRunFor || haveSize)) {
        out.error = "--run-for and --size go with --screenshot PATH";
        return out;
    }
    if (wantShot)
        out.screenshot = std::move(shot);
    return out;
}

int run(int argc, const char* const* argv, std::function<void()> start)
{
    CommandLine line = parseCommandLine(argc, argv);
    if (!line.error.empty()) {
        logError("command line: " + line.error);
        // Differs from the host's own failure code 1, and nothing of SDL has started yet.
        return 2;
    }
    if (line.screenshot) {
        line.screenshot->start = std::move(start);
        return runScreenshot(*line.screenshot);
    }
    WindowOptions window;
    window.start = std::move(start);
    return runWindow(window);
}

} // namespace platform::host
