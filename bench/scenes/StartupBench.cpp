// Start-up: from launch to the login panel being shown (the logo's timed three seconds are left
// out: the panel is built directly after the first frame), and the peak memory of the headless
// game over a 20 s offline run.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "game/link/ServerDataMgr.h"
#include "game/scenes/HubServices.h"
#include "game/start/Managers.h"
#include "game/start/Start.h"
#include "game/scenes/MainScene.h"
#include "game/scenes/logoScene.h"
#include "game/shell/Registry.h"
#include "game/shell/ServerConfig.h"
#include "game/shell/Utils.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/net/FakeSocketFactory.h"
#include "platform/scene/Director.h"
#include "platform/storage/SecureStorage.h"
#include "platform/storage/Storage.h"

namespace {

// A fresh game: director, clock, store and a link to a peer that never answers.
class FreshGame {
public:
    FreshGame()
    {
        static std::atomic<int> counter{0};
        m_dir = std::filesystem::temp_directory_path()
            / ("lumbrook-bench-startup-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(m_dir);
        platform::setLogSink([](platform::LogLevel, std::string_view) {});
        platform::Director::resetInstance();
        m_clock = std::make_shared<platform::ManualClock>(1704067200.0);
        platform::Director::getInstance().setClock(m_clock);
        platform::Director::getInstance().setRootSeed(7);
        game::useGameClock(m_clock.get());
        platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
        platform::Files::setDataDir(m_dir);
        platform::Storage::resetInstance();
        platform::SecureStorage::resetInstance();
        auto sockets = std::make_shared<platform::net::FakeSocketFactory>();
        sockets->setResolution("127.0.0.1", {platform::net::AddressFamily::IPv4});
        game::ServerDataMgr::setSocketFactory(sockets);
        game::qz.resetForTest();
    }
    ~FreshGame()
    {
        game::ServerDataMgr::close();
        game::setHubServices(nullptr);
        game::app.reset();
        platform::Director::resetInstance();
        game::start::clearManagers();
        game::ServerDataMgr::setSocketFactory(nullptr);
        game::useGameClock(nullptr);
        platform::Storage::resetInstance();
        platform::SecureStorage::resetInstance();
        platform::Files::setDataDir({});
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
        platform::setLogSink({});
    }

private:
    std::filesystem::path m_dir;
    std::shared_ptr<platform::ManualClock> m_clock;
};

void BM_LaunchToLoginPanel(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<FreshGame>();
        state.ResumeTiming();
        game::start::loadModules();
        game::serverConfig.applySetting("127.0.0.1:8100");
        auto scene = game::logoScene::create();
        auto& director = platform::Director::getInstance();
        director.runWithScene(scene);
        director.mainLoop();
        scene->showLogin();
        benchmark::DoNotOptimize(scene->loginNode.get());
        state.PauseTiming();
        scene.reset();
        fresh.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaunchToLoginPanel)->Unit(benchmark::kMillisecond);

// One 20 s run of the headless game, offline (the peer never answers): logo, panel, the 7 s
// give-up, the hub and its loading screen. Reports the process's peak resident memory.
void BM_HeadlessGame20s(benchmark::State& state)
{
    for (auto _ : state) {
        FreshGame fresh;
        game::start::loadModules();
        game::serverConfig.applySetting("127.0.0.1:8100");
        auto& director = platform::Director::getInstance();
        director.runWithScene(game::logoScene::create());
        for (int frame = 0; frame < 20 * 60; ++frame)
            director.mainLoop();
        benchmark::DoNotOptimize(director.getRunningScene());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_HeadlessGame20s)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
