#include "game/app/Run.h"
#include "game/app/StandInStore.h"

#include "game/app/DebugStage.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>
#include <unistd.h>

#include "game/app/ScriptedTap.h"
#include "game/battle/eliminateGmaeScene.h"
#include "game/link/ServerDataMgr.h"
#include "game/progression/stageData.h"
#include "game/progression/player.h"
#include "game/scenes/MainScene.h"
#include "game/scenes/logoScene.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "game/shell/ServerConfig.h"
#include "game/start/Start.h"
#include "game/shell/Utils.h"
#include "platform/core/Clock.h"
#include "platform/core/Guard.h"
#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/services/Services.h"

namespace game::run {

namespace {
constexpr useconds_t kAwaitMicros = 5000;
constexpr double kMaxLagSeconds = 0.25;

volatile std::sig_atomic_t g_stopSignal = 0;

void onStopSignal(int)
{
    g_stopSignal = 1;
}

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

// The topmost shown NAME inside any shown node named PARENT, in draw order.
void topmostInside(const platform::Node& node, std::string_view parent, std::string_view name, platform::Node*& found)
{
    for (const auto& child : node.getChildren()) {
        if (!child->isVisible())
            continue;
        if (child->getName() == parent)
            if (platform::Node* inside = child->findShownByName(name))
                found = inside;
        topmostInside(*child, parent, name, found);
    }
}

/// The widget a --tap names, when a player could press it now: the topmost shown one (it and
/// every parent visible); PARENT/NAME, for names used more than once, one inside any node PARENT.
platform::Node* shownWidget(const std::string& name)
{
    auto* scene = platform::Director::getInstance().getRunningScene();
    if (!scene || !scene->isVisible())
        return nullptr;
    const auto slash = name.find('/');
    if (slash == std::string::npos)
        return scene->findShownByName(name);
    platform::Node* found = nullptr;
    topmostInside(*scene, std::string_view(name).substr(0, slash), std::string_view(name).substr(slash + 1), found);
    return found;
}

void press(platform::Node& node)
{
    bringIntoView(node);
    auto& director = platform::Director::getInstance();
    const auto at = node.getWorldCenter();
    director.queueTouch(platform::TouchPhase::Began, at);
    director.queueTouch(platform::TouchPhase::Ended, at);
}

/// Each --tap presses its widget at its game time, in the headless game and the screenshot alike.
void scheduleTaps(const std::vector<Tap>& taps)
{
    auto& scheduler = platform::Director::getInstance().getScheduler();
    for (const Tap& tap : taps) {
        if (tap.wait) {
            // Polls each frame from its time until the widget shows; taps once.
            auto done = std::make_shared<bool>(false);
            runTimers().push_back(scheduler.schedule([tap, done](float) {
                auto& director = platform::Director::getInstance();
                if (*done || director.getGameTime() < tap.seconds)
                    return;
                if (platform::Node* node = shownWidget(tap.name)) {
                    *done = true;
                    press(*node);
                }
            }));
            continue;
        }
        runTimers().push_back(scheduler.scheduleOnce(static_cast<float>(tap.seconds), [tap] {
            platform::Node* node = shownWidget(tap.name);
            if (!node) {
                Log::w("--tap %s: no such widget on screen at %f s", tap.name, platform::Director::getInstance().getGameTime());
                return;
            }
            press(*node);
        }));
    }
}
} // namespace

void startGame(const AppOptions& options)
{
    installTopLevelErrorHandler();
    // The shell's time helpers and the log read the director's clock (the window's wall clock,
    // or the headless game's frame clock).
    auto& director = platform::Director::getInstance();
    useGameClock(&director.getClock());
    // One root seed per run: the one asked for, else the time of launch.
    director.setRootSeed(options.seed.value_or(static_cast<std::uint64_t>(director.getClock().now())));
    if (options.store)
        platform::services::Services::setNativeHost(std::make_shared<StandInStore>(*options.store));
    if (!start::loadModules()) {
        // The game cannot be played on a partial table set; the player is told, the log names
        // each table that failed.
        Log::e("%s", start::kTablesBrokenLog);
        director.runWithScene(start::failureScene(start::kTablesBrokenText));
        return;
    }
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
    if (options.stage || options.worldBoss) {
        startDebugStage(options, runTimers());
    } else {
        director.runWithScene(logoScene::create());
        if (options.bot)
            scheduleBot(*options.bot, runTimers());
    }
}

void useRunLog(LogLevel level)
{
    // The game's own filter for its lines; the platform log drops its own the same way.
    DEBUG = level == LogLevel::Debug ? 2 : level == LogLevel::Info ? 1 : level == LogLevel::Warn ? 0 : -1;
    const auto least = level == LogLevel::Debug ? platform::LogLevel::Debug
        : level == LogLevel::Info               ? platform::LogLevel::Info
        : level == LogLevel::Warn               ? platform::LogLevel::Warn
                                                : platform::LogLevel::Error;
    platform::setLogLevel(least);
    platform::setLogSink([](platform::LogLevel lineLevel, std::string_view text) {
        const std::string line = Log::isWritingLine() ? std::string(text) : Log::platformLine(lineLevel, text);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });
}

void logClosingLine()
{
    auto* scene = platform::Director::getInstance().getRunningScene();
    std::string where = "no scene";
    if (dynamic_cast<MainScene*>(scene))
        where = "the hub";
    else if (dynamic_cast<logoScene*>(scene))
        where = "the login";
    else if (dynamic_cast<battle::eliminateGmaeScene*>(scene))
        where = "the battle";
    else if (scene)
        where = scene->getName().empty() ? "an unnamed scene" : scene->getName();
    const bool hasPlayer = qz.G_player && qz.G_player->getId() != Value(0);
    const std::string who = hasPlayer ? "player " + qz.G_player->getId().dump() : "no player";
    const std::string link = qz.onNotNetState == true ? ", offline" : "";
    Log::i("run ended in %s, %s, stage %d%s", where, who, stageData::getInstance()->getCurStage(), link);
}

int runHeadless(const AppOptions& options)
{
    useRunLog(options.logLevel);
    auto& director = platform::Director::getInstance();
    // Game time starts at the wall clock's now and moves 1/60 s a frame.
    const double start = platform::WallClock().now();
    auto clock = std::make_shared<platform::ManualClock>(start);
    director.setClock(clock);

    AppOptions headless = options;
    headless.headless = true;
    // As in the window: an error escaping the start is logged and reported, and the run goes on.
    platform::guard("start", [&headless] { startGame(headless); });

    // With --run-for, that much game time as fast as frames compute. Without, the game runs
    // paced to real time, as in the window, until it asks to quit (the back key's confirm): a
    // free-running loop would send the server heartbeats hundreds of times a second.
    const auto frames = options.runFor ? static_cast<long long>(*options.runFor * 60.0 + 0.5) : -1;
    const platform::WallClock wall;
    double due = wall.now();
    // Ctrl-C or a TERM ends the run after its frame, with the closing line, as a quit would.
    g_stopSignal = 0;
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    for (long long frame = 0; (frames < 0 || frame < frames) && !director.isQuitRequested() && !g_stopSignal;
         ++frame) {
        director.mainLoop();
        if (options.runFor)
            continue;
        due += platform::Director::kFrameSeconds;
        const double ahead = due - wall.now();
        if (ahead > 0.0)
            ::usleep(static_cast<useconds_t>(ahead * 1e6));
        else if (ahead < -kMaxLagSeconds)
            due = wall.now(); // a stall is not made up in a burst of frames
    }
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    logClosingLine();
    // Scenes and managers go while the shell's own statics still live.
    runTimers().clear();
    platform::Director::resetInstance();
    start::shutdown();
    useGameClock(nullptr);
    return 0;
}

} // namespace game::run
