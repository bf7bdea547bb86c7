/*
 * Passes the hub's questions and orders to the progression records, and hands progression the
 * callbacks that lead back to the hub. Calls down use the pointers in qz or, for shop and stage,
 * getInstance(); calls up use app and the managers in qz. Pointers are looked up when a call comes
 * in, so the hooks may be installed before the objects exist, and a manager made anew is picked up
 * without installing again. Where a pointer in qz or app is null, an order does nothing and a
 * question gets a fixed answer.
 */
#include "game/start/ProgressionRecords.h"

#include "game/events/activityMgr.h"
#include "game/events/guideFunMgr.h"
#include "game/events/guideMgr.h"
#include "game/link/Proto.h"
#include "game/progression/ProgressionHooks.h"
#include "game/progression/heroData.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/progression/shopData.h"
#include "game/progression/views/ProgressionLayers.h"
#include "game/progression/stageData.h"
#include "game/scenes/MainScene.h"
#include "game/scenes/MainSceneUILayer.h"
#include "game/shell/Registry.h"
#include "game/shell/Utils.h"

namespace game {

void ProgressionRecords::playerInitServerData()
{
    if (qz.G_player)
        qz.G_player->initServerData();
}

void ProgressionRecords::bagInitServerData()
{
    if (qz.G_bag)
        qz.G_bag->initServerData();
}

void ProgressionRecords::shopInitServerData() { shopData::getInstance()->initServerData(); }

void ProgressionRecords::heroInitServerData()
{
    if (qz.G_hero)
        qz.G_hero->initServerData();
}

void ProgressionRecords::stageInitServerData() { stageData::getInstance()->initServerData(); }

// Without a player this and maxPower() both answer 30, so the pair reads as full, 30 of 30, and
// not as empty.
int ProgressionRecords::power() const { return qz.G_player ? static_cast<int>(qz.G_player->power) : 30; }

int ProgressionRecords::maxPower() const { return qz.G_player ? static_cast<int>(qz.G_player->maxPower) : 30; }

double ProgressionRecords::powerRecTime() const
{
    return qz.G_player ? static_cast<double>(qz.G_player->powerRecTime) : 0.0;
}

long long ProgressionRecords::coins() const { return qz.G_player ? qz.G_player->getCoin() : 0; }

long long ProgressionRecords::diamonds() const { return qz.G_player ? qz.G_player->getDiamond() : 0; }

void ProgressionRecords::setPower(int delta)
{
    if (qz.G_player)
        qz.G_player->setPower(Value(delta));
}

void ProgressionRecords::setInfinPower(bool on)
{
    if (qz.G_player)
        qz.G_player->setInfinPower(on);
}

int ProgressionRecords::curStage() const { return static_cast<int>(stageData::getInstance()->getCurStage()); }

// The game:: prefix picks the free function; without it the name would find this member first and
// call itself without end.
std::shared_ptr<platform::Node> ProgressionRecords::createPowerPanel() { return game::createPowerPanel(); }

namespace {

// Gives a null node when there is no hub or UI layer, so the receiver has to test the node before
// using the position.
std::pair<std::shared_ptr<platform::Node>, platform::Vec2> hubPowerImg()
{
    if (app && app->uilayer)
        return app->uilayer->getPowerImg();
    return {nullptr, {}};
}

} // namespace

void installProgressionHubHooks()
{
    auto ui = [] { return app ? app->uilayer : nullptr; };
    // Designated initializers must follow the order in which the struct declares its fields, so a
    // new callback goes in at its declared place.
    progression::setHubHooks({
        .updatePower = [ui] {
            if (auto layer = ui())
                layer->updatePower();
        },
        .openInfinitePower = [ui](double seconds) {
            if (auto layer = ui())
                layer->openInfinitePower(seconds);
        },
        .updateTopRes = [] {
            if (app)
                app->updateTopRes();
        },
        .updateStage = [] {
            if (app)
                app->updateStage(0);
        },
        .addActivity = [](int activityType, double seconds) {
            // An activity that arrives while there is no manager is dropped, not kept for later.
            if (!qz.G_activity)
                return;
            qz.G_activity->addActivity(activityType, seconds);
        },
        .triggerGuide = [](const std::string& name) {
            if (qz.G_guide)
                qz.G_guide->triggerChgEvent(name);
        },
        .guideClick = [] {
            if (qz.G_guide)
                qz.G_guide->click_button();
        },
        .guideClickFail = [] {
            if (qz.G_guide)
                qz.G_guide->click_fail_button();
        },
        .guideFunClick = [] {
            if (qz.G_guideFunc)
                qz.G_guideFunc->click_button();
        },
        .powerImg = hubPowerImg,
    });
}

} // namespace game
