/*
 * Offers four free pre-battle items for watching an advert. showEvent loads the panel once and
 * fills in its texts, and the buttons then lead either straight to finish or through the advert to
 * onReward, which ends in finish too. m_done is the shared guard: finish sets it, and the click
 * and reward paths check it before they act. That way the items are granted and "videoWacth" is
 * sent at most once.
 */
#include "game/events/goodgfitView.h"
#include "game/shell/Value.h"


#include "game/events/LayerKit.h"
#include "game/events/Reply.h"
#include "game/link/Proto.h"
#include "game/link/adView.h"
#include "game/progression/player.h"
#include "game/progression/stageData.h"
#include "game/shell/Constants.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/UiKit.h"
#include "platform/scene/Director.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
// The four pre-battle slots' items.
constexpr long long kFreeItems[] = {202001, 202002, 202003, 202004};
// The gift's video as the server counts it: a video task, no reward of its own.
constexpr int kGiftVideoKind = 6;
} // namespace

std::shared_ptr<goodgfitView> goodgfitView::create()
{
    auto view = std::make_shared<goodgfitView>();
    view->setContentSize(platform::Director::getInstance().getVisibleSize());
    return view;
}

void goodgfitView::init_ctor() { nodeAr.clear(); }

void goodgfitView::showEvent(const Value&)
{
    if (!m_loaded) {
        // shared_from_this yields a Node, which is unrelated to ButtonEventHandler, so the cast
        // has to pass through goodgfitView, which derives from both. The view must already be held
        // by a shared_ptr, as create ensures.
        auto handler = std::static_pointer_cast<ButtonEventHandler>(std::static_pointer_cast<goodgfitView>(shared_from_this()));
        if (!events::buildPanel(*this, nodeAr, handler, kLayout, nullptr))
            return;
        m_loaded = true;
        events::bindButtons(*this, nodeAr, {"exit", "lingqu"}, true);
    }
    for (int i = 0; i < 4; ++i)
        if (auto* frame = events::find(nodeAr, "temp" + std::to_string(i)))
            events::setText(frame->getChildByName<platform::ui::Text>("Text_6"), getUITx("infinite").value_or(""));
    if (auto* bg = events::find(nodeAr, "bg")) {
        // The label is added afresh on each show, so the one from an earlier show is removed first
        // or the two would overlap.
        bg->removeChildByName("name2");
        auto message = ui::ttfLabel(20, getUITx("lookvideo").value_or(""), platform::Vec2{0.0f, 1.0f});
        message->setTextColor({255, 71, 51, 255});
        message->setWrapWidth(493.0f);
        message->setPosition(55.0f, 295.0f);
        const auto colour = ui::toColor("#3B80a1");
        setLabelColor(message.get(), getUITx("faterState"), colour);
        setLabelColor(message.get(), getUITx("clearance"), colour);
        bg->addChild(message, 5.0f, "name2");
    }
    if (auto* title = events::find(nodeAr, "Image_13"))
        events::setText(title->getChildByName<platform::ui::Text>("Text_13"), getUITx("goodGift").value_or(""));
    events::setText(events::find<platform::ui::Text>(nodeAr, "Text_3"), getUITx("goodluck").value_or(""));
    if (auto* watch = events::find(nodeAr, "lingqu"))
        events::setText(watch->getChildByName<platform::ui::Text>("Text_2"), getUITx("receive").value_or(""));
    if (auto* hidden = events::find(nodeAr, "Text_4"))
        hidden->setVisible(false);
}

void goodgfitView::finish()
{
    // finish does not test the flag itself; its callers do. It is set before the event goes out,
    // so a listener that leads back to a click or a reward finds the panel done.
    m_done = true;
    if (G_event)
        G_event->send("videoWacth");
    removeFromParent();
}

void goodgfitView::onReward()
{
    // The advert may report after the player has closed the panel, or more than once; only the
    // first reward on an open panel counts.
    if (m_done)
        return;
    Value ids = Value::array();
    for (long long id : kFreeItems)
        ids.push_back(id);
    // The items are handed over before finish sends "videoWacth", so a listener that goes on with
    // the stage comes after the grant.
    stageData::getInstance()->event_infinite(ids);
    if (G_event)
        G_event->send("watchVideoTask", 1);
    // Reported so the server's video task counts it as the device's does.
    events::request(Proto::adVideo::watchVideo, Value{{"wvtype", kGiftVideoKind}});
    finish();
}

void goodgfitView::buttonClickEvent(platform::ui::Widget& button)
{
    const std::string name = button.getName();
    if (m_done)
        return;
    if (name == "exit" || name == "mask") {
        finish();
    } else if (name == "lingqu") {
        // The advert can outlast the panel, so its callback must not keep the view alive; if the
        // view is gone, the reward is dropped.
        std::weak_ptr<goodgfitView> weak = std::static_pointer_cast<goodgfitView>(shared_from_this());
        auto reward = [weak] {
            if (auto self = weak.lock())
                self->onReward();
        };
        const std::string id = qz.G_player ? toText(qz.G_player->getId()) : "";
        // With no advert service the reward is given at once, so the button still works.
        if (qz.G_ad)
            qz.G_ad->adPlay(std::string(C_::cpadidType::battle_fail), id, reward);
        else
            reward();
    }
}

} // namespace game
