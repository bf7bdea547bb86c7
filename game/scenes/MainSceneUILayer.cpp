/*
 * Builds the hub's interface from one layout and keeps it current. initRes() loads the layout and
 * indexes its nodes by name in nodeAr; the later methods look nodes up there and skip those that
 * are missing, so a layout without some piece still works. Events registered in init_ctor() drive
 * the badges and the activity column, while coins, stage and power are read from hubServices() at
 * each update, with defaults when there is none. Clicks arrive by button name in
 * buttonClickEvent() and mostly open a layer through layerSkip. init_ctor() clears nodeAr, so it
 * has to run before initRes().
 */
#include "game/scenes/MainSceneUILayer.h"

#include <algorithm>

#include "game/events/TurntableView.h"
#include "game/events/activityMgr.h"
#include "game/events/guideMgr.h"
#include "game/events/taskRows.h"
#include "game/link/Proto.h"
#include "game/link/ServerDataMgr.h"
#include "game/layers/CountdownMgr.h"
#include "game/scenes/HubServices.h"
#include "game/layers/layerSkip.h"
#include "game/events/videoData.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/ui/LayoutUt.h"
#include "game/shell/ui/UiKit.h"
#include "game/shell/WireNumber.h"
#include "platform/armature/Armature.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/sprite/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
// The offer is withdrawn once the count reaches this: 4 still shows the video button, 5 hides it.
constexpr int kDailyVideos = 5;
constexpr float kTownStartPercent = 46.0f;
// The activity column stands under the power bar, clear of the ranking building that the town's
// start puts under the player's picture; an entry is its button, caption and clock strip (146 px).
constexpr float kActivityLeft = 190.0f;
// With entries 146 px high this leaves 14 px between one entry and the next.
constexpr float kActivityGap = 160.0f;
// Measured down from the top edge, since the column's origin is put at the screen's upper left
// corner.
constexpr float kActivityTop = 150.0f;
constexpr float kCaptionDrop = 12.0f; // from a button's lower edge to its caption's middle

// Whole seconds with the fraction cut, so 1999 gives 1. The countdown end times below are built on
// this clock.
long long nowSeconds() { return get_curtimes() / 1000; }

platform::ui::Text* textOf(platform::Node* node)
{
    return node ? node->getChildByName<platform::ui::Text>("text") : nullptr;
}

// Takes null so that the result of find() or child() can be passed straight in without a test at
// each call.
void showNode(platform::Node* node, bool visible)
{
    if (node)
        node->setVisible(visible);
}

// A relative move: callers first shift the node by the opposite amount, so it ends exactly where
// it was placed.
platform::IntervalActionPtr slide(platform::Vec2 by, float seconds)
{
    return platform::MoveBy::create(seconds, by);
}
} // namespace

// Needs the layer to be owned by a shared_ptr already, so it cannot be used from a constructor.
std::shared_ptr<MainSceneUILayer> MainSceneUILayer::self()
{
    return std::static_pointer_cast<MainSceneUILayer>(shared_from_this());
}

// The result is borrowed from the node tree and is null for an unknown name. Nodes created after
// initRes() indexed the layout are not entered here.
platform::Node* MainSceneUILayer::find(std::string_view name) const
{
    auto it = nodeAr.find(name);
    return it == nodeAr.end() ? nullptr : it->second;
}

// Goes through the parent because names such as "add", "img", "text" and "tips" are used under
// several owners, which a lookup by name alone could not tell apart.
platform::Node* MainSceneUILayer::child(std::string_view parent, std::string_view name) const
{
    auto* p = find(parent);
    return p ? p->getChildByName(name) : nullptr;
}

platform::Node* MainSceneUILayer::getButton(std::string_view name) const { return find(name); }

// A badge is the owner's child named "tips"; with no such owner or child the call has no effect.
void MainSceneUILayer::setBadge(std::string_view owner, bool shown) { showNode(child(owner, "tips"), shown); }

