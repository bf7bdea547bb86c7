#include "game/app/Run.h"

#include "platform/host/Host.h"

namespace game::app {

int runWindowed(const AppOptions& options)
{
    if (options.screenshot) {
        platform::host::ScreenshotOptions shot;
        shot.output = *options.screenshot;
        shot.runForSeconds = options.runFor.value_or(5.0);
        shot.start = [options] { startGame(options); };
        return platform::host::runScreenshot(shot);
    }
    platform::host::WindowOptions window;
    window.start = [options] { startGame(options); };
    return platform::host::runWindow(window);
}

} // namespace game::app
