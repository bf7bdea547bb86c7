#pragma once
// Copies the write-ahead log back into the database file on a thread of its own, over its own
// connection, so the fsyncs a checkpoint costs (tens of milliseconds on a busy disk) never
// stall the poll loop's commits. The writer's connection turns its own checkpoints off and
// reports the log's length after each commit; a passive checkpoint runs once it is long. A
// passive checkpoint waits for no reader or writer: what it cannot copy yet, the next one does.
// A writer that commits faster than the disk syncs leaves the thread behind, and the log is
// rewound only once all of it is copied: past kWriterPages the writer waits for the thread's
// checkpoint and copies the rest itself, as SQLite would, so the log has a bound.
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
    /// From the writer's thread once the log reached kWriterPages, over the writer's own
    /// connection (writer, schema name): the checkpoint in progress ends, then the rest is copied.
    void catchUp(sqlite3* writer, const char* name);

    /// Pages in the log that start a checkpoint (the length SQLite checkpoints at by itself).
    static constexpr int kPages = 1000;
    /// Pages in the log at which the writer stops leaving its checkpoints to the thread.
    static constexpr int kWriterPages = 8 * kPages;

private:
    explicit Checkpointer(sqlite3* db);
    void loop();

    sqlite3* m_db;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    bool m_running = false;
    bool m_due = false;
    bool m_stop = false;
    std::thread m_thread; // last: starts once the rest is set
};

} // namespace server
