// kill_driver: the game's own headless start-up with a scripted player, for the kill test.
//
//   kill_driver win|stored|Battle|login --server HOST:PORT [--run-for SECONDS]
//
// Every mode presses the login button until the hub is there (a new guest registers first),
// then waits for the hub's start step and for every request to be answered.
//   win     enters the current stage and wins it as the battle does (the win stored, then
//           reported), lets the report reach the server and dies of SIGKILL before any answer
//           is read;
//   stored  the same, but dies between storing the win and reporting it;
//   Battle  closes what opens over the hub by itself, starts the current stage from the hub's
//           stage panel, lets the bot win the real battle, and dies of SIGKILL once the reward
//           panel has sent the report;
//   login   prints where the player stands ("killtest: stage N, stored win S") and exits 0.
// The storage is the game's own, under LUMBROOK_DATA_DIR. Exit 1 when the hub's start step
// never ran within the game time.
#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/app/AppOptions.h"
#include "game/app/Run.h"
#include "game/battle/BattleBot.h"
#include "game/battle/eliminateGmaeScene.h"
#include "game/link/ServerDataMgr.h"
#include "game/progression/stageData.h"
#include "game/scenes/MainScene.h"
#include "game/scenes/logoScene.h"
#include "game/shell/Registry.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Random.h"
#include "platform/scene/Director.h"
#include "platform/storage/Storage.h"

namespace {

enum class Mode { Win, Stored, Battle, Login };

constexpr long long kScore = 2400;
// Frames between presses, so a press never lands while the previous answer is on its way.
constexpr int kPressGap = 30;
// Frames with nothing awaited before the player counts as settled.
constexpr int kSettleFrames = 30;
// Frames spent "in battle" between entering the stage and winning it.
constexpr int kBattleFrames = 60;
// Real time for the report to cross loopback and be applied before the process dies.
constexpr useconds_t kReportMicros = 300'000;

struct Script {
    Mode mode = Mode::Login;
    int frame = 0;
    int lastPress = -kPressGap;
    int quiet = 0;
    int battleLeft = -1;
    long long stage = 0;
    bool done = false;
    platform::Random bot{7, 1};
};

Script g_script;

bool awaiting() { return game::qz.G_net && !game::qz.G_net->getKeepInfo().empty(); }

void pressLogin(game::logoScene& login)
{
    auto& director = platform::Director::getInstance();
    auto* button = login.findByName("login_btn");
    if (!button || !button->isVisible() || !login.alrInitSeData || login.isLoginInFlight())
        return;
    if (g_script.frame - g_script.lastPress < kPressGap)
        return;
    g_script.lastPress = g_script.frame;
    const auto at = button->getWorldCenter();
    director.queueTouch(platform::TouchPhase::Began, at);
    director.queueTouch(platform::TouchPhase::Ended, at);
}

/// Presses the topmost shown widget of that name, as a finger would.
bool press(const char* name)
{
    auto& director = platform::Director::getInstance();
    auto* scene = director.getRunningScene();
    auto* node = scene ? scene->findShownByName(name) : nullptr;
    if (!node || g_script.frame - g_script.lastPress < kPressGap)
        return false;
    g_script.lastPress = g_script.frame;
    const auto at = node->getWorldCenter();
    director.queueTouch(platform::TouchPhase::Began, at);
    director.queueTouch(platform::TouchPhase::Ended, at);
    return true;
}

void die(const char* what)
{
    std::printf("killtest: %s stage %lld\n", what, g_script.stage);
    std::fflush(stdout);
    std::raise(SIGKILL);
}

void playTheHub()
{
    auto records = game::stageData::getInstance();
    if (g_script.battleLeft > 0) {
        --g_script.battleLeft;
        return;
    }
    if (g_script.battleLeft == 0) {
        // The win banner's order: the win is stored before it is reported.
        game::stageData::storeWin(g_script.stage, kScore);
        if (g_script.mode == Mode::Stored)
            die("stored");
        records->gotoNextStage(kScore, game::Value::object(), false);
        // The report is on the wire; its answer is only read on a frame that never comes.
        ::usleep(kReportMicros);
        die("won");
        return;
    }
    g_script.quiet = awaiting() ? 0 : g_script.quiet + 1;
    if (g_script.quiet < kSettleFrames)
        return;
    if (g_script.mode == Mode::Login) {
        std::printf("killtest: stage %lld, stored win %s\n", records->getCurStage(),
                    platform::Storage::getInstance().getString(game::stageData::kCurScoreKey).c_str());
        std::fflush(stdout);
        g_script.done = true;
        platform::Director::getInstance().quit();
        return;
    }
    g_script.stage = records->getCurStage();
    if (g_script.mode == Mode::Battle) {
        // A player past the tutorial finds the day's sign-in open over the hub: closed first.
        if (!press("start_bt") && !press("exit_bt"))
            press("start_game_bt");
        return;
    }
    records->inStage();
    g_script.battleLeft = kBattleFrames;
}

void playTheBattle(battle::eliminateGmaeScene& scene)
{
    if (scene.winPanelOpened()) {
        // The reward panel granted and reported the win; its answer is never read.
        ::usleep(kReportMicros);
        die("won");
        return;
    }
    if (!scene.isOver() && scene.isIdleForInput())
        if (auto move = battle::pickMove(scene, battle::BotMode::Best, g_script.bot))
            battle::queueMove(scene, *move);
}

void step()
{
    ++g_script.frame;
    auto* scene = platform::Director::getInstance().getRunningScene();
    if (auto* login = dynamic_cast<game::logoScene*>(scene)) {
        pressLogin(*login);
    } else if (game::app && game::app.get() == scene && game::app->isStarted()) {
        playTheHub();
    } else if (auto* battle = dynamic_cast<battle::eliminateGmaeScene*>(scene)) {
        playTheBattle(*battle);
    }
    if (!g_script.done)
        platform::MainQueue::instance().post(step, "kill driver step");
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string mode = args.empty() ? "" : args.front();
    if (mode == "win")
        g_script.mode = Mode::Win;
    else if (mode == "stored")
        g_script.mode = Mode::Stored;
    else if (mode == "Battle")
        g_script.mode = Mode::Battle;
    else if (mode != "login") {
        std::fprintf(stderr, "usage: kill_driver win|stored|Battle|login --server HOST:PORT [--run-for SECONDS]\n");
        return 2;
    }
    args.erase(args.begin());
    args.insert(args.begin(), "--headless");
    auto options = game::run::parseAppOptions(args);
    if (!options.problems.empty() || !options.server) {
        std::fprintf(stderr, "kill_driver: %s\n", options.problems.empty() ? "--server is required" : options.problems[0].c_str());
        return 2;
    }
    if (!options.runFor)
        options.runFor = g_script.mode == Mode::Battle ? 300.0 : 60.0;

    // Runs at the first frame's input step, after the start-up has made the login scene.
    platform::MainQueue::instance().post(step, "kill driver step");
    game::run::runHeadless(options);
    if (!g_script.done) {
        std::fprintf(stderr, "kill_driver: the hub's start step never ran\n");
        return 1;
    }
    return 0;
}