void MainSceneUILayer::init_ctor()
{
    nodeAr.clear();
    loginTime = nowSeconds();
    std::weak_ptr<MainSceneUILayer> weak = std::static_pointer_cast<MainSceneUILayer>(shared_from_this());
    // Wraps each handler with a weak reference to the layer, so an event raised after the layer is
    // gone is ignored and the event manager does not keep the layer alive.
    auto on = [weak](std::string_view event, auto fn) {
        G_event->add(event, [weak, fn](const EventArgs& args) {
            if (auto layer = weak.lock())
                fn(*layer, args);
        });
    };
    on("setSignInTips", [](MainSceneUILayer& l, const EventArgs& a) { l.setBadge("sign_bt", a.num<bool>(0)); });
    on("carnivalTipsView", [](MainSceneUILayer& l, const EventArgs& a) {
        // The carnival badge belongs to an entry that each rebuild of the column destroys, so it
        // is held weakly and not looked up in nodeAr.
        if (auto badge = l.m_carnivalBadge.lock())
            badge->setVisible(a.num<bool>(0));
    });
    // This event carries a number where the others carry a flag: 0 hides the badge, 3 shows it.
    on("dayTaskTipsView", [](MainSceneUILayer& l, const EventArgs& a) { l.setBadge("task", a.num<double>(0) > 0); });
    on("dayTaskButtonView", [](MainSceneUILayer& l, const EventArgs& a) { showNode(l.find("task_bt"), a.num<bool>(0)); });
    on("setRankTips", [](MainSceneUILayer& l, const EventArgs& a) { l.setBadge("mode2", a.num<bool>(0)); });
    on("setMailTips", [](MainSceneUILayer& l, const EventArgs& a) { l.setBadge("mail_bt", a.num<bool>(0)); });
    on("updateActivityShow", [](MainSceneUILayer& l, const EventArgs& a) {
        // An event without a map passes an empty value on, which clears the column.
        const Value* map = a.get<Value>(0);
        l.updateActivityShow(map ? *map : Value());
    });
    on("carnivalButtonView", [](MainSceneUILayer&, const EventArgs&) {});
}

