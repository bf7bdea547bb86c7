/*
 * Counts an action's progress in whole ticks and remembers the target's cleanup generation, so a
 * cleanup during the run can be noticed.
 */
#include "platform/scene/Action.h"

#include "platform/scene/Node.h"

#include <cmath>

namespace platform {

void Action::start(Node& target)
{
    m_target = &target;
    m_startGeneration = target.getCleanupGeneration();
}

bool Action::isTargetCleanedUp() const
{
    return m_target == nullptr || m_target->getCleanupGeneration() != m_startGeneration;
}

IntervalAction::IntervalAction(float seconds)
    : m_duration(seconds < 0.0f ? 0.0f : seconds),
      m_ticks(static_cast<int>(std::llround(double(m_duration) * 60.0)))
{
}

void IntervalAction::start(Node& target)
{
    Action::start(target);
    m_elapsed = 0;
    m_stepped = false;
}

void IntervalAction::step()
{
    m_stepped = true;
    if (m_elapsed < m_ticks) {
        ++m_elapsed;
    }
    // A 0.5 s action has 30 ticks, so step 15 passes 0.5; zero ticks pass 1 without dividing.
    update(m_ticks == 0 || m_elapsed >= m_ticks ? 1.0f : float(m_elapsed) / float(m_ticks));
}

} // namespace platform
