/*
 * Workers take jobs in submission order, run them outside the lock and append each non-empty
 * completion to the list that take() empties. One mutex guards both queues and the stop flag. The
 * descriptor is written after the append, so a reader woken by that byte finds the completion
 * already there.
 */
#include "server/WorkerPool.h"

#include <unistd.h>
#include <utility>

#include "server/ServerLog.h"

namespace server {

WorkerPool::WorkerPool(unsigned threads, int notifyFd) : m_notifyFd(notifyFd)
{
    for (unsigned i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool()
{
    {
        // Set under the mutex, so a worker between testing the flag and falling asleep cannot miss
        // the wake-up.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_ready.notify_all();
    for (auto& t : m_threads)
        t.join();
}

void WorkerPool::submit(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_ready.notify_one();
}

std::vector<WorkerPool::Completion> WorkerPool::take()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_done, {});
}

void WorkerPool::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Stopping wins over a non-empty queue: jobs not yet begun are dropped, while a
            // running one finishes before join returns.
            if (m_stopping)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        Completion done;
        try {
            done = job();
        } catch (const std::exception& e) {
            logError(std::string("worker job failed: ") + e.what());
        }
        if (!done)
            continue;
        {
            std::lock_guard lock(m_mutex);
            m_done.push_back(std::move(done));
        }
        const char byte = 1;
        // A full pipe already holds a wake-up; the result needs no check.
        [[maybe_unused]] const auto n = write(m_notifyFd, &byte, 1);
    }
}

} // namespace server