void MainSceneUILayer::initRes()
{
    const auto visible = platform::Director::getInstance().getVisibleSize();
    node = platform::ui::loadLayout(kLayout);
    // Giving up here leaves nodeAr empty and the column and turntable null, which the later update
    // and click methods all test for.
    if (!node) {
        Log::e("hub UI: %s did not load", kLayout);
        return;
    }
    addChild(node);
    layoutUt::uiLayer(*this);
    setPosition(visible.width / 2, visible.height / 2);
    node->setContentSize(visible);
    // Has to follow the load and come before the first find(), which would otherwise return null
    // for every name.
    getAllChild(node.get(), &nodeAr);

    // Corner groups scaled by the layout scale and pinned to their corners.
    const float scale = layoutUt::scaleFor(visible);
    // The four groups are scaled about their own origins; left_down_node keeps its layout position
    // while the other three are moved to their corners.
    for (auto name : {"left_up_node", "left_down_node", "right_up_node", "right_down_node"})
        if (auto* n = find(name))
            n->setScale(scale);
    if (auto* n = find("left_up_node"))
        n->setPosition(0.0f, visible.height);
    if (auto* n = find("right_up_node"))
        n->setPosition(visible.width, visible.height);
    if (auto* n = find("right_down_node"))
        n->setPosition(visible.width, 0.0f);

    // The drawer's mask: covers the screen, dimmed, under the drawer.
    if (auto* corner = find("right_up_node"); corner) {
        if (auto loaded = platform::ui::loadLayout("lyt/common/mask.lyt")) {
            mask = loaded;
            // Order within the corner: the video button at 2 lies under the mask at 3, while the
            // drawer and its button at 4 stay above it and can still be pressed.
            corner->addChild(loaded, 3.0f);
            if (auto* panel = loaded->findByName<platform::ui::Panel>("mask")) {
                // The parent corner is scaled, so the size is divided by the scale to cover the
                // screen again: 1280 wide at scale 0.8 gives 1600, drawn as 1280.
                panel->setContentSize({visible.width / scale, visible.height / scale});
                panel->setAnchorPoint({0.5f, 0.5f});
                // The corner's origin is the screen's upper right, so the screen's centre lies
                // half a screen left and down, again in scaled units: -640 / 0.8 = -800 for a
                // width of 1280.
                panel->setPosition(-visible.width / 2 / scale, -visible.height / 2 / scale);
                panel->setName("mask");
                // A tap on the mask reaches buttonClickEvent() under the name "mask" and closes
                // the drawer.
                clickEvent(panel, std::static_pointer_cast<ButtonEventHandler>(self()), false);
            }
            loaded->setVisible(false);
        }
    }
    for (auto name : {"right_up_bg", "right_up_bt"})
        if (auto* n = find(name))
            n->setLocalZOrder(4.0f);
    if (auto* v = find("video"))
        v->setLocalZOrder(2.0f);

    // Slide-in of the corner groups and the bottom buttons.
    if (auto* n = find("left_up_node")) {
        // Has to come after the groups are pinned. At a screen height of 720 the group starts at
        // 920 and the slide brings it back to 720.
        n->setPositionY(n->getPositionY() + 200.0f);
        platform::runAction(*n, slide({0.0f, -200.0f}, 0.5f));
    }
    if (auto* n = find("right_up_node")) {
        n->setPositionY(n->getPositionY() + 200.0f);
        platform::runAction(*n, slide({0.0f, -200.0f}, 0.5f));
    }
    if (auto* n = find("right_down_node")) {
        n->setPositionY(n->getPositionY() - 200.0f);
        platform::runAction(*n, slide({0.0f, 200.0f}, 0.5f));
    }
    // All three travel the same 200 px but in different times, so they arrive one after another at
    // 0.3, 0.4 and 0.5 s.
    const std::pair<const char*, float> rising[] = {{"shop_bt", 0.3f}, {"task", 0.4f}, {"sign_bt", 0.5f}};
    for (const auto& [name, seconds] : rising) {
        if (auto* n = find(name)) {
            n->setPositionY(n->getPositionY() - 200.0f);
            platform::runAction(*n, slide({0.0f, 200.0f}, seconds));
        }
    }
    if (auto* v = dynamic_cast<platform::ui::Button*>(find("video")))
        v->loadTextureNormal("tex/common/mainUI/video.png");
    // A few squash-and-stretch pulses of the bottom buttons once they have risen.
    std::weak_ptr<MainSceneUILayer> weak = self();
    // At 0.4 s sign_bt still has 0.1 s to rise; that does no harm, as one action changes the
    // position and the other the scale.
    delayTrigger(0.4, [weak] {
        auto layer = weak.lock();
        if (!layer)
            return;
        for (auto name : {"shop_bt", "task", "sign_bt"}) {
            if (auto* n = layer->find(name)) {
                // Each pulse takes 0.16 s and ends at scale 1, so after three of them, 0.48 s, the
                // button is back at its plain size.
                platform::runAction(*n, platform::Repeat::create(platform::Sequence::create({
                    platform::ScaleTo::create(0.08f, 1.1f, 0.9f),
                    platform::ScaleTo::create(0.08f, 1.0f, 1.0f),
                }), 3));
            }
        }
    });

    // Buttons: name, pressed-scale effect.
    const std::pair<const char*, bool> buttons[] = {
        {"sign_bt", true}, {"mode4", false}, {"start_game_bt", true}, {"bag", true}, {"right_up_bt", true},
        {"task", true}, {"player_info", true}, {"mode11", false}, {"mode10", false}, {"mail_bt", false},
        {"mode2", false}, {"shop_bt", true}, {"video", true}, {"carnival_bt", true}, {"achievement", true},
        {"Photograph", true}, {"help", true}, {"award_bt", true}, {"mode6", false},
    };
    auto handler = std::static_pointer_cast<ButtonEventHandler>(self());
    // The names double as the dispatch keys in buttonClickEvent(), so a renamed button needs its
    // branch there changed as well.
    for (const auto& [name, zoom] : buttons)
        clickEvent(dynamic_cast<platform::ui::Widget*>(find(name)), handler, zoom);
    if (auto* add = dynamic_cast<platform::ui::Widget*>(child("diamond_bg", "add"))) {
        // Renamed because buttonClickEvent() sees just the name, and the power and coin bars have
        // an "add" of their own. Afterwards child("diamond_bg", "add") no longer finds it.
        add->setName("diamond_add");
        clickEvent(add, handler, false);
    }

    // Video offer.
    getVideoFre();
    showNode(find("video"), false);
    // The first offer waits this long from loginTime, which init_ctor() set; update() checks it
    // once a second.
    time = kFirstOfferWait;
    startUpdate(this, 1.0);
    // Raised by getVideoFre() when a count comes in. At the limit it hides the button and stops
    // the poll, even if update() had just shown it on an older count.
    G_event->add("videoFre", [weak](const EventArgs&) {
        auto layer = weak.lock();
        if (layer && layer->videoFre && *layer->videoFre >= kDailyVideos) {
            showNode(layer->find("video"), false);
            closeUpdate(layer.get());
        }
    });
    // Takes the offer away and starts waiting for the next one. The wait runs from the loginTime
    // that update() stored when it last showed the button, not from this event.
    G_event->add("isVideoShow", [weak](const EventArgs&) {
        auto layer = weak.lock();
        if (!layer)
            return;
        showNode(layer->find("video"), false);
        startUpdate(layer.get(), 1.0); // replaces a running poll
    });

    // These start hidden. activity_bg stays so for good here, as it is just the pattern that
    // updateActivityShow() clones.
    for (auto name : {"right_up_bg", "activity_bg", "award_bg", "activity_2_bg", "activity_1_bg", "carnival_bt",
                      "achievement_bg", "Photograph", "mail", "help", "time_bg"})
        showNode(find(name), false);
    showNode(child("power_bg", "add"), false);
    showNode(child("coin_bg", "add"), false);
    for (auto owner : {"right_up_bt", "sign_bt", "task", "carnival_bt", "mode2", "mail_bt", "shop_bt"})
        setBadge(owner, false);

    // These follow the hiding above, since updatePower() may show the recovery timer and the power
    // bar's add button again.
    updateTopRes();
    updatePower();
    updateStage();

    turntable = TurntableView::create();
    addChild(turntable, 10.0f, "turntable");
    // The opener is stored outside this layer, hence the weak reference.
    setTurntableOpener([weak] {
        if (auto layer = weak.lock(); layer && layer->turntable)
            layer->turntable->show();
    });

    const std::pair<const char*, const char*> captions[] = {
        {"bag", "bag"}, {"player_info", "info"}, {"start_game_bt", "startGame"}, {"task", "task"},
        {"friend", "firend"}, {"shop", "card"}, {"trun", "turntable"}, {"tips_mail", "mail"},
        {"rank", "rank"}, {"shop_bt", "shop"}, {"sign_bt", "sign"},
    };
    for (const auto& [name, key] : captions) {
        auto* label = textOf(find(name));
        if (!label)
            continue;
        // A text key without an entry gives an empty caption, so no stale layout text remains.
        label->setString(getUITx(key).value_or(""));
        const std::string_view n = name;
        if (n == "friend" || n == "shop" || n == "trun" || n == "tips_mail" || n == "rank")
            ui::textScale(label, 70.0, true);
    }

    setupTown();

    if (auto* add = dynamic_cast<platform::ui::Widget*>(child("power_bg", "add"))) {
        buttonClick(add, [weak](platform::ui::Widget&) {
            auto layer = weak.lock();
            // The services are asked for at the click and not captured, so the button follows
            // whatever is set at that moment and does nothing when none is.
            auto* records = hubServices();
            if (!layer || !records)
                return;
            if (auto panel = records->createPowerPanel()) {
                layer->addChild(panel, 50.0f);
                panel->setVisible(true);
                // The panel comes as a plain node, so show() is reached by a cast and is called
                // after the panel has joined the tree.
                if (auto* shown = dynamic_cast<HubPanel*>(panel.get()))
                    shown->show();
            }
        });
    }

    // Until this exists updateActivityShow() returns without effect, so initRes() has to finish
    // before activity data is announced.
    m_activityColumn = platform::Node::create();
    m_activityColumn->setPosition(0.0f, visible.height);
    node->addChild(m_activityColumn, 5.0f, "activity_column");

    if (auto* hero = find("mode11")) {
        // The figure's pictures are larger than the building: it stands centred in it, fitted
        // to 80 % of its height and within its width.
        const auto size = hero->getContentSize();
        // Takes the smaller of the two ratios so that both limits hold. A building of 200 x 300
        // and a picture of 400 x 600 give min(240 / 600, 200 / 400) = 0.4, drawn as 160 x 240. A
        // picture without size is centred and left unscaled.
        const auto fit = [&size](platform::Node& figure, platform::Size picture) {
            if (picture.width > 0.0f && picture.height > 0.0f)
                figure.setScale(std::min(size.height * 0.8f / picture.height, size.width / picture.width));
            figure.setPosition(size.width / 2, size.height / 2);
        };
        heroAction = ui::loadDB("6001_card/tuzi", "tuzi");
        const auto* idle = heroAction ? heroAction->getData() : nullptr;
        // The armature is used only if it has this movement; otherwise the card picture takes its
        // place.
        const auto* daiji = idle ? idle->findMovement("daiji") : nullptr;
        if (daiji) {
            // The first frame's picture stands for the figure's size. With no frame or no picture
            // the armature keeps its own scale and position.
            if (!daiji->frames.empty())
                if (auto first = ui::sprite(daiji->frames.front().picture))
                    fit(*heroAction, first->getContentSize());
            hero->addChild(heroAction);
            heroAction->play("daiji");
        } else if (auto card = ui::sprite("tex/common/card_img_all/6001.png")) {
            // Without its armature (logged once by the loader) the hero stands as its card's picture.
            fit(*card, card->getContentSize());
            hero->addChild(card, 0.0f, "hero_card");
        }
    }
}

