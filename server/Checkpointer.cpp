/*
 * Runs passive WAL checkpoints on a background thread that sleeps until the writer reports a long
 * log. logLength raises m_due and loop takes it, while m_running and m_done let catchUp wait out a
 * checkpoint in progress; m_mutex guards the flags. The destructor joins the thread before it
 * closes the connection the thread uses.
 */
#include "server/Checkpointer.h"

#include <sqlite3.h>

#include "server/ServerLog.h"

namespace server {

std::unique_ptr<Checkpointer> Checkpointer::start(const std::string& path, std::string* error)
{
    sqlite3* db = nullptr;
    // A connection knows the file is in WAL mode only once it has read it; until then a
    // checkpoint does nothing.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK
        || sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (error)
            *error = db ? sqlite3_errmsg(db) : "out of memory";
        // SQLite usually hands back a handle even when the open fails, so it is closed here too;
        // closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<Checkpointer>(new Checkpointer(db));
}

Checkpointer::Checkpointer(sqlite3* db) : m_db(db), m_thread([this] { loop(); }) {}

Checkpointer::~Checkpointer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
    sqlite3_close(m_db);
}

void Checkpointer::logLength(int pages)
{
    if (pages < kPages)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_due = true;
    }
    m_wake.notify_one();
}

void Checkpointer::catchUp(sqlite3* writer, const char* name)
{
    // Holding the lock keeps the thread from starting another checkpoint meanwhile.
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return !m_running; });
    if (sqlite3_wal_checkpoint_v2(writer, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) != SQLITE_OK)
        logError(std::string("checkpoint failed: ") + sqlite3_errmsg(writer));
}

void Checkpointer::loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_due || m_stop; });
        if (m_stop)
            return;
        // Cleared before the checkpoint runs, so a commit reported meanwhile raises it again and
        // brings another round.
        m_due = false;
        m_running = true;
        // Unlocked while copying, so logLength never waits for the disk.
        lock.unlock();
        int logged = 0;
        int copied = 0;
        const int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
        // Busy is not logged: m_due rises again with the next long log.
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            logError(std::string("checkpoint failed: ") + sqlite3_errmsg(m_db));
        lock.lock();
        m_running = false;
        m_done.notify_all();
    }
}

} // namespace server
