/*
 * Translates one SDL event at a time into queued touches, keys and text edits. Mouse events pass
 * through a small state machine: m_touching opens on a left press and closes on release or focus
 * loss, so moves and releases outside a press are dropped. Key events first ask whether a text
 * field is attached, since that decides who gets Backspace and Return. A size change is only
 * noted, for the window loop to collect through takeResized.
 */
#include "platform/host/sdl/EventPump.h"

#include "platform/core/MainQueue.h"
#include "platform/scene/Director.h"
#include "platform/ui/TextField.h"

#include <SDL.h>

#include <string>

namespace platform::host::sdl {

Vec2 EventPump::toWorld(int x, int y) const
{
    // Mouse positions come in window points but the director expects frame pixels: at a ratio of
    // 2, x = 100 becomes 200.
    return Director::getInstance().frameToWorld({float(x) * m_ratioX, float(y) * m_ratioY});
}

bool EventPump::takeResized()
{
    // Reading clears the flag, so several size changes between two calls count as one.
    const bool was = m_resized;
    m_resized = false;
    return was;
}

bool EventPump::handle(const SDL_Event& event)
{
    Director& director = Director::getInstance();
    switch (event.type) {
    case SDL_QUIT:
        return false;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            m_resized = true;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && m_touching) {
            // Closing the touch here makes the later button release a no-op, so no Ended follows
            // the Cancelled. The event has no position, hence m_last.
            m_touching = false;
            director.queueTouch(TouchPhase::Cancelled, m_last);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && !m_touching) {
            m_touching = true;
            m_last = toWorld(event.button.x, event.button.y);
            director.queueTouch(TouchPhase::Began, m_last);
        }
        break;
    case SDL_MOUSEMOTION:
        if (m_touching) {
            m_last = toWorld(event.motion.x, event.motion.y);
            director.queueTouch(TouchPhase::Moved, m_last);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && m_touching) {
            m_touching = false;
            m_last = toWorld(event.button.x, event.button.y);
            director.queueTouch(TouchPhase::Ended, m_last);
        }
        break;
    case SDL_KEYDOWN: {
        const SDL_Keycode key = event.key.keysym.sym;
        const bool typing = ui::TextField::getAttached() != nullptr;
        // Repeats are not filtered here, so a held Backspace goes on deleting; the back and menu
        // keys below react to the first press only.
        if (key == SDLK_BACKSPACE && typing) {
            // The field is looked up again at the drain: it may be gone by then.
            MainQueue::instance().post([] {
                if (auto* field = ui::TextField::getAttached())
                    field->deleteBackward();
            }, "text input: delete");
        } else if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && typing) {
            MainQueue::instance().post([] {
                if (auto* field = ui::TextField::getAttached())
                    field->detachWithIME();
            }, "text input: done");
        } else if (event.key.repeat == 0 && (key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK)) {
            director.queueKey(KeyCode::Back);
        } else if (event.key.repeat == 0 && key == SDLK_MENU) {
            director.queueKey(KeyCode::Menu);
        }
        break;
    }
    case SDL_TEXTINPUT:
        if (ui::TextField::getAttached() != nullptr) {
            // The text is copied because the closure runs after this event is gone.
            MainQueue::instance().post([text = std::string(event.text.text)] {
                if (auto* field = ui::TextField::getAttached())
                    field->insertText(text);
            }, "text input");
        }
        break;
    default:
        break;
    }
    return true;
}

} // namespace platform::host::sdl
