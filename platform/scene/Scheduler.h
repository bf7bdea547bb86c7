#pragma once
// Timers: per-frame and interval callbacks with dt, and one-shot delays. Time counts in whole
// ticks of 1/60 s; a duration is rounded to the nearest tick (0.15 s is 9 ticks) and is at
// least one tick, so a delay of 0 fires on the next frame and nothing fires inside the call
// that schedules it.
//
// Owners: a timer belongs to a node (it stops when the node is cleaned up or destroyed, and is
// paused, not counting time, while the node is not running) or to a TimerHandle (it runs until
// the handle goes; never paused: these are the ownerless schedules that go on under a pushed
// scene). Scheduling the same node and key again replaces the timer; an empty key never
// replaces anything.
//
// Order within a tick: timers due in the same tick fire in registration order (a replaced
// timer counts as newly registered). Timers added during a tick are first counted in the next
// tick. Each callback runs inside a guard.
#include "platform/scene/TimerHandle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    /// For `count`: fire until cancelled.
    static constexpr unsigned kForever = 0;
    static constexpr double kTickSeconds = 1.0 / 60.0;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Seconds to ticks: rounded to nearest, at least 1.
    static int toTicks(double seconds);

    /// fn(dt) every `interval` seconds (0: every frame), `count` times (kForever: until
    /// stopped); the first call comes after `delay` seconds when delay > 0, else after one
    /// interval. dt is the time since the previous call (or since scheduling), in seconds.
    void schedule(Node& owner, std::string key, Callback fn, float interval = 0.0f,
                  unsigned count = kForever, float delay = 0.0f);
    /// Every frame, dt = 1/60 s. Key "update".
    void scheduleUpdate(Node& owner, Callback fn);
    /// fn once, `delay` seconds from now (0: next frame).
    void scheduleOnce(Node& owner, std::string key, float delay, std::function<void()> fn);
    void unschedule(const Node& owner, std::string_view key);
    void unscheduleUpdate(const Node& owner) { unschedule(owner, "update"); }
    void unscheduleAll(const Node& owner);
    bool isScheduled(const Node& owner, std::string_view key) const;

    /// Ownerless forms: the handle owns the timer.
    TimerHandle schedule(Callback fn, float interval = 0.0f, unsigned count = kForever, float delay = 0.0f);
    TimerHandle scheduleOnce(float delay, std::function<void()> fn);

    /// The director's frame: beginFrame() at the start of the frame, update() at the
    /// scheduler step. Timers scheduled anywhere in frame F are first counted at F + 1.
    void beginFrame() { ++m_frame; }
    void update();

    /// Drops every timer (test reset).
    void clear();
    /// Live timers, node-owned and ownerless.
    std::size_t size() const;
    std::uint64_t getFrame() const { return m_frame; }

private:
    struct Entry;
    void add(std::unique_ptr<Entry> entry);
    bool isDead(const Entry& e) const;
    void compact();

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::uint64_t m_frame = 0;
    std::uint64_t m_nextSeq = 0;
    bool m_updating = false;
};

} // namespace platform