// Sets the town moving and makes it scroll. Everything before the scroll view test is decoration
// that works without it; the rest depends on whether the town is wider than the screen.
void MainSceneUILayer::setupTown()
{
    const auto visible = platform::Director::getInstance().getVisibleSize();
    auto* scroll = dynamic_cast<platform::ui::ScrollView*>(find("ScrollView"));
    auto* content = find("scro_bg");
    if (auto* img = child("mode6", "img")) {
        img->setVisible(false);
        // Starts hidden and flashes for 0.2 s after every 2 s of rest, a cycle of 2.2 s.
        platform::runAction(*img, platform::RepeatForever::create(platform::Sequence::create({
            platform::DelayTime::create(2.0f), platform::Show::create(), platform::DelayTime::create(0.2f),
            platform::Hide::create(),
        })));
    }
    showNode(find("friend"), false);
    for (auto name : {"left", "right", "mode6"}) {
        // Swings between 2 and -2 degrees with absolute angles, so repeating it forever adds up no
        // drift.
        if (auto* n = find(name))
            platform::runAction(*n, platform::RepeatForever::create(platform::Sequence::create({
                platform::RotateTo::create(1.0f, 2.0f), platform::RotateTo::create(1.0f, -2.0f),
            })));
    }
    // Runs beside the swing above, as one turns the node and the other moves it. The up and down
    // steps cancel out, so the node stays in place over time.
    if (auto* n = find("mode6"))
        platform::runAction(*n, platform::RepeatForever::create(platform::Sequence::create({
            platform::MoveBy::create(1.0f, {0.0f, 8.0f}), platform::MoveBy::create(1.0f, {0.0f, -8.0f}),
        })));
    if (!scroll || !content)
        return;
    scroll->setScrollBarEnabled(false);
    // The part of the town that does not fit on the screen, and so the scroll range: a town of
    // 2000 on a screen of 1280 gives 720.
    const float w = content->getContentSize().width - visible.width;
    // A town that fits is centred in a view of its own size: 1000 on a screen of 1280 puts it at x
    // 140. With nothing to scroll the arrows are hidden and no listener is added.
    if (w <= 0.0f) {
        scroll->setContentSize(content->getContentSize());
        scroll->setInnerContainerSize(content->getContentSize());
        scroll->setPositionX((visible.width - content->getContentSize().width) / 2);
        scroll->setDirection(platform::ui::ScrollView::Direction::None);
        showNode(find("left"), false);
        showNode(find("right"), false);
        return;
    }
    scroll->setContentSize(visible);
    scroll->setDirection(platform::ui::ScrollView::Direction::Horizontal);
    // Set after the view's size and direction, on which the scroll range depends. With a range of
    // 720, 46 % puts the container at about x -331.
    scroll->jumpToPercentHorizontal(kTownStartPercent);
    // The arrows at the screen's edges say there is more town that way; each hides at its end.
    platform::Node* left = find("left");
    platform::Node* right = find("right");
    // The container's x runs from 0 at the left end down towards -w at the right end. With w = 720
    // the left arrow shows below -1 and the right arrow above -718, so both show at the start.
    auto showArrows = [left, right, w](float x) {
        showNode(left, x < -1.0f);
        showNode(right, x > -(w - 2.0f));
    };
    // The starting jump came before the listener was attached, so the arrows are set once by hand.
    showArrows(scroll->getInnerContainerPosition().x);
    scroll->addEventListener([w, showArrows](platform::ui::ScrollView& sender, platform::ui::ScrollView::EventType type) {
        if (type != platform::ui::ScrollView::EventType::ContainerMoved)
            return;
        // During the tutorial each move is put back to the starting place, so the buildings it
        // points at do not slide away.
        if (qz.isGuide) {
            sender.jumpToPercentHorizontal(kTownStartPercent);
            return;
        }
        auto pos = sender.getInnerContainerPosition();
        // Stops the town 1 px short of its right end, at -719 for a range of 720. The right
        // arrow's limit of -718 has to be passed before this stop, or that arrow would not hide.
        if (pos.x < -(w - 1.0f))
            sender.setInnerContainerPosition({-(w - 1.0f), pos.y});
        showArrows(sender.getInnerContainerPosition().x);
    });
}

