/*
 * Counts timers down in ticks and calls those that fall due. Scheduling appends an Entry to one
 * list kept in registration order, and update() walks it once per call. Unscheduling only flags an
 * entry; compact() erases after the walk, so a callback can schedule or unschedule without
 * disturbing it. beginFrame() must advance the frame number before update(), or entries added
 * since the last advance are not counted.
 */
#include "platform/scene/Scheduler.h"

#include "platform/core/Guard.h"
#include "platform/scene/Node.h"
#include "platform/scene/detail/DropDead.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace platform {

// Belongs either to a node, through owner, raw and generation, or to a handle; a set handle is
// what tells the two apart.
struct Scheduler::Entry {
    std::string key;
    std::weak_ptr<Node> owner;
    // Compared for identity, never dereferenced: the node may be gone.
    const Node* raw = nullptr;
    std::uint32_t generation = 0;
    std::shared_ptr<detail::TimerState> handle; ///< set for ownerless timers
    Callback fn;
    int interval = 1;      ///< ticks between calls
    int countdown = 1;     ///< ticks left to the next call
    int sinceLast = 0;     ///< ticks counted since the previous call
    unsigned remaining = 0; ///< calls left; 0 forever
    std::uint64_t addedFrame = 0;
    bool dead = false;
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler()
{
    clear();
}

int Scheduler::toTicks(double seconds)
{
    // Written as a negation so that NaN also gives one tick.
    if (!(seconds > 0.0)) {
        return 1;
    }
    const double ticks = std::round(seconds * 60.0);
    if (ticks < 1.0) {
        return 1;
    }
    // The cap keeps the cast within int, infinity included.
    return ticks > 1e9 ? 1000000000 : static_cast<int>(ticks);
}

void Scheduler::add(std::unique_ptr<Entry> entry)
{
    entry->addedFrame = m_frame;
    m_entries.push_back(std::move(entry));
}

bool Scheduler::isDead(const Entry& e) const
{
    if (e.dead) {
        return true;
    }
    if (e.handle) {
        return e.handle->cancelled;
    }
    const auto owner = e.owner.lock();
    return !owner || owner->getCleanupGeneration() != e.generation;
}

void Scheduler::schedule(Node& owner, std::string key, Callback fn, float interval, unsigned count, float delay)
{
    if (!key.empty()) {
        unschedule(owner, key);
    }
    auto e = std::make_unique<Entry>();
    e->key = std::move(key);
    e->owner = owner.weak_from_this();
    assert(!e->owner.expired() && "schedule: the node must be owned by a shared_ptr");
    e->raw = &owner;
    e->generation = owner.getCleanupGeneration();
    e->fn = std::move(fn);
    e->interval = interval > 0.0f ? toTicks(interval) : 1;
    // An interval of 0.5 s with a delay of 2 s first fires after 120 ticks, then every 30.
    e->countdown = delay > 0.0f ? toTicks(delay) : e->interval;
    e->remaining = count;
    add(std::move(e));
}

void Scheduler::scheduleUpdate(Node& owner, Callback fn)
{
    schedule(owner, "update", std::move(fn));
}

void Scheduler::scheduleOnce(Node& owner, std::string key, float delay, std::function<void()> fn)
{
    schedule(owner, std::move(key), [fn = std::move(fn)](float) { if (fn) fn(); }, 0.0f, 1, delay);
    // A delay of 0 still waits one tick: toTicks gives at least 1.
}

void Scheduler::unschedule(const Node& owner, std::string_view key)
{
    for (auto& e : m_entries) {
        if (!e->handle && e->raw == &owner && !e->dead && e->key == key) {
            // Only flagged, as the call may come from this very timer's callback, whose function
            // must not be destroyed while it runs.
            e->dead = true;
        }
    }
}

void Scheduler::unscheduleAll(const Node& owner)
{
    for (auto& e : m_entries) {
        if (!e->handle && e->raw == &owner) {
            e->dead = true;
        }
    }
}

bool Scheduler::isScheduled(const Node& owner, std::string_view key) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const auto& e) {
        // isDead also catches a timer whose owner was destroyed or cleaned up before update()
        // flagged it.
        return !e->handle && e->raw == &owner && e->key == key && !isDead(*e);
    });
}

TimerHandle Scheduler::schedule(Callback fn, float interval, unsigned count, float delay)
{
    auto e = std::make_unique<Entry>();
    e->handle = std::make_shared<detail::TimerState>();
    e->fn = std::move(fn);
    e->interval = interval > 0.0f ? toTicks(interval) : 1;
    e->countdown = delay > 0.0f ? toTicks(delay) : e->interval;
    e->remaining = count;
    // Made before add() takes the entry; both then share one TimerState, through which the entry
    // learns of a cancel.
    TimerHandle handle(e->handle);
    add(std::move(e));
    return handle;
}

TimerHandle Scheduler::scheduleOnce(float delay, std::function<void()> fn)
{
    return schedule([fn = std::move(fn)](float) { if (fn) fn(); }, 0.0f, 1, delay);
}

void Scheduler::update()
{
    assert(!m_updating && "Scheduler::update is not re-entrant");
    m_updating = true;
    // Index loop over the entries present at the start: timers added by a callback are
    // appended and first counted next tick; removals only mark, compaction comes after.
    const std::size_t count = m_entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Entries sit behind unique_ptr, so this reference survives the list growing during the
        // callback.
        Entry& e = *m_entries[i];
        if (e.dead || e.addedFrame >= m_frame) {
            continue;
        }
        // Holds the node alive until its callback has returned.
        std::shared_ptr<Node> owner;
        if (e.handle) {
            if (e.handle->cancelled) {
                e.dead = true;
                continue;
            }
        } else {
            owner = e.owner.lock();
            if (!owner || owner->getCleanupGeneration() != e.generation) {
                e.dead = true;
                continue;
            }
            if (!owner->isActive()) {
                continue; // paused: no time passes for it
            }
        }
        ++e.sinceLast;
        if (--e.countdown > 0) {
            continue;
        }
        // The delay counts too: after a first wait of 120 ticks dt is 2 s, then 0.5 s for 30-tick
        // intervals.
        const float dt = static_cast<float>(double(e.sinceLast) * kTickSeconds);
        e.sinceLast = 0;
        e.countdown = e.interval;
        // Zero means forever, so it is tested before the decrement. The entry is dead before its
        // last call, so isScheduled() is already false inside that callback.
        if (e.remaining != 0 && --e.remaining == 0) {
            e.dead = true;
            if (e.handle) {
                e.handle->finished = true;
            }
        }
        // The entry outlives its callback even if the callback unschedules or replaces it.
        guardLazy(
            [&] {
                if (e.handle) {
                    return std::string("timer");
                }
                return "timer '" + e.key + "' on node '" + (owner ? owner->getName() : std::string()) + "'";
            },
            [&] { e.fn(dt); });
    }
    m_updating = false;
    compact();
}

void Scheduler::compact()
{
    // The update loop has flagged every entry it found dead; ones it skipped are caught on a
    // later frame.
    detail::dropDead(m_entries);
}

void Scheduler::clear()
{
    // Moved out first, so destructors of captured objects that call back into the scheduler find
    // an empty list.
    auto dropped = std::move(m_entries);
    m_entries.clear();
    for (auto& e : dropped) {
        if (e->handle) {
            e->handle->finished = true;
        }
    }
}

std::size_t Scheduler::size() const
{
    // The list's length would include ended timers that are not yet erased.
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return !isDead(*e); }));
}

} // namespace platform
