#pragma once
// Running the game: headless (frames at 1/60 s as fast as they compute, the log on standard
// output) or in the host's window. Both start the same way: the shared modules, then the login
// scene.
#include "game/app/AppOptions.h"

namespace game::run {

/// Loads the modules, applies the server setting and runs the login scene (on the next frame).
void startGame(const AppOptions& options);

/// One log format and stream for every mode: each line "[HH:MM:SS][LEVEL] message" on standard
/// output, the platform's lines as well as the game's, below `level` left out.
void useRunLog(LogLevel level);
/// The last line of a run: the scene it reached, the player and the stage.
void logClosingLine();

/// Exit code 0 once the game time has run (or the game asked to quit).
int runHeadless(const AppOptions& options);

/// The window, or the offscreen screenshot --screenshot asks for; 1 when this build has no
/// window host.
int runWindowed(const AppOptions& options);

} // namespace game::run
