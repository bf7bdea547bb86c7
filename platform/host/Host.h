#pragma once
// The desktop host: the game's window, and screenshots made without a display. The host owns
// SDL, the window, its renderer and the sound device; the game owns the scenes, which it starts
// from `start` once the director has a renderer and a frame size.
//
// runWindow: a resizable window (the design resolution policy follows its real frame size),
// the mouse as the single touch, Escape or Backspace as the back key (Backspace deletes instead
// while a text field is attached), text input for the attached field, vsync, and real time
// added up into whole 1/60 s director steps. It returns when the window closes or the director
// is asked to quit.
//
// runScreenshot: SDL's offscreen video driver and the software renderer; runs the frames of
// `runForSeconds` of game time as fast as they go (drawing only the last) and writes that frame
// as a PNG. No sound device is opened.
#include <functional>
#include <optional>
#include <string>

namespace platform::host {

struct WindowOptions {
    std::string title = "Lumbrook";
    /// Window size in points at start.
    int width = 1136;
    int height = 640;
    bool vsync = true;
    /// Runs once, inside a guard, before the first frame.
    std::function<void()> start;
};

struct ScreenshotOptions {
    std::string output;
    /// Game seconds before the shot, in whole frames (at least one frame runs).
    double runForSeconds = 0.0;
    int width = 1136;
    int height = 640;
    std::function<void()> start;
};

/// Process exit codes: 0 on a normal close, 1 when SDL, the window or the PNG fails (logged).
int runWindow(const WindowOptions& options);
int runScreenshot(const ScreenshotOptions& options);

} // namespace platform::host
