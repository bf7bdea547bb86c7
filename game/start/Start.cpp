/*
 * Brings the game up and takes it down again. loadModules() ends with installHooks(), which leaves
 * callbacks in the lower modules; these read qz and the battle manager when they fire, so they can
 * be installed before the managers exist. shutdown() releases the hub, registry and managers,
 * while resetForTest() also empties the hooks one by one, so a hook added to installHooks() needs
 * its counterpart there.
 */
#include "game/start/Start.h"

#include <optional>
#include <string>

#include "game/battle/battleMgr.h"
#include "game/battle/eliminateGmaeScene.h"
#include "game/battle/stageView.h"
#include "game/events/EventLayers.h"
#include "game/events/goodgfitView.h"
#include "game/events/guideMgr.h"
#include "game/events/worldBossData.h"
#include "game/layers/SceneAndLayerMgr.h"
#include "game/layers/layerSkip.h"
#include "game/link/NetModule.h"
#include "game/link/SDK.h"
#include "game/link/ServerDataMgr.h"
#include "game/progression/ProgressionHooks.h"
#include "game/progression/player.h"
#include "game/scenes/HubServices.h"
#include "game/scenes/MainScene.h"
#include "game/shell/Constants.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "game/shell/ServerConfig.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/ui/MusicMgr.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/ProgressionServices.h"
#include "game/start/BoardElementImages.h"
#include "game/start/Managers.h"
#include "game/progression/views/ProgressionLayers.h"
#include "game/start/ProgressionRecords.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/services/Services.h"
#include "platform/ui/Text.h"

namespace game::start {

// Uses platform classes alone and no game table or text, so it can still be shown when those
// failed to load.
std::shared_ptr<platform::Scene> failureScene(std::string_view text)
{
    auto scene = platform::Scene::create();
    scene->setName("startFailure");
    const auto size = platform::Director::getInstance().getVisibleSize();
    auto label = platform::ui::Text::create(std::string(text), platform::ui::Text::kDefaultFont, 26);
    label->setName("failureText");
    label->setPosition(size.width / 2, size.height / 2);
    scene->addChild(label);
    return scene;
}

bool loadModules()
{
    loadNetModule();
    setStartupVolumes();
    // A failure here does not cut the sequence short: the remaining steps still run and the result
    // is handed back at the end, so the caller has to check it before going on.
    const bool tables = cfg.init();
    textCfg.init();
    serverConfig.init();
    // The old bus is cleared first so that getInstance() makes a new one; G_event must then be set
    // again, or it would still hold the old bus.
    eventMgr::clearInstance();
    G_event = eventMgr::getInstance();
    loadLayerModule();
    registerProgressionLayers();
    installHooks();
    return tables;
}

namespace {
// The world boss's battles: a world-boss battle of the stage through the battle manager.
class ManagerBattles final : public WorldBossBattles {
public:
    // Does nothing when there is no battle manager, and the caller is not told.
    void startBattle(long long stage) override
    {
        if (battle::g_battleMgr)
            battle::g_battleMgr->startBattle(static_cast<int>(stage), {}, std::nullopt,
                battle::BattleOptions{C_::levelType::worldBoss, std::nullopt});
    }
    bool isBattleRunning() const override { return battle::g_battleMgr && battle::g_battleMgr->lastBattle(); }
};
} // namespace

void installHooks()
{
    installStartSteps();
    registerLayerModule(*C_::layerPath(C_::layerName::stage), battle::makeStageView);
    registerEventLayers();
    if (!hubServices())
        setHubServices(std::make_shared<ProgressionRecords>());
    installProgressionHubHooks();
    SceneAndLayerMgr::setGuideTrigger([](std::string_view name) {
        if (qz.G_guide)
            qz.G_guide->triggerChgEvent(name);
    });
    ui::setElementImages(std::make_shared<BoardElementImages>());
    setWorldBossBattles(std::make_shared<ManagerBattles>());
    battle::eliminateGmaeScene::setLostGift([](platform::Node& scene) {
        auto gift = goodgfitView::create();
        scene.addChild(gift, goodgfitView::kZOrder);
        gift->init_ctor();
        gift->showEvent();
    });
    setPlayerIdSource([]() -> std::optional<std::string> {
        if (!qz.G_player)
            return std::nullopt;
        // A null or a numeric 0 gives no id, while an id held as text passes as it is, even "0".
        const Value id = qz.G_player->getId();
        // 0 until the player-info reply names the account.
        if (id.is_null() || (id.is_number() && id.get<double>() == 0.0))
            return std::nullopt;
        return toText(id);
    });
}

void shutdown()
{
    // The hub goes first, while the registry and the managers are still there for anything its
    // teardown reads.
    app.reset();
    qz = Registry();
    clearManagers();
}

void resetForTest()
{
    app.reset();
    clearManagers();
    qz.resetForTest();
    // installHooks() keeps services it finds, so one test's own would leak into the next if they
    // stayed.
    setHubServices(nullptr);
    progression::setHubHooks({});
    progression::setSenderForTest({});
    SceneAndLayerMgr::setGuideTrigger({});
    setLayerHost({});
    clearLayerModules();
    G_slmgr.reset();
    guideMgr::setHost({});
    ServerDataMgr::setHooks({});
    ServerDataMgr::setSocketFactory(nullptr);
    SDK::resetForTest();
    setPlayerIdSource({});
    ui::setElementImages(nullptr);
    setWorldBossBattles(nullptr);
    battle::eliminateGmaeScene::setLostGift({});
    ui::resetPopupsForTest();
    // The global and the singleton both have to let go of the bus, or the old listeners would live
    // on.
    G_event.reset();
    eventMgr::clearInstance();
    useGameClock(nullptr);
    platform::services::Services::reset();
    installStartSteps();
}

} // namespace game::start
