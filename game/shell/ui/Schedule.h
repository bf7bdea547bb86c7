#pragma once
// Delayed calls and repeating updates on the director's scheduler, for every subsystem. Both are
// ownerless timers: they go on under a pushed scene and across scene changes, and stop only when
// cancelled, when they end, or (updates) when their object goes. Everything first runs on a later
// frame, never inside the call that starts it, and every callback runs inside the timer guard.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/scene/TimerHandle.h"

namespace game {

/// A delayed call as delayTrigger returns it. Unlike a TimerHandle it does not cancel when
/// dropped: most callers fire and forget. Cancelling after the call ran is a no-op.
class DelayEntry {
public:
    DelayEntry() = default;
    void cancel();
    /// True while the call may still run.
    bool isPending() const;
    explicit operator bool() const { return isPending(); }

private:
    friend DelayEntry delayTrigger(std::optional<double>, std::function<void()>);
    struct State;
    explicit DelayEntry(std::weak_ptr<State> state) : m_state(std::move(state)) {}
    std::weak_ptr<State> m_state;
};

/// fn once, `delay` seconds from now (0: the next frame). An absent delay or function does
/// nothing and gives an empty entry.
DelayEntry delayTrigger(std::optional<double> delay, std::function<void()> fn);

/// An object startUpdate can drive: its update(dt) is called on each interval. The schedule is
/// kept in UpdateEvent and ends with the object, so a forgotten closeUpdate leaks nothing.
class Updatable {
public:
    Updatable() = default;
    virtual ~Updatable();
    Updatable(const Updatable&) = delete;
    Updatable& operator=(const Updatable&) = delete;

    /// Seconds since the previous call.
    virtual void update(float dt) = 0;

    /// The running schedule; empty when none.
    platform::TimerHandle UpdateEvent;
};

/// Calls obj->update(dt) every `interval` seconds (0: every frame) until closeUpdate. Starting an
/// object that already runs replaces its schedule, so one closeUpdate always stops it. Null: no-op.
void startUpdate(Updatable* obj, double interval = 0.0);
/// Stops the object's schedule; logs "关闭计时器失败" when it has none. Null: no-op.
void closeUpdate(Updatable* obj);
/// The objects whose update runs now, in the order they were started (qz.AllUpdateObj).
/// Stopped and destroyed objects leave it.
const std::vector<Updatable*>& AllUpdateObj();

} // namespace game
