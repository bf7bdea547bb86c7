/*
 * Collects functions under a mutex and runs them, in posting order, on the thread that drains.
 */
#include "platform/core/MainQueue.h"

#include "platform/core/Guard.h"

#include <utility>

namespace platform {

MainQueue& MainQueue::instance()
{
    static MainQueue queue;
    return queue;
}

void MainQueue::post(std::function<void()> fn, std::string what)
{
    if (!fn) {
        return;
    }
    std::lock_guard lock(m_mutex);
    m_tasks.push_back({std::move(fn), std::move(what)});
}

std::size_t MainQueue::drain()
{
    std::vector<Task> tasks;
    {
        std::lock_guard lock(m_mutex);
        // Taking the whole list lets tasks run without the lock, so a task can call post without
        // deadlocking on m_mutex.
        tasks.swap(m_tasks);
    }
    for (Task& task : tasks) {
        // guard stops whatever a task throws, so the tasks after it still run.
        guard(task.what, task.fn);
    }
    return tasks.size();
}

void MainQueue::clear()
{
    std::vector<Task> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_tasks);
    }
    // Destroyed outside the lock: a task's captures may post again from their destructors.
}

std::size_t MainQueue::size() const
{
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

} // namespace platform
