/*
 * Builds the hub scene and brings its start-up to one start step. build() publishes the scene,
 * installs the hooks other modules call back through, adds the UI layer and then sends the
 * start-up requests behind a mask and a loading screen. The answers come back as events that set
 * flags, and startGame() is called again from each of them until the flags let it through.
 * Callbacks stored elsewhere hold the scene weakly, so they do nothing once it is gone. The rest
 * hosts feature layers and the tutorial's mask, touch listener and skip button.
 */
#include "game/scenes/MainScene.h"

#include "game/events/activityMgr.h"
#include "game/events/signInData.h"
#include "game/link/Relogin.h"
#include "game/link/ServerDataMgr.h"
#include "game/link/adView.h"
#include "game/layers/CountdownMgr.h"
#include "game/scenes/HubServices.h"
#include "game/scenes/MainSceneUILayer.h"
#include "game/layers/base_layer.h"
#include "game/layers/battleLoading.h"
#include "game/layers/layerSkip.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "game/shell/TextIds.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/MusicMgr.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/Schedule.h"
#include "game/shell/ui/UiKit.h"
#include "platform/scene/Director.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"

namespace game {

// An owning pointer: as long as it is set, the scene stays alive even when another scene is
// running.
std::shared_ptr<MainScene> app;

namespace {
constexpr const char* kMaskLayout = "lyt/common/mask.lyt";
constexpr float kLoadingZ = 1000.0f;
constexpr const char* kOfflineName = "offline_tx";
constexpr float kGuideTopZ = C_::tiers::guide + 10;

// The mask layout fitted to the screen, its panel centred; null when the layout is missing.
std::shared_ptr<platform::ui::Widget> screenMask(bool dimmed)
{
    // The layout is loaded afresh for each call, so the waiting mask and the tutorial mask are
    // separate nodes.
    auto mask = platform::ui::loadLayout(kMaskLayout);
    if (!mask)
        return nullptr;
    const auto size = platform::Director::getInstance().getVisibleSize();
    if (auto* panel = mask->findByName<platform::ui::Panel>("mask")) {
        panel->setContentSize(size);
        panel->setAnchorPoint({0.5f, 0.5f});
        panel->setPosition(size.width / 2, size.height / 2);
        if (!dimmed)
            panel->setBackGroundColorOpacity(0);
    }
    return mask;
}
} // namespace

std::shared_ptr<MainScene> MainScene::create()
{
    // Building is a second step because build() uses shared_from_this(), which needs a shared_ptr
    // that already owns the object.
    auto hub = std::make_shared<MainScene>();
    hub->build();
    return hub;
}

void MainScene::build()
{
    // Set before anything else is built, so code called from the steps below can already reach the
    // hub through app.
    app = std::static_pointer_cast<MainScene>(shared_from_this());
    setName("MainScene");
    std::weak_ptr<MainScene> weak = app;

    // Installed before the UI layer is made, so a layer handed to the host from here on lands in
    // this scene. A strong capture would let the stored hook keep the scene alive.
    setLayerHost([weak](const std::shared_ptr<base_layer>& layer) {
        if (auto hub = weak.lock())
            hub->loadLayerAndNode(layer);
    });
    guideMgr::setHost(weak);
    ServerDataMgr::setHooks({
        .reconnection = [weak](ReplyCallback cb) {
            if (auto hub = weak.lock())
                hub->reconnection(std::move(cb));
        },
        .toast = [](const std::string& text) { ui::tipsBan(text); },
    });

    uilayer = base_layer::create<MainSceneUILayer>("");
    addChild(uilayer);
    uilayer->initRes();

    init_ = false;
    loadingEnd_ = false;
    if (qz.G_audio)
        qz.G_audio->playBGM("maincity");
    if (qz.G_countDMgr)
        qz.G_countDMgr->startLifeCycle();

    // Covers the case where the tutorial's answer is the last to arrive: startGame() has then
    // already returned early with init_ set, and nothing else would call it again. Later repeats
    // of the event stop at m_guideAnswered.
    G_event->add("guideProgressEnd", [weak](const EventArgs&) {
        auto hub = weak.lock();
        if (!hub || hub->m_guideAnswered)
            return;
        hub->m_guideAnswered = true;
        if (hub->init_ && hub->loadingEnd_)
            hub->startGame();
    });
    loadServerData();
    G_event->add("initServerEnd", [weak](const EventArgs&) {
        if (auto hub = weak.lock())
            hub->startGame();
    });
    G_event->add("userInfo", [](const EventArgs&) {
        if (qz.G_ad)
            qz.G_ad->adInit();
    });
}

void MainScene::loadServerData()
{
    std::weak_ptr<MainScene> weak = std::static_pointer_cast<MainScene>(shared_from_this());
    if (qz.onNotNetState != true) {
        // Undimmed, so the player sees no change while the start answer is awaited; startGame() or
        // giveUpWaiting() takes it down.
        mmask_ = screenMask(false);
        if (mmask_)
            addChild(mmask_, C_::tiers::guide + 100);
        auto* records = hubServices();
        if (records)
            records->playerInitServerData();
        qz.initServerData();
        // The stage request goes out after the other requests because its reply raises
        // initServerEnd, which lets the start step begin.
        if (records)
            records->stageInitServerData();
        if (qz.G_activity)
            qz.G_activity->setActivityOpen();
        // The link gives a request up after 30 s with a failure reply; this only guards
        // against a start answer that never comes at all.
        delayTrigger(kStartWaitSeconds, [weak] {
            // Tests init_ and not m_started: a start answer that came but still waits for the
            // loading screen or the tutorial is no reason to go offline.
            if (auto hub = weak.lock(); hub && !hub->init_)
                hub->giveUpWaiting();
        });
    } else {
        // Offline no progress request is sent, so the tutorial counts as answered. startGame()
        // still refuses to run while onNotNetState is true.
        m_guideAnswered = true;
        showOffline();
    }
    // The loading screen runs in both cases; offline its end just sets loadingEnd_, since init_
    // stays false.
    m_loading = battleLoading::create();
    addChild(m_loading, kLoadingZ);
    m_loading->startLoading([weak] {
        if (auto hub = weak.lock())
            hub->onLoadingEnd();
    }, "mainScene");
}

void MainScene::onLoadingEnd()
{
    // Set before the call, because startGame() returns at once while it is false.
    loadingEnd_ = true;
    if (init_ && waitLoadingStartGame_)
        startGame();
}

void MainScene::giveUpWaiting()
{
    Log::e("no start answer from the server in %d s: going on without it", static_cast<int>(kStartWaitSeconds));
    if (mmask_) {
        mmask_->removeFromParent();
        mmask_.reset();
    }
    // From here on startGame() returns at its first test, so a start answer arriving after the
    // wait, say at 40 s, changes nothing.
    qz.onNotNetState = true;
    showOffline();
}

void MainScene::showOffline()
{
    // The line's name marks it as present, so a second call does not stack another text on it.
    if (getChildByName(kOfflineName))
        return;
    const auto visible = platform::Director::getInstance().getVisibleSize();
    auto line = platform::ui::Text::create(shownText(textId::offlineHub), platform::ui::Text::kDefaultFont, 24);
    line->setName(kOfflineName);
    line->setTextColor({255, 255, 255, 255});
    line->enableOutline({40, 40, 40, 255}, 2);
    // Below the top bar, over the town and its UI, under the loading screen.
    line->setPosition(visible.width / 2, visible.height - 110);
    addChild(line, kLoadingZ - 1);
}

void MainScene::startGame()
{
    // m_started makes the step run once, however many events call in.
    if (m_started || qz.onNotNetState == true)
        return;
    // Records that the server answered even if the step has to wait. Example: the answer comes
    // first and sets init_ and waitLoadingStartGame_; the loading end calls again and stops at the
    // tutorial test; guideProgressEnd then calls a third time and passes.
    init_ = true;
    if (!loadingEnd_) {
        waitLoadingStartGame_ = true;
        return;
    }
    // The tutorial decides from its progress; starting it before that answer would end it.
    if (!m_guideAnswered)
        return;
    m_started = true;
    if (qz.G_guide)
        qz.G_guide->startGide();
    if (mmask_) {
        mmask_->removeFromParent();
        mmask_.reset();
    }
    // Checked after the tutorial was asked to start, so the daily sign-in does not open over a
    // running tutorial.
    if (!qz.isGuide && !signInData::getInstance()->getisAlrSignIn())
        layerSkip(C_::layerName::signIn, true);
}

void MainScene::loadLayerAndNode(const std::shared_ptr<base_layer>& layer)
{
    if (!layer)
        return;
    // Layers are added hidden and stay so until something shows them. ID_ serves as both child
    // name and registry key, so a second layer with the same ID_ takes over the registry entry.
    layer->setVisible(false);
    addChild(layer, C_::tiers::norLayer, layer->ID_);
    qz.layers[layer->ID_] = layer;
}

platform::Scene* MainScene::getCurScene() const { return platform::Director::getInstance().getRunningScene(); }

void MainScene::updateTopRes()
{
    if (uilayer)
        uilayer->updateTopRes();
}

void MainScene::updateStage(int stage)
{
    (void)stage;
    if (uilayer)
        uilayer->updateStage();
}

void MainScene::reconnection(ReplyCallback callback) { sendRelogin(std::move(callback)); }

void MainScene::createGuideMask()
{
    Log::i("创建新手引导蒙版");
    // Removing the old mask first makes repeated calls replace it, while the listener and the skip
    // button are kept from the first call.
    removeChildByName("guideMask");
    if (auto mask = screenMask(true))
        addChild(mask, C_::tiers::guide, "guideMask");
    auto& touches = platform::Director::getInstance().getTouchDispatcher();
    if (!listener) {
        // The receiver hangs on an empty node above the mask, which gives it the tutorial's top
        // order without drawing anything.
        auto holder = platform::Node::create();
        addChild(holder, kGuideTopZ, "guideListener");
        listener = std::make_shared<platform::TouchReceiver>();
        // Not swallowing lets the touch go on to the button the tutorial points at, while the
        // tutorial is told the location too.
        listener->swallow = false;
        listener->hitTest = [](platform::Vec2) { return true; };
        listener->onBegan = [](const platform::Touch& touch) {
            if (qz.G_guide)
                qz.G_guide->clickEvent(touch.location);
            return true;
        };
        touches.addReceiver(*holder, listener);
    }
    const auto size = platform::Director::getInstance().getVisibleSize();
    if (!getChildByName("skipGuideBt")) {
        auto skip = ui::button("tex/common/button/button_green1.png");
        if (skip) {
            skip->setPosition(size.width - 90, size.height - 50);
            // Both the button and its caption start hidden; this method just prepares them.
            skip->setVisible(false);
            addChild(skip, kGuideTopZ, "skipGuideBt");
            buttonClick(skip.get(), [](platform::ui::Widget&) {
                if (qz.G_guide)
                    qz.G_guide->skipGuide();
            });
        }
        auto caption = platform::ui::Text::create(getUITx("skipTx").value_or(""));
        caption->setPosition(size.width - 90, size.height - 50);
        caption->setVisible(false);
        addChild(caption, kGuideTopZ, "SkipGuideTx");
    }
}

void MainScene::guideEnd()
{
    removeChildByName("guideMask");
    // An ended tutorial leaves no skip button to press.
    for (const char* name : {"skipGuideBt", "SkipGuideTx"})
        if (auto* n = getChildByName(name))
            n->setVisible(false);
    if (listener) {
        // The receiver is unregistered before its holder node goes, and the reset lets the next
        // createGuideMask() build a new pair.
        platform::Director::getInstance().getTouchDispatcher().removeReceiver(*listener);
        removeChildByName("guideListener");
        listener.reset();
    }
}

} // namespace game
