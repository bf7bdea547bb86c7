#include "game/app/Run.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>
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
constexpr useconds_t kAwaitMicros = 5000;

void applyServerSettings(const AppOptions& options)
{
    serverConfig.init();
    // The settings file lies outside the resource root, so it is read directly.
    if (const auto path = settingsPath(); !path.empty()) {
        // A missing file is the common case and says nothing; anything else there is judged.
        std::error_code ec;
        if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found) {
            if (const auto text = readSettingsFile(path))
                if (auto server = serverSetting(*text))
                    serverConfig.applySetting(*server);
        }
    }
    // The command line has checked the address already.
    if (options.server)
        serverConfig.applySetting(*options.server);
}

bool awaitingReply()
{
    return qz.G_net && !qz.G_net->getKeepInfo().empty();
}

// Timers of the run itself (scripted taps, the reply wait); they outlive every scene.
std::vector<platform::TimerHandle>& runTimers()
{
    static std::vector<platform::TimerHandle> timers;
    return timers;
}

/// Each --tap presses its widget at its game time, in the headless game and the screenshot alike.
void scheduleTaps(const std::vector<Tap>& taps)
{
    auto& scheduler = platform::Director::getInstance().getScheduler();
    for (const Tap& tap : taps) {
        runTimers().push_back(scheduler.scheduleOnce(static_cast<float>(tap.seconds), [tap] {
            auto& director = platform::Director::getInstance();
            auto* scene = director.getRunningScene();
            auto* node = scene ? scene->findByName(tap.name) : nullptr;
            if (!node || !node->isVisible()) {
                Log::e("--tap %s: no such widget on screen at %f s", tap.name, director.getGameTime());
                return;
            }
            const auto at = node->getWorldCenter();
            director.queueTouch(platform::TouchPhase::Began, at);
            director.queueTouch(platform::TouchPhase::Ended, at);
        }));
    }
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
    scheduleTaps(options.taps);
    // Runs that compute frames faster than real time (headless, screenshots) give the server a
    // little real time while a request is awaited, so a scripted tap does not overtake a reply
    // that a person would have waited for.
    if (options.headless || options.screenshot) {
        runTimers().push_back(director.getScheduler().schedule([](float) {
            if (awaitingReply())
                ::usleep(kAwaitMicros);
        }));
    }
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

    AppOptions headless = options;
    headless.headless = true;
    startGame(headless);

    // Without --run-for the game runs until it asks to quit (the back key's confirm).
    const auto frames = options.runFor ? static_cast<long long>(*options.runFor * 60.0 + 0.5) : -1;
    for (long long frame = 0; (frames < 0 || frame < frames) && !director.isQuitRequested(); ++frame)
        director.mainLoop();
    // Scenes and managers go while the shell's own statics still live.
    runTimers().clear();
    app.reset();
    platform::Director::resetInstance();
    qz = Registry();
    clearKeptManagers();
    useGameClock(nullptr);
    return 0;
}

} // namespace game::run
