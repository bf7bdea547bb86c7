#pragma once
// Copies the write-ahead log back into the database file on a thread of its own, over its own
// connection, so the fsyncs a checkpoint costs (tens of milliseconds on a busy disk) never
// stall the poll loop's commits. The writer's connection turns its own checkpoints off and
// reports the log's length after each commit; a passive checkpoint runs once it is long. A
// passive checkpoint waits for no reader or writer: what it cannot copy yet, the next one does.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace server {

class Checkpointer {
public:
    /// Opens its connection to the database at path. Null with a reason on failure.
    static std::unique_ptr<Checkpointer> start(const std::string& path, std::string* error);
    /// Stops the thread after the checkpoint in progress, if any.
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    /// The log holds this many pages after a commit; from the writer's thread, cheap.
    void logLength(int pages);

    /// Pages in the log that start a checkpoint (the length SQLite checkpoints at by itself).
    static constexpr int kPages = 1000;

private:
    explicit Checkpointer(sqlite3* db);
    void loop();

    sqlite3* m_db;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_due = false;
    bool m_stop = false;
    std::thread m_thread; // last: starts once the rest is set
};

} // namespace server
