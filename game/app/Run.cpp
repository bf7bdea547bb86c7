#include "game/app/Run.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <memory>
#include <unistd.h>

#include "game/link/ServerDataMgr.h"
#include "game/scenes/KeptManagers.h"
#include "game/scenes/MainScene.h"
#include "game/scenes/logoScene.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "game/shell/ServerConfig.h"
#include "game/shell/Utils.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"

namespace game::run {

namespace {
// While a request is awaited, a headless frame gives the server this much real time, so a
// scripted tap does not overtake a reply that a person would have waited for.
constexpr useconds_t kAwaitMicros = 5000;

void applyServerSettings(const AppOptions& options)
{
    serverConfig.init();
    // The settings file lies outside the resource root, so it is read directly.
    if (const auto path = settingsPath(); !path.empty()) {
        std::ifstream file(path);
        if (file) {
            std::stringstream text;
            text << file.rdbuf();
            if (auto server = serverSetting(text.str()))
                serverConfig.applySetting(*server);
        }
    }
    if (options.server && !serverConfig.applySetting(*options.server))
        Log::e("--server %s is not HOST:PORT; the game uses %s:%d", *options.server, serverConfig.data.server_ip,
               serverConfig.data.server_post);
}

bool awaitingReply()
{
    return qz.G_net && !qz.G_net->getKeepInfo().empty();
}
} // namespace

void startGame(const AppOptions& options)
{
    if (platform::Files::getResourceRoot().empty())
        platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
    installTopLevelErrorHandler();
    // The shell's time helpers and the log read the director's clock (the window's wall clock,
    // or the headless game's frame clock).
    auto& director = platform::Director::getInstance();
    useGameClock(&director.getClock());
    // One root seed per run: the one asked for, else the time of launch.
    director.setRootSeed(options.seed.value_or(static_cast<std::uint64_t>(director.getClock().now())));
    logoScene::loadModules();
    applyServerSettings(options);
    director.runWithScene(logoScene::create());
}

int runHeadless(const AppOptions& options)
{
    platform::setLogSink([](platform::LogLevel, std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });
    auto& director = platform::Director::getInstance();
    // Game time starts at the wall clock's now and moves 1/60 s a frame.
    const double start = platform::WallClock().now();
    auto clock = std::make_shared<platform::ManualClock>(start);
    director.setClock(clock);

    startGame(options);

    // Without --run-for the game runs until it asks to quit (the back key's confirm).
    const auto frames = options.runFor ? static_cast<long long>(*options.runFor * 60.0 + 0.5) : -1;
    auto taps = options.taps;
    for (long long frame = 0; (frames < 0 || frame < frames) && !director.isQuitRequested(); ++frame) {
        const double now = double(frame) / 60.0;
        for (auto it = taps.begin(); it != taps.end();) {
            if (it->seconds > now) {
                ++it;
                continue;
            }
            auto* scene = director.getRunningScene();
            auto* node = scene ? scene->findByName(it->name) : nullptr;
            if (!node || !node->isVisible()) {
                Log::e("--tap %s: no such widget on screen at %f s", it->name, now);
            } else {
                const auto at = node->getWorldCenter();
                director.queueTouch(platform::TouchPhase::Began, at);
                director.queueTouch(platform::TouchPhase::Ended, at);
            }
            it = taps.erase(it);
        }
        director.mainLoop();
        if (awaitingReply())
            ::usleep(kAwaitMicros);
    }
    // Scenes and managers go while the shell's own statics still live.
    app.reset();
    platform::Director::resetInstance();
    qz = Registry();
    clearKeptManagers();
    useGameClock(nullptr);
    return 0;
}

} // namespace game::run
