#pragma once
// Binding a button's touch phases to the game's handlers, with the click sounds every button
// makes: a tap plays "1003" ("1007" for the button named "login_btn"), a cancelled touch "1009".
// Bindings replace the widget's touch callback. They run inside the platform's touch guard, and
// the widget stays alive until its own callback returns, even when the handler removes it.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/Widget.h"

namespace platform {
class Node;
}

namespace game {

/// The hooks clickEvent routes a button's touches to; feature layers implement them and dispatch
/// on the button's name. A handler lacking a hook answers false to its has* question, asked at
/// each touch.
class ButtonEventHandler {
public:
    virtual ~ButtonEventHandler() = default;
    virtual bool hasButtonClickEvent() const { return true; }
    virtual void buttonClickEvent(platform::ui::Widget& button) { (void)button; }
    virtual void beganButtonEvent(platform::ui::Widget& button) { (void)button; }
    virtual void movedButtonEvent(platform::ui::Widget& button) { (void)button; }
    virtual bool hasCancelEvent() const { return false; }
    virtual void cancelEvent(const std::string& buttonName) { (void)buttonName; }
};

using ButtonFn = std::function<void(platform::ui::Widget& button)>;

/// Binds plain functions to the phases: began, moved, ended (then "1003"), cancelled (the cancel
/// function, then "1009"; nothing at all without one). `zoom`: the button zooms while pressed.
/// Nothing is bound when the button or the end function is absent.
void buttonClick(platform::ui::Widget* button, ButtonFn onEnd, bool zoom = false, ButtonFn onMoved = {},
                 ButtonFn onBegan = {}, ButtonFn onCancel = {});

/// Routes the phases to the handler's hooks; held weakly, so a handler gone before the touch
/// is simply not called. A tap on a handler without buttonClickEvent logs "响应事件为空" and
/// plays nothing. Nothing is bound when the button or the handler is absent.
void clickEvent(platform::ui::Widget* button, const std::shared_ptr<ButtonEventHandler>& handler, bool zoom = false);

/// Node pointers by name, as getAllChild collects them; they live as long as the tree holds them.
using NodeMap = std::map<std::string, platform::Node*, std::less<>>;

/// Every named descendant of the node, depth first in child order, under its name; a later one of
/// the same name overwrites an earlier one. Logs "得到全部节点参数异常" when either is absent.
void getAllChild(const platform::Node* node, NodeMap* out);

/// Plays an effect by id through qz.G_audio; nothing before the audio manager exists.
void playEffect(const char* id);

} // namespace game
