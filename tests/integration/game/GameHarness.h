#pragma once
// The whole game, headless, against a stand-in server on an ephemeral loopback port (in a
// thread of this process, over a fresh database, with the cheapest password hashing). The
// game's sockets are real; a recording factory decodes every frame the game writes, so tests
// can read the message ids in the order they left.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "game/link/ServerDataMgr.h"
#include "codec/Frame.h"
#include "game/scenes/HubServices.h"
#include "game/start/Managers.h"
#include "game/start/Start.h"
#include "game/scenes/MainScene.h"
#include "game/layers/SceneAndLayerMgr.h"
#include "game/layers/layerSkip.h"
#include "game/scenes/logoScene.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "game/shell/ServerConfig.h"
#include "game/shell/Utils.h"
#include "game/shell/ui/Popups.h"
#include "platform/files/Files.h"
#include "platform/net/PosixSocketFactory.h"
#include "platform/services/Services.h"
#include "platform/storage/SecureStorage.h"
#include "platform/storage/Storage.h"
#include "platform/testing/Harness.h"
#include "platform/testing/TempDataDir.h"
#include "server/Server.h"
#include "server/WorldBossService.h"

namespace game::testing {

/// Message ids in the order the game wrote them.
class SentFrames {
public:
    void feed(std::span<const std::uint8_t> bytes)
    {
        std::lock_guard lock(m_mutex);
        m_reader.feed(bytes);
        codec::Frame frame;
        while (m_reader.next(frame) == codec::FrameReader::Status::Frame)
            m_ids.push_back(frame.idNumber());
    }
    std::vector<int> ids() const
    {
        std::lock_guard lock(m_mutex);
        return m_ids;
    }
    int count(int id) const
    {
        int n = 0;
        for (int i : ids())
            n += i == id ? 1 : 0;
        return n;
    }

private:
    mutable std::mutex m_mutex;
    codec::FrameReader m_reader;
    std::vector<int> m_ids;
};

class RecordingSocket final : public platform::net::Socket {
public:
    RecordingSocket(std::unique_ptr<platform::net::Socket> inner, std::shared_ptr<SentFrames> sent)
        : m_inner(std::move(inner)), m_sent(std::move(sent))
    {
    }
    bool connect(std::string_view host, std::uint16_t port) override { return m_inner->connect(host, port); }
    platform::net::ConnectState probeConnect() override { return m_inner->probeConnect(); }
    platform::net::ReadResult readAvailable() override { return m_inner->readAvailable(); }
    bool write(std::span<const std::uint8_t> bytes) override
    {
        const bool ok = m_inner->write(bytes);
        if (ok)
            m_sent->feed(bytes);
        return ok;
    }
    bool flush() override { return m_inner->flush(); }
    std::size_t getPendingWriteBytes() const override { return m_inner->getPendingWriteBytes(); }
    void close() override { m_inner->close(); }
    platform::net::AddressFamily getFamily() const override { return m_inner->getFamily(); }
    std::string getLastError() const override { return m_inner->getLastError(); }

private:
    std::unique_ptr<platform::net::Socket> m_inner;
    std::shared_ptr<SentFrames> m_sent;
};

class RecordingFactory final : public platform::net::SocketFactory {
public:
    explicit RecordingFactory(std::shared_ptr<SentFrames> sent) : m_sent(std::move(sent)) {}
    std::vector<platform::net::AddressFamily> resolve(std::string_view host, std::uint16_t port) override
    {
        return m_real.resolve(host, port);
    }
    std::unique_ptr<platform::net::Socket> create(platform::net::AddressFamily family) override
    {
        return std::make_unique<RecordingSocket>(m_real.create(family), m_sent);
    }

private:
    platform::net::PosixSocketFactory m_real;
    std::shared_ptr<SentFrames> m_sent;
};

class GameTest : public platform::testing::HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // The server's database sits beside the game's data directory.
        m_data = std::make_unique<platform::testing::TempDataDir>("integration", "data");
        m_dir = m_data->root();
        platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
        platform::services::Services::reset();
        log().expectError("no sheet frame or file of that name");
        log().expectError("no armature file");
        start::resetForTest();
        useGameClock(&clock());
        sent = std::make_shared<SentFrames>();
        ServerDataMgr::setSocketFactory(std::make_shared<RecordingFactory>(sent));
        // Once per test, so a restarted server goes on from the same time.
        const auto wall = static_cast<std::int64_t>(std::time(nullptr));
        constexpr auto window = server::WorldBossService::kWindow;
        m_serverClockShift = window / 2 - wall % window;
    }

    void TearDown() override
    {
        ServerDataMgr::close();
        stopServer();
        login.reset();
        start::resetForTest();
        HeadlessTest::TearDown();
        m_data.reset();
    }

    /// adjust may change the service's settings (start tables, tutorial progress) first.
    void startServer(const std::function<void(server::ServiceConfig&)>& adjust = {})
    {
        server::ServerConfig config;
        config.listen = server::ListenAddress{"127.0.0.1", 0, false};
        config.dbPath = (m_dir / "server.db").string();
        config.service.resDir = LUMBROOK_RES_DIR;
        // The wall clock moved to the middle of its world-boss window. Frames run game time far
        // faster than wall time, so the game would count the last minutes of a window (or of a
        // day, a whole number of windows) down mid-test; an hour from either end, none ends.
        static_assert(86400 % server::WorldBossService::kWindow == 0);
        config.service.now = [shift = m_serverClockShift] {
            return static_cast<std::int64_t>(std::time(nullptr)) + shift;
        };
        if (adjust)
            adjust(config.service);
        std::string error;
        m_server = server::Server::create(std::move(config), &error);
        ASSERT_TRUE(m_server) << error;
        m_thread = std::thread([s = m_server.get()] { s->run(); });
        port = m_server->port();
    }

    void stopServer()
    {
        if (!m_server)
            return;
        m_server->stop();
        m_thread.join();
        m_server.reset();
    }

    /// Boots the game at `address` with its real records and runs the frame that enters the
    /// login scene.
    void bootGame(const std::string& address)
    {
        start::loadModules();
        ASSERT_TRUE(serverConfig.applySetting(address));
        login = logoScene::create();
        startScene(login);
    }

    /// Frames of game time; while a request is awaited each frame also gives the server a
    /// little real time, as a person would wait.
    void play(double seconds)
    {
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            runFrames(1);
            if (qz.G_net && !qz.G_net->getKeepInfo().empty())
                ::usleep(2000);
        }
    }

    /// Plays until pred holds or `seconds` of game time have run; whether it held.
    bool playUntil(const std::function<bool()>& pred, double seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
            if (pred())
                return true;
            play(1.0 / 60.0);
            // A loaded machine may keep the server thread waiting: give it real time too (some
            // requests, the re-login among them, keep no resend record to tell they are awaited).
            if (!pred())
                ::usleep(qz.G_net && !qz.G_net->getKeepInfo().empty() ? 8000 : 2000);
        }
        return pred();
    }

    bool inHub() const { return platform::Director::getInstance().getRunningScene() != login.get()
                                && platform::Director::getInstance().getRunningScene() != nullptr; }

    /// The stand-in server's database file, for tests that read what it stored.
    std::filesystem::path serverDbPath() const { return m_dir / "server.db"; }

    std::shared_ptr<SentFrames> sent;
    std::shared_ptr<logoScene> login;
    std::uint16_t port = 0;

private:
    std::unique_ptr<platform::testing::TempDataDir> m_data;
    std::filesystem::path m_dir;
    std::int64_t m_serverClockShift = 0;
    std::unique_ptr<server::Server> m_server;
    std::thread m_thread;
};

} // namespace game::testing
