/*
 * Runs the game with a window host, either as a screenshot run or as a normal window, setting up
 * the log before and writing its closing line after.
 */
#include "game/app/Run.h"

#include "platform/host/Host.h"

namespace game::run {

int runWindowed(const AppOptions& options)
{
    useRunLog(options.logLevel);
    // The callback holds its own copy of the options, and both hosts receive this same start.
    auto start = [options] { startGame(options); };
    if (options.screenshot) {
        platform::host::ScreenshotOptions shot;
        shot.output = *options.screenshot;
        shot.runForSeconds = options.runFor.value_or(0.0);
        shot.width = options.width;
        shot.height = options.height;
        shot.start = start;
        const int status = platform::host::runScreenshot(shot);
        logClosingLine();
        return status;
    }
    platform::host::WindowOptions window;
    window.start = start;
    const int status = platform::host::runWindow(window);
    logClosingLine();
    return status;
}

} // namespace game::run
