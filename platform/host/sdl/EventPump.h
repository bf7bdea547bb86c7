#pragma once
// Turns SDL events into the director's input: the left mouse button is the single touch (began,
// moved while held, ended; cancelled when the window loses focus mid-press), Escape, Backspace
// and the phone's back key are the back key, Menu the menu key. While a text field is attached,
// typed text and Backspace go to it instead. Everything is queued, never run here: touches and
// keys reach the game at the next frame's input step, text through the main queue.
#include "platform/core/Geometry.h"

union SDL_Event;

namespace platform::host::sdl {

class EventPump {
public:
    /// Frame pixels per window point (above 1 on high-density screens).
    void setPixelRatio(float x, float y)
    {
        m_ratioX = x;
        m_ratioY = y;
    }
    /// False when the event asks the window to close.
    bool handle(const SDL_Event& event);
    bool isTouching() const { return m_touching; }
    /// Set when the window's size changed since the last call.
    bool takeResized();

private:
    Vec2 toWorld(int x, int y) const;

    float m_ratioX = 1.0f;
    float m_ratioY = 1.0f;
    bool m_touching = false;
    bool m_resized = false;
    Vec2 m_last;
};

} // namespace platform::host::sdl
