#pragma once
// Running the game: headless (frames at 1/60 s as fast as they compute, the log on standard
// output) or in the host's window. Both start the same way: the shared modules, then the login
// scene.
#include "game/app/AppOptions.h"

namespace game::run {

/// Loads the modules, applies the server setting and runs the login scene (on the next frame).
void startGame(const AppOptions& options);

/// Exit code 0 once the game time has run (or the game asked to quit).
int runHeadless(const AppOptions& options);

/// The window, or the offscreen screenshot --screenshot asks for; 1 when this build has no
/// window host.
int runWindowed(const AppOptions& options);

} // namespace game::run
