#pragma once
// qz: the global registry through which every subsystem reaches the manager singletons, the
// feature layers created so far and the game-wide flags. Lives for the whole process.
// initGameObj makes every manager anew, in a fixed order; initServerData asks the data managers
// for their server state (online only). Managers are declared here and defined by their modules;
// both steps are the composition root's (game/start), which installs them before the first
// scene, so the shell and the scenes that call them link none of the managers' modules.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

class base_layer;
class adView;
class knapsackData;
class player;
class ServerDataMgr;
class CountdownMgr;
class musicMgr;
class activityMgr;
class retKeyMgr;
class heroData;
class guideMgr;
class guideFunMgr;
namespace net {
class eventMgr;
}

/// The start-up's steps behind qz.initGameObj and qz.initServerData. Kept for the process: a
/// reset of the registry leaves them in place.
struct StartSteps {
    void (*makeManagers)() = nullptr;
    void (*askServerData)() = nullptr;
};
void setStartSteps(StartSteps steps);

/// Listener groups of the reply notifier.
struct GroupEvent {
    int net = 1;
};

struct Registry {
    /// Feature layers by layer name (C_::layerName), as layerSkip created them.
    std::map<std::string, std::shared_ptr<base_layer>, std::less<>> layers;
    GroupEvent groupEvent;
    /// True while the newcomer tutorial runs.
    bool isGuide = false;
    /// Set by the login scene when it gives up on the first connection: offline mode.
    std::optional<bool> onNotNetState;
    /// When set, the next scene pop sends no "battleEndEvent" and clears the flag instead.
    bool CurIsHaveSkip = false;

    // Manager singletons, in the order initGameObj makes them.
    std::shared_ptr<adView> G_ad;
    std::shared_ptr<knapsackData> G_bag;
    std::shared_ptr<player> G_player;
    std::shared_ptr<ServerDataMgr> G_net;
    std::shared_ptr<net::eventMgr> G_mvc;
    std::shared_ptr<CountdownMgr> G_countDMgr;
    std::shared_ptr<musicMgr> G_audio;
    std::shared_ptr<activityMgr> G_activity;
    std::shared_ptr<retKeyMgr> G_retMgr;
    std::shared_ptr<heroData> G_hero;
    std::shared_ptr<guideMgr> G_guide;
    std::shared_ptr<guideFunMgr> G_guideFunc;

    /// Clears each manager's kept instance and makes it anew through getInstance(), in order.
    /// Before the start-up installed its steps: an assert.
    void initGameObj();
    /// Asks the data managers for their server state; each only sends.
    void initServerData();

    /// Test-only: every field back to its start value.
    void resetForTest();
};

extern Registry qz;

/// Seconds without an outgoing frame after which the link sends a heartbeat.
inline constexpr int HEARTBEAT_TIME = 30;
/// The running count of those seconds; the link raises and resets it.
inline int HEARTBEAT_COUNT_TIME = 0;

} // namespace game
