/*
 * Gives socket tests a real server to talk to. The harness keeps the database path, two base
 * configurations and a settable clock, and builds a fresh Server from them at each start. Stopping
 * joins the loop thread before the server is destroyed, and a restart keeps the file and the clock
 * but may come back on another port. The temporary folder must outlive the harness whose database
 * lies in it.
 */
#pragma once
// Runs a Server on an ephemeral loopback port in a thread of its own, over a database file in
// a fresh temporary folder, with the cheapest password hashing and a clock the test sets.
#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <unistd.h>

#include "server/Server.h"

namespace server::test {

class TempDir {
public:
    TempDir()
    {
        static std::atomic<int> counter{0};
        m_path = std::filesystem::temp_directory_path()
            / ("lumbrook-server-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        // Process ids are reused, so an earlier run may have left a folder of this name; its old
        // database must not leak in.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

class ServerHarness {
public:
    explicit ServerHarness(const std::filesystem::path& db, ServiceConfig service = testService(), ServerConfig server = {})
        : m_db(db)
        , m_service(std::move(service))
        , m_base(std::move(server))
    {
        start();
    }
    ~ServerHarness() { stop(); }

    static ServiceConfig testService()
    {
        ServiceConfig s;
        s.resDir = LUMBROOK_RES_DIR;
        return s;
    }

    void start()
    {
        // A copy, because create() consumes the config while m_base has to serve the next start
        // too.
        ServerConfig config = m_base;
        config.listen = ListenAddress{"127.0.0.1", 0, false};
        config.dbPath = m_db.string();
        config.service = m_service;
        config.service.now = [this] { return m_now.load(); };
        std::string error;
        m_server = Server::create(std::move(config), &error);
        if (!m_server)
            throw std::runtime_error("server did not start: " + error);
        m_thread = std::thread([s = m_server.get()] { s->run(); });
    }

    void stop()
    {
        // Lets the destructor follow an explicit stop: a second join would throw.
        if (!m_server)
            return;
        m_server->stop();
        m_thread.join();
        m_server.reset();
    }

    void restart()
    {
        stop();
        start();
    }

    std::uint16_t port() const { return m_server->port(); }
    void setNow(std::int64_t t) { m_now = t; }

private:
    std::filesystem::path m_db;
    ServiceConfig m_service;
    ServerConfig m_base;
    std::atomic<std::int64_t> m_now{1'800'000'000};
    std::unique_ptr<Server> m_server;
    std::thread m_thread;
};

} // namespace server::test
