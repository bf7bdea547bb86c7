/*
 * Turns a widget's touch phases into calls on game code with the click sounds, and indexes a node
 * tree by name. Both binding functions install one listener that switches on the phase: one owns
 * the callbacks given to it, the other holds its handler weakly and asks it at touch time. Sound
 * goes through playEffect, which relies on the shared audio manager in qz.
 */
#include "game/shell/ui/ButtonBinding.h"

#include "game/shell/Registry.h"
#include "game/shell/ui/MusicMgr.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"

namespace game {

using platform::ui::TouchEventType;
using platform::ui::Widget;

namespace {

void enableZoom(Widget& button, bool zoom)
{
    // False leaves the widget's present setting as it is rather than switching zoom off.
    if (!zoom)
        return;
    if (auto* b = dynamic_cast<platform::ui::Button*>(&button))
        b->setPressedActionEnabled(true);
}

void collect(const platform::Node& node, NodeMap& out)
{
    for (const auto& child : node.getChildren()) {
        // An unnamed child gets no entry, yet its subtree is still searched. Entries already in
        // the map from an earlier call stay unless a name recurs.
        if (!child->getName().empty())
            out.insert_or_assign(child->getName(), child.get());
        collect(*child, out);
    }
}

} // namespace

void playEffect(const char* id)
{
    if (qz.G_audio)
        qz.G_audio->playEffById(id);
}

void buttonClick(Widget* button, ButtonFn onEnd, bool zoom, ButtonFn onMoved, ButtonFn onBegan, ButtonFn onCancel)
{
    if (!button || !onEnd)
        return;
    enableZoom(*button, zoom);
    button->addTouchEventListener([onEnd = std::move(onEnd), onMoved = std::move(onMoved), onBegan = std::move(onBegan),
                                   onCancel = std::move(onCancel)](Widget& sender, TouchEventType type) {
        switch (type) {
        case TouchEventType::Began:
            if (onBegan)
                onBegan(sender);
            break;
        case TouchEventType::Moved:
            if (onMoved)
                onMoved(sender);
            break;
        case TouchEventType::Ended:
            // Needs no test, since an empty onEnd is turned away before binding. The sound follows
            // the callback here, whereas clickEvent plays it first.
            onEnd(sender);
            playEffect("1003");
            break;
        case TouchEventType::Canceled:
            if (onCancel) {
                onCancel(sender);
                playEffect("1009");
            }
            break;
        }
    });
}

void clickEvent(Widget* button, const std::shared_ptr<ButtonEventHandler>& handler, bool zoom)
{
    if (!button || !handler)
        return;
    enableZoom(*button, zoom);
    button->addTouchEventListener([weak = std::weak_ptr(handler)](Widget& sender, TouchEventType type) {
        // The locked pointer keeps the handler alive until this touch is dealt with, even if a
        // hook drops the last other reference to it.
        const auto h = weak.lock();
        if (!h)
            return;
        switch (type) {
        case TouchEventType::Began:
            h->beganButtonEvent(sender);
            break;
        case TouchEventType::Moved:
            h->movedButtonEvent(sender);
            break;
        case TouchEventType::Ended:
            if (!h->hasButtonClickEvent()) {
                platform::logInfo("响应事件为空");
                break;
            }
            playEffect(sender.getName() == "login_btn" ? "1007" : "1003");
            h->buttonClickEvent(sender);
            break;
        case TouchEventType::Canceled:
            if (h->hasCancelEvent()) {
                h->cancelEvent(sender.getName());
                playEffect("1009");
            }
            break;
        }
    });
}

void getAllChild(const platform::Node* node, NodeMap* out)
{
    if (!node || !out) {
        platform::logInfo("得到全部节点参数异常");
        return;
    }
    collect(*node, *out);
}

} // namespace game
