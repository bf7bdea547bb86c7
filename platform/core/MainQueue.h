#pragma once
// Work handed to the main thread: services (native host, adverts, social login) post their
// answers here from any thread, and the director runs them at the next frame's input step.
// A function posted while the queue is being drained runs at the following frame, never
// inside the drain (or the call) that posted it. Each function runs inside a guard.
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class MainQueue {
public:
    /// The process-wide queue the director drains.
    static MainQueue& instance();

    /// Thread-safe. `what` names the work in the log if it throws.
    void post(std::function<void()> fn, std::string what = "main-queue task");
    /// Runs what was queued before the call; returns how many ran. Main thread only.
    std::size_t drain();
    /// Drops everything queued (test reset).
    void clear();
    std::size_t size() const;

private:
    struct Task {
        std::function<void()> fn;
        std::string what;
    };
    mutable std::mutex m_mutex;
    std::vector<Task> m_tasks;
};

} // namespace platform
