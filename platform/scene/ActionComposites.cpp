/*
 * Drives child actions by turning the parent's progress into elapsed ticks and giving each child
 * its own share of them. The lengths are fixed in the constructors from the children's ticks, and
 * start() resets the bookkeeping before the first update(). Sequence and Repeat start a child only
 * when its turn comes, whereas Spawn starts them all together. A child that has had its last
 * update is stopped at once, and stop() closes those still open before it clears the target.
 */
#include "platform/scene/ActionComposites.h"

#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Progress times whole ticks lands a hair off the integer in float; snap so a child ends on
// the tick it should, not one late.
double ticksAt(float t, int total)
{
    // A third in float times 90 gives about 30.0000009, which becomes 30. Values further than a
    // thousandth from a whole tick are kept, since easing can ask for a point between ticks.
    const double e = double(t) * double(total);
    const double r = std::round(e);
    return std::fabs(e - r) < 1e-3 ? r : e;
}

int sumTicks(const std::vector<IntervalActionPtr>& actions)
{
    int sum = 0;
    for (const auto& a : actions) {
        sum += a ? a->getTicks() : 0;
    }
    return sum;
}

int maxTicks(const std::vector<IntervalActionPtr>& actions)
{
    int most = 0;
    for (const auto& a : actions) {
        most = std::max(most, a ? a->getTicks() : 0);
    }
    return most;
}

std::vector<IntervalActionPtr> withoutNulls(std::vector<IntervalActionPtr> actions)
{
    actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    return actions;
}

} // namespace

// --- Sequence ---------------------------------------------------------------------------

Sequence::Sequence(std::vector<IntervalActionPtr> actions)
    : IntervalAction(0.0f), m_actions(withoutNulls(std::move(actions)))
{
    // Added up in ticks, not seconds, so the total matches what the children really take: three
    // children of 0.01 s round to 1 tick each, so the sequence lasts 3 ticks, where 0.03 s would
    // round to 2.
    m_ticks = sumTicks(m_actions);
    m_duration = float(m_ticks) / 60.0f;
    int offset = 0;
    for (const auto& a : m_actions) {
        m_offsets.push_back(offset);
        offset += a->getTicks();
    }
}

void Sequence::start(Node& target)
{
    IntervalAction::start(target);
    m_current = 0;
    m_currentStarted = false;
}

void Sequence::update(float t)
{
    double e = t >= 1.0f ? double(m_ticks) : ticksAt(t, m_ticks);
    // Easing may send t below 0 or above 1; the clamp keeps e inside the sequence.
    e = std::clamp(e, 0.0, double(m_ticks));
    // A child's update may stop this sequence or clean up the target. Both make
    // isTargetCleanedUp() true, so the loop ends before m_target is used again.
    while (m_current < m_actions.size() && !isTargetCleanedUp()) {
        IntervalAction& child = *m_actions[m_current];
        if (!m_currentStarted) {
            // Started only now, so the child captures the values its predecessors left on the
            // node.
            child.start(*m_target);
            m_currentStarted = true;
        }
        const double begin = m_offsets[m_current];
        const int len = child.getTicks();
        const bool last = m_current + 1 == m_actions.size();
        // With children of 30 and 60 ticks, e = 30 ends the first, and the loop goes on to start
        // the second at progress 0; e = 45 gives the second (45 - 30) / 60 = 0.25. A zero-length
        // child ends here too, which keeps len = 0 out of the division.
        if (len == 0 || e >= begin + len || (last && t >= 1.0f)) {
            child.update(1.0f);
            child.stop();
            ++m_current;
            m_currentStarted = false;
            continue;
        }
        child.update(static_cast<float>((e - begin) / len));
        break;
    }
}

void Sequence::stop()
{
    // Only the current child can be open: earlier ones were stopped in update() and later ones
    // have not started.
    if (m_current < m_actions.size() && m_currentStarted) {
        m_actions[m_current]->stop();
        m_currentStarted = false;
    }
    IntervalAction::stop();
}

// --- Spawn ------------------------------------------------------------------------------