// Rereads both amounts from the record; without services the bar shows 0 for each.
void MainSceneUILayer::updateTopRes()
{
    auto* records = hubServices();
    if (auto* t = textOf(find("coin_bg")))
        t->setString(changeNum(records ? records->coins() : 0));
    if (auto* t = textOf(find("diamond_bg")))
        t->setString(changeNum(records ? records->diamonds() : 0));
}

void MainSceneUILayer::updateStage()
{
    auto* records = hubServices();
    // Without services the button shows stage 1.
    const long long stage = records ? records->curStage() : 1;
    Log::i("hub: stage %d", static_cast<int>(stage));
    if (auto* label = child("start_game_bt", "stage"))
        if (auto* t = dynamic_cast<platform::ui::Text*>(label))
            t->setString(std::to_string(stage));
}

void MainSceneUILayer::updatePower()
{
    auto* records = hubServices();
    // The defaults are equal, so the bar reads as full and no recovery timer is shown.
    const int power = records ? records->power() : 30;
    const int maxPower = records ? records->maxPower() : 30;
    auto* label = textOf(find("power_bg"));
    auto* img = child("power_bg", "img");
    // During unlimited power this label carries that countdown, so the "power/max" text must not
    // overwrite it. The infinImg child is the sign of that state.
    if (label && !(img && img->getChildByName("infinImg")))
        label->setString(std::to_string(power) + "/" + std::to_string(maxPower));
    auto* add = child("power_bg", "add");
    if (power < maxPower && records) {
        showNode(find("time_bg"), true);
        showNode(add, true);
        auto* timeLabel = dynamic_cast<platform::ui::Text*>(find("time_tx"));
        if (qz.G_countDMgr && timeLabel) {
            // The countdown takes an end time and not a duration; the remaining seconds lose their
            // fraction.
            const auto end = nowSeconds() + static_cast<long long>(records->powerRecTime());
            // The countdown manager is handed a shared_ptr, while find() gives a plain pointer, so
            // the owner is recovered from the label itself.
            auto shared = std::static_pointer_cast<platform::ui::Text>(timeLabel->shared_from_this());
            // When the time is up one point is added. The record answers setPower() with another
            // updatePower(), which starts the next countdown while power is still below the
            // maximum: from 28 of 30 it runs twice.
            qz.G_countDMgr->add(shared, end, "powerResTime", false, [] {
                if (auto* r = hubServices())
                    r->setPower(1);
                if (G_event)
                    G_event->send("powerRecOneEvent");
            });
            qz.G_countDMgr->addLen(63, "powerResTime");
        }
    } else {
        showNode(find("time_bg"), false);
        showNode(add, false);
    }
}

