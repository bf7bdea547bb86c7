#pragma once
// A few threads for the server's slow work (the Argon2 check of an older guest row), so the
// poll loop never waits on it. A job runs on a worker and yields a completion; completions
// are collected by the loop thread (take()), which alone touches clients and the database.
// The pool signals new completions through a file descriptor the loop polls.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

class WorkerPool {
public:
    using Completion = std::function<void()>;
    using Job = std::function<Completion()>;

    /// notifyFd: written one byte when a completion is ready (a pipe's write end, non-blocking).
    WorkerPool(unsigned threads, int notifyFd);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void submit(Job job);
    /// The completions ready so far, in the order their jobs finished.
    [[nodiscard]] std::vector<Completion> take();

private:
    void work();

    int m_notifyFd;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Job> m_jobs;
    std::vector<Completion> m_done;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace server