Spawn::Spawn(std::vector<IntervalActionPtr> actions) : IntervalAction(0.0f), m_actions(withoutNulls(std::move(actions)))
{
    m_ticks = maxTicks(m_actions);
    m_duration = float(m_ticks) / 60.0f;
}

void Spawn::start(Node& target)
{
    IntervalAction::start(target);
    m_finished.assign(m_actions.size(), false);
    for (const auto& a : m_actions) {
        // All children capture the node's values at the same moment, before any of them changes
        // it.
        a->start(target);
    }
}

void Spawn::update(float t)
{
    const double e = t >= 1.0f ? double(m_ticks) : ticksAt(t, m_ticks);
    for (std::size_t i = 0; i < m_actions.size() && !isTargetCleanedUp(); ++i) {
        if (m_finished[i]) {
            continue;
        }
        IntervalAction& child = *m_actions[i];
        const int len = child.getTicks();
        // With children of 30 and 60 ticks, e = 45 finds the first already finished and gives the
        // second 0.75. The finished flag keeps a short child from writing its end value again on
        // later ticks.
        if (len == 0 || e >= len || t >= 1.0f) {
            child.update(1.0f);
            child.stop();
            m_finished[i] = true;
        } else {
            child.update(static_cast<float>(e / len));
        }
    }
}

void Spawn::stop()
{
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        // The size check covers a stop() before the first start(), when m_finished is still empty.
        if (i < m_finished.size() && !m_finished[i]) {
            m_actions[i]->stop();
            m_finished[i] = true;
        }
    }
    IntervalAction::stop();
}

// --- Repeat -----------------------------------------------------------------------------

Repeat::Repeat(IntervalActionPtr action, int times)
    : IntervalAction(0.0f), m_action(std::move(action)), m_times(times < 0 ? 0 : times)
{
    m_ticks = m_action ? m_action->getTicks() * m_times : 0;
    m_duration = float(m_ticks) / 60.0f;
}

void Repeat::start(Node& target)
{
    IntervalAction::start(target);
    m_completed = 0;
    m_innerRunning = false;
}

void Repeat::update(float t)
{
    if (!m_action || m_target == nullptr) {
        return;
    }
    const int len = m_action->getTicks();
    const double e = t >= 1.0f ? double(m_ticks) : ticksAt(t, m_ticks);
    while (m_completed < m_times && !isTargetCleanedUp()) {
        if (!m_innerRunning) {
            // Each pass starts the child anew, so a MoveBy goes on from where the last pass left
            // the node.
            m_action->start(*m_target);
            m_innerRunning = true;
        }
        // For 3 passes of 20 ticks, e = 45 falls in the third: two are complete, begin is 40 and
        // the child gets 5 / 20 = 0.25. A zero-length child runs all its passes in one update.
        const double begin = double(m_completed) * len;
        if (len == 0 || e >= begin + len || t >= 1.0f) {
            m_action->update(1.0f);
            m_action->stop();
            m_innerRunning = false;
            ++m_completed;
            continue;
        }
        m_action->update(static_cast<float>((e - begin) / len));
        break;
    }
}

void Repeat::stop()
{
    if (m_innerRunning && m_action) {
        m_action->stop();
        m_innerRunning = false;
    }
    IntervalAction::stop();
}

// --- RepeatForever ----------------------------------------------------------------------

void RepeatForever::start(Node& target)
{
    Action::start(target);
    if (m_action) {
        m_action->start(target);
    }
}

void RepeatForever::step()
{
    if (!m_action || m_target == nullptr) {
        return;
    }
    m_action->step();
    // The step may have stopped this action, leaving m_target null, or cleaned up the node;
    // neither may lead to a restart.
    if (m_action->isDone() && !isTargetCleanedUp()) {
        m_action->stop();
        // Restarted now, first stepped next frame: a zero-length body runs once a frame, never
        // spinning inside one.
        m_action->start(*m_target);
    }
}

void RepeatForever::stop()
{
    if (m_action) {
        m_action->stop();
    }
    Action::stop();
}

} // namespace platform