// Can be called again while a period is running: the label's shift and the picture are each
// guarded, and the countdown is handed over with the new end time.
void MainSceneUILayer::openInfinitePower(double seconds)
{
    if (auto* r = hubServices())
        r->setInfinPower(true);
    showNode(child("power_bg", "add"), false);
    showNode(find("time_bg"), false);
    auto* label = textOf(find("power_bg"));
    if (label && qz.G_countDMgr) {
        auto shared = std::static_pointer_cast<platform::ui::Text>(label->shared_from_this());
        std::weak_ptr<MainSceneUILayer> weak = self();
        qz.G_countDMgr->add(shared, nowSeconds() + static_cast<long long>(seconds), "InfinitePowerTime", false, [weak] {
            // The record is switched back even if the layer is gone. This comes before
            // hideInfinitePower(), whose updatePower() reads the record.
            if (auto* r = hubServices())
                r->setInfinPower(false);
            if (auto layer = weak.lock()) {
                layer->hideInfinitePower();
                showNode(layer->child("power_bg", "add"), true);
            }
        });
        // One shift per unlimited period, however many items open it or extend it.
        if (!m_powerLabelShifted) {
            label->setPositionX(label->getPositionX() + 12.0f);
            m_powerLabelShifted = true;
        }
    }
    auto* img = child("power_bg", "img");
    // The test keeps a second call from stacking a second mark, and hideInfinitePower() removes it
    // by this name.
    if (img && !img->getChildByName("infinImg")) {
        // An empty node still marks the state when the picture is missing.
        std::shared_ptr<platform::Node> mark = ui::sprite("tex/common/mainUI/infinite.png");
        if (!mark)
            mark = platform::Node::create();
        img->addChild(mark, 0.0f, "infinImg");
    }
}

void MainSceneUILayer::hideInfinitePower()
{
    if (auto* label = textOf(find("power_bg")); label && m_powerLabelShifted) {
        // Undone only if openInfinitePower() applied it, so calling this without an open period
        // does not push the label left.
        label->setPositionX(label->getPositionX() - 12.0f);
        m_powerLabelShifted = false;
    }
    // The mark has to go before updatePower(), which leaves the label's text alone while it is
    // there.
    if (auto* img = child("power_bg", "img"))
        img->removeChildByName("infinImg");
    updatePower();
}

// Hands out a copy and the original's centre in world coordinates, so the caller can place the
// copy outside this layer; the original stays in the bar. Without the picture the node is null and
// the point zero.
std::pair<std::shared_ptr<platform::Node>, platform::Vec2> MainSceneUILayer::getPowerImg()
{
    auto* img = dynamic_cast<platform::ui::Widget*>(child("power_bg", "img"));
    if (!img)
        return {nullptr, {}};
    return {img->clone(), img->getWorldCenter()};
}

// Asks for the video count and returns at once. The answer arrives later through videoFre and the
// event of the same name, so a caller reading videoFre straight after still sees the old count.
void MainSceneUILayer::getVideoFre()
{
    if (!qz.G_net)
        return;
    std::weak_ptr<MainSceneUILayer> weak = self();
    qz.G_net->send(Proto::adVideo::watchVideoFre, std::nullopt, [weak](const Value& reply, const std::string&) {
        auto layer = weak.lock();
        if (!layer)
            return;
        // A failed reply leaves the count as it was.
        if (auto n = readVideoFre(reply)) {
            // Stored before the event is sent, because the listener from initRes() reads this
            // field and not the event's arguments.
            layer->videoFre = n;
            if (G_event)
                G_event->send("videoFre");
        }
    });
}

