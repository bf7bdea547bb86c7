#pragma once
// The wall around every dispatch (frame step, action, timer, touch, key, socket, native answer):
// an error escaping a callback is logged with what was being dispatched, reported to the
// installed crash hook, and play goes on. Nothing thrown by game code crosses the frame loop.
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

/// Receives (what was dispatched, the error text) after it is logged.
using CrashHook = std::function<void(std::string_view what, std::string_view error)>;

/// Installs the hook (the crash reporter); empty removes it. Returns the previous one.
CrashHook setCrashHook(CrashHook hook);

/// Logs "error in <what>: <error>" and calls the crash hook. Never throws.
void reportEscape(std::string_view what, std::string_view error) noexcept;

/// Runs fn; returns false when something escaped it (already logged and reported).
template <class Fn>
bool guard(std::string_view what, Fn&& fn) noexcept
{
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (const std::exception& e) {
        reportEscape(what, e.what());
    } catch (...) {
        reportEscape(what, "unknown exception");
    }
    return false;
}

/// As guard(), but the description is built only on failure (hot paths: actions, timers).
template <class Describe, class Fn>
bool guardLazy(Describe&& describe, Fn&& fn) noexcept
{
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (const std::exception& e) {
        std::string what;
        try { what = describe(); } catch (...) { what = "callback"; }
        reportEscape(what, e.what());
    } catch (...) {
        std::string what;
        try { what = describe(); } catch (...) { what = "callback"; }
        reportEscape(what, "unknown exception");
    }
    return false;
}

} // namespace platform
