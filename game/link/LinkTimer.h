#pragma once
// A repeating or one-shot timer of the link on the platform scheduler, stopped when destroyed.
// The link's timers are ownerless: they go on under a pushed battle scene.
#include <functional>

#include "platform/scene/TimerHandle.h"

namespace platform {
class Scheduler;
}

namespace game {

class LinkTimer {
public:
    LinkTimer() = default;
    ~LinkTimer() { stop(); }
    LinkTimer(const LinkTimer&) = delete;
    LinkTimer& operator=(const LinkTimer&) = delete;

    /// fn every `interval` seconds (0: every frame) until stopped; replaces a running timer.
    void start(float interval, std::function<void()> fn);
    /// fn once, `delay` seconds from now.
    void startOnce(float delay, std::function<void()> fn);
    void stop() { m_handle.cancel(); }
    bool isRunning() const { return m_handle.isActive(); }

    /// The director's scheduler, which every link timer runs on.
    static platform::Scheduler& scheduler();

private:
    platform::TimerHandle m_handle;
};

} // namespace game