void MainSceneUILayer::update(float dt)
{
    (void)dt;
    // The poll ticks once a second and does nothing until the current wait has passed since
    // loginTime.
    if (static_cast<double>(nowSeconds() - loginTime) < time)
        return;
    // Refreshes the count for later; the decision below still uses the one already held. If the
    // answer then reaches the limit, the videoFre listener takes the button away again.
    getVideoFre();
    Log::i("cishu%s", videoFre ? std::to_string(*videoFre) : std::string("nil"));
    // A count that is still unknown is treated as below the limit, so the offer appears even if no
    // answer has come.
    if (videoFre && *videoFre >= kDailyVideos) {
        showNode(find("video"), false);
    } else {
        showNode(find("video"), true);
        // The next wait is measured from the moment the offer was shown. At the limit both values
        // stay as they are, so a restarted poll decides again on its first tick.
        loginTime = nowSeconds();
        time = kNextOfferWait;
    }
    // One decision per poll: it stops here either way, and the isVideoShow event starts it again.
    closeUpdate(this);
}

// Rebuilds the whole column from the given map instead of patching it, so an activity absent from
// the map disappears.
void MainSceneUILayer::updateActivityShow(const Value& activities)
{
    if (!m_activityColumn)
        return;
    m_activityColumn->removeAllChildren();
    // The badge was just removed with its entry, so both references to it are dropped before
    // anything can use them.
    m_carnivalBadge.reset();
    tips_carnival = nullptr;
    // With the column already emptied, this leaves it blank for an empty map or a value that is
    // not an object.
    if (!activities.is_object() || activities.empty())
        return;
    Log::dump(activities, "活动限时");
    auto* templ = dynamic_cast<platform::ui::Widget*>(find("activity_bg"));
    if (!templ)
        return;
    float y = -kActivityTop;
    // std::map-ordered JSON object: the column's order is the keys' order.
    for (const auto& [key, record] : activities.items()) {
        auto entry = templ->clone();
        entry->setName("activity_" + key);
        // Shown explicitly, as the pattern it was cloned from is hidden.
        entry->setVisible(true);
        entry->setPosition(kActivityLeft, y);
        // Entries stand at -150, -310, -470 and so on. The step is taken before the button is
        // made, so an entry whose picture is missing still keeps its place.
        y -= kActivityGap;
        m_activityColumn->addChild(entry);
        auto* oldButton = entry->getChildByName("activity_bt");
        const int type = wire::field<int>(record, "type").value_or(0);
        // Any other type is drawn and opened as a carnival; a record without a type reads as 0.
        const bool boss = type == C_::activityType::worldBoss;
        auto button = ui::button(boss ? "tex/common/activity_icon/worldBoss.png" : "tex/common/activity_icon/carnival.png");
        if (!button)
            continue;
        button->setContentSize({80.0f, 80.0f});
        // The middle of an 80 px button, used when the pattern has no button to take the place
        // from.
        platform::Vec2 place{40.0f, 40.0f};
        if (oldButton) {
            // The position is read before the old button is removed, which may destroy it.
            place = oldButton->getPosition();
            oldButton->removeFromParent();
        }
        button->setPosition(place);
        entry->addChild(button, 0.0f, "activity_bt");
        auto caption = platform::ui::Text::create(getUITx(boss ? "worldBoss" : "carnival").value_or(""), platform::ui::Text::kDefaultFont, 18);
        caption->setPosition(button->getContentSize().width / 2, -kCaptionDrop);
        button->addChild(caption, 1.0f, "text");
        std::shared_ptr<platform::Node> badge = ui::sprite("tex/common/mainUI/tips.png");
        // An empty node stands in for a missing picture, so the carnivalTipsView handler still has
        // something to switch.
        if (!badge)
            badge = platform::Node::create();
        badge->setPosition(70.0f, 70.0f);
        badge->setVisible(false);
        button->addChild(badge, 2.0f, "tips");
        if (!boss) {
            // The column owns the badge; these two just point to it. With several carnival entries
            // the last one built receives the badge events.
            m_carnivalBadge = badge;
            tips_carnival = badge.get();
        }
        // A copy for the callbacks, which run long after the loop's reference to the key has
        // ended.
        const std::string activityKey = key;
        buttonClick(button.get(), [activityKey, boss](platform::ui::Widget&) {
            // The boss layer is told which activity was pressed; the carnival layer is opened
            // without an argument.
            if (boss)
                layerSkip(C_::layerName::worldBoss, true, Value(activityKey));
            else
                layerSkip(C_::layerName::carnival, true);
        }, true);
        // An activity without a time gets its button but no clock strip and no countdown.
        if (record.contains("time") && qz.G_countDMgr) {
            std::shared_ptr<platform::Node> timeBg = ui::sprite("tex/common/activity_icon/time_bg.png");
            if (!timeBg)
                timeBg = platform::Node::create();
            // Under the caption, with the countdown written across its middle.
            const float buttonBottom = button->getPosition().y - button->getContentSize().height / 2;
            const auto strip = timeBg->getContentSize();
            // Two caption drops reach the caption's lower edge, and half the strip's height gives
            // its centre. With the button's lower edge at 0 and a strip 20 high the centre lies at
            // -24 - 10 = -34.
            timeBg->setPosition(place.x, buttonBottom - 2 * kCaptionDrop - strip.height / 2);
            entry->addChild(timeBg, 1.0f, "time_bg");
            auto label = platform::ui::Text::create("", platform::ui::Text::kDefaultFont, 16);
            // Leaves a square as wide as the strip is high for the clock at the left and centres
            // the text in the rest: a strip of 100 x 20 puts it at x 60, midway between 20 and
            // 100.
            label->setPosition((strip.width + strip.height) / 2, strip.height / 2);
            timeBg->addChild(label);
            const auto end = wire::number<long long>(record["time"], "time");
            // The activity's key makes the countdown's name unique, so several activities can
            // count down side by side.
            const std::string countKey = "activity_bt_time" + activityKey;
            // Captures no layer, so an activity also ends properly after the hub UI is gone. A key
            // that is not a number is reported as 0.
            qz.G_countDMgr->add(label, end, countKey, false, [activityKey, boss] {
                if (qz.G_activity)
                    qz.G_activity->activityEnd(static_cast<int>(readInteger(Value(activityKey)).value_or(0)));
                if (boss && G_event)
                    G_event->send("worldBossAcTimeEnd");
            });
            // The same square is taken off, with 4 px to spare: 100 - 20 - 4 = 76. A strip without
            // a picture has no size, and then no width is set.
            const float room = strip.width - strip.height - 4.0f; // the strip beside its clock
            if (room > 0.0f)
                qz.G_countDMgr->addLen(room, countKey);
        }
    }
}

