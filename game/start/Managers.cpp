/*
 * Holds one table row per manager, each a name with a function that makes it and one that clears
 * it. Making walks the table forwards and clearing walks it backwards, so a manager is cleared
 * before those listed above it. Some rows also fill a registry slot or hand the instance to code
 * that keeps its own pointer.
 */
#include "game/start/Managers.h"

#include <array>
#include <memory>

#include "game/battle/battleMgr.h"
#include "game/events/TurntableData.h"
#include "game/events/activityMgr.h"
#include "game/events/guideFunMgr.h"
#include "game/events/guideMgr.h"
#include "game/events/guideRows.h"
#include "game/battle/eliminateGmaeScene.h"
#include "game/events/mailData.h"
#include "game/events/rankData.h"
#include "game/events/worldBossData.h"
#include "game/events/signInData.h"
#include "game/events/taskData.h"
#include "game/events/videoData.h"
#include "game/layers/CountdownMgr.h"
#include "game/layers/retKeyMgr.h"
#include "game/link/PushHandlers.h"
#include "game/link/ServerDataMgr.h"
#include "game/link/adView.h"
#include "game/progression/heroData.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/progression/shopData.h"
#include "game/progression/stageData.h"
#include "game/shell/Registry.h"
#include "game/shell/ui/MusicMgr.h"
#include "game/shell/ui/ProgressionServices.h"

namespace game::start {
namespace {

// A pointer to a Registry member, so a row can name its slot at compile time and the type check
// ties the slot to the manager's class.
template <class T>
using Slot = std::shared_ptr<T> Registry::*;

template <class T>
using Wire = void (*)(const std::shared_ptr<T>&);

// One manager: its class, its registry slot (nullptr: none) and what wires it to the others
// (called with the new instance after making, with null before clearing).
template <class T, Slot<T> slot = nullptr, Wire<T> wire = nullptr>
constexpr Manager kept(std::string_view name)
{
    return Manager{
        name,
        [] {
            // Dropping the kept instance first makes getInstance build a new one, so making twice
            // starts afresh instead of keeping old state.
            T::clearInstance();
            auto made = T::getInstance();
            // Rows without a slot or a wire compile to nothing here. Both are template arguments
            // because a lambda with captures could not become the plain function pointer that
            // Manager stores.
            if constexpr (slot != nullptr)
                qz.*slot = made;
            if constexpr (wire != nullptr)
                wire(made);
        },
        [] {
            // Outside holders let go first, then the slot, then the class itself. Each holds a
            // shared pointer, so the manager is destroyed only once the last of them is released;
            // a holder added elsewhere would keep it alive past this call.
            if constexpr (wire != nullptr)
                wire(nullptr);
            if constexpr (slot != nullptr)
                (qz.*slot).reset();
            T::clearInstance();
        },
    };
}

// The wire functions take null as well as an instance: null is how clearing empties the receiver.
void wireBag(const std::shared_ptr<knapsackData>& bag) { ui::setBagServices(bag); }
void wireGuide(const std::shared_ptr<guideMgr>& guide) { battle::eliminateGmaeScene::setNewcomer(guide); }
void wireGuideFunc(const std::shared_ptr<guideFunMgr>& guide) { battle::eliminateGmaeScene::setTutorial(guide); }

void wireBattleMgr(const std::shared_ptr<battle::battleMgr>& mgr) { battle::g_battleMgr = mgr; }

// Row order is the making order, so a manager that needs another while being made belongs below
// it.
const std::array kManagers = {
    kept<adView, &Registry::G_ad>("adView"),
    kept<knapsackData, &Registry::G_bag, wireBag>("knapsackData"),
    kept<player, &Registry::G_player>("player"),
    kept<ServerDataMgr, &Registry::G_net>("ServerDataMgr"),
    kept<net::eventMgr, &Registry::G_mvc>("net::eventMgr"),
    kept<CountdownMgr, &Registry::G_countDMgr>("CountdownMgr"),
    kept<musicMgr, &Registry::G_audio>("musicMgr"),
    kept<activityMgr, &Registry::G_activity>("activityMgr"),
    kept<retKeyMgr, &Registry::G_retMgr>("retKeyMgr"),
    kept<heroData, &Registry::G_hero>("heroData"),
    kept<guideRows>("guideRows"),
    kept<guideMgr, &Registry::G_guide, wireGuide>("guideMgr"),
    kept<guideFunMgr, &Registry::G_guideFunc, wireGuideFunc>("guideFunMgr"),
    kept<TurntableData>("TurntableData"),
    kept<signInData>("signInData"),
    kept<taskData>("taskData"),
    kept<mailData>("mailData"),
    kept<rankData>("rankData"),
    kept<videoData>("videoData"),
    kept<worldBossData>("worldBossData"),
    kept<stageData>("stageData"),
    kept<shopData>("shopData"),
    kept<battle::battleMgr, nullptr, wireBattleMgr>("battleMgr"),
};

} // namespace

std::span<const Manager> managers() { return kManagers; }

void makeManagers()
{
    for (const Manager& m : kManagers)
        m.make();
}

void clearManagers()
{
    for (auto it = kManagers.rbegin(); it != kManagers.rend(); ++it)
        it->clear();
}

} // namespace game::start