// The drawer's own visibility is the state, so there is no separate flag to keep in step; the mask
// is switched together with it.
void MainSceneUILayer::toggleDrawer()
{
    auto* drawer = find("right_up_bg");
    if (!drawer)
        return;
    if (drawer->isVisible()) {
        showNode(mask.get(), false);
        ui::scaleAcIn(*drawer, false);
    } else {
        showNode(mask.get(), true);
        ui::scaleAcOut(*drawer);
    }
}

// A name without a branch here falls through and does nothing, apart from the press effect it was
// registered with.
void MainSceneUILayer::buttonClickEvent(platform::ui::Widget& button)
{
    const std::string name = button.getName();
    if (name == "sign_bt") {
        layerSkip(C_::layerName::signIn, true);
    } else if (name == "mode4") {
        if (turntable)
            turntable->show();
    } else if (name == "start_game_bt") {
        layerSkip(C_::layerName::stage, true);
        // The tutorial is told after the layer was asked to open, so its next step starts from the
        // new screen.
        if (qz.G_guide)
            qz.G_guide->click_button();
    } else if (name == "bag") {
        layerSkip(C_::layerName::knapsack, true);
    } else if (name == "right_up_bt" || name == "mask") {
        // The drawer's button works both ways, but the mask may only close: its tap counts just
        // while the drawer is visible.
        if (name == "right_up_bt" || (find("right_up_bg") && find("right_up_bg")->isVisible()))
            toggleDrawer();
    } else if (name == "task") {
        layerSkip(C_::layerName::task, true);
    } else if (name == "player_info") {
        layerSkip(C_::layerName::set, true);
    } else if (name == "diamond_add") {
        layerSkip(C_::layerName::shop_diamon, true);
    } else if (name == "mode11" || name == "mode10") {
        layerSkip(C_::layerName::card, true);
        if (qz.G_guide)
            qz.G_guide->click_button();
    } else if (name == "mail_bt") {
        layerSkip(C_::layerName::mail, true);
    } else if (name == "mode2") {
        layerSkip(C_::layerName::rank, true);
    } else if (name == "shop_bt") {
        layerSkip(C_::layerName::shop, true);
    } else if (name == "video") {
        layerSkip(C_::layerName::video, true);
    }
}

void MainSceneUILayer::cancelEvent(const std::string& name)
{
    // Lists the same three buttons that report click_button() above, so the tutorial hears of a
    // press that was broken off too. The two lists have to stay alike.
    if ((name == "start_game_bt" || name == "mode11" || name == "mode10") && qz.G_guide)
        qz.G_guide->click_fail_button();
}

} // namespace game
