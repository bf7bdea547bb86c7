#pragma once
// The base of every widget: a node that can take touches, be enabled or disabled, and be cloned.
// A touch-enabled widget is a touch receiver while it is running: "began" hits its content
// rectangle (inside every clipping ancestor, opacity ignored), and it then gets the touch's later
// phases. Its touch callback hears Began, Moved, Ended (released inside) or Canceled (released
// outside, or cancelled, e.g. by a scroll view that starts dragging over it); its click callback
// hears a release inside. A widget stays alive until its own callback returns, even when the
// callback removes it. A disabled, invisible or not-running widget ignores touches.
//
// A widget inside a scroll view hands its touches on to it, so dragging over a button scrolls.
//
// clone() copies the widget tree: names, tags, transform, look and each type's state, but no
// callbacks. Children that are not widgets are copied only when they are plain nodes.
#include "platform/scene/Node.h"
#include "platform/sprite/Sprite.h"

#include <functional>
#include <memory>

namespace platform {
class TouchReceiver;
}

namespace platform::ui {

enum class TouchEventType { Began, Moved, Ended, Canceled };

class ScrollView;

class Widget : public Node {
public:
    using TouchCallback = std::function<void(Widget& sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Widget& sender)>;

    Widget();
    ~Widget() override;
    static std::shared_ptr<Widget> create();

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    /// True (the default): a touch this widget takes goes to nothing under it.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return m_swallowTouches; }
    /// A disabled widget takes no touches; buttons also show their disabled look.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    /// False shows the greyed look; it does not stop touches.
    void setBright(bool bright);
    bool isBright() const { return m_bright; }
    /// How the widget's own pictures are drawn (Grey: the renderer's cached grey copy, same
    /// alpha). Children keep their own modes.
    void setRenderMode(SpriteRenderMode mode) { m_renderMode = mode; }
    SpriteRenderMode getRenderMode() const { return m_renderMode; }
    /// True while a touch that began on it is held over it.
    bool isHighlighted() const { return m_highlighted; }

    /// One of each; setting again replaces it. Run inside the touch guard.
    void addTouchEventListener(TouchCallback callback) { m_touchCallback = std::move(callback); }
    void addClickEventListener(ClickCallback callback) { m_clickCallback = std::move(callback); }

    /// The world point lies in the content rectangle and in every clipping ancestor's.
    virtual bool hitTest(Vec2 world) const;
    /// World positions of the current (or last) touch.
    Vec2 getTouchBeganPosition() const { return m_touchBegan; }
    Vec2 getTouchMovePosition() const { return m_touchMoved; }
    Vec2 getTouchEndPosition() const { return m_touchEnded; }

    /// Deep copy without callbacks; the copy has no parent and is not running.
    std::shared_ptr<Widget> clone() const;

    /// Whether this widget clips its children's drawing and touches to its rectangle.
    bool isClippingEnabled() const { return m_clipping; }
    virtual void setClippingEnabled(bool clipping) { m_clipping = clipping; }

    // --- touch, called by the dispatcher (and by children handing touches on) -------------
    /// True when the widget takes the touch.
    bool touchBegan(Vec2 world);
    void touchMoved(Vec2 world);
    void touchEnded(Vec2 world);
    void touchCancelled(Vec2 world);
    /// Ends the current touch as cancelled: Canceled to the callback, highlight off. Later
    /// phases of that touch are ignored. No-op without a touch.
    void cancelTouch();
    bool hasTouch() const { return m_hasTouch; }

protected:
    /// A fresh instance of the same type, for clone().
    virtual std::shared_ptr<Widget> createCloneInstance() const;
    /// Copies this type's state from `from` (same dynamic type); overrides call the base first.
    virtual void copySpecialProperties(const Widget& from);
    /// Children that clone() should not copy (a type's own parts, made by its constructor).
    virtual bool isOwnPart(const Node& child) const;

    /// Hooks for types that act on touches; the base fires the callbacks after them.
    virtual void onTouchBeganHook(Vec2 world) { (void)world; }
    virtual void onTouchMovedHook(Vec2 world) { (void)world; }
    virtual void onTouchEndedHook(Vec2 world, bool inside) { (void)world; (void)inside; }
    virtual void onTouchCancelledHook() {}
    virtual void onHighlightChanged() {}
    virtual void onEnabledChanged() {}
    virtual void onBrightChanged() {}
    /// True for a type that hears the touches its descendants take (a scroll view).
    virtual bool wantsChildTouches() const { return false; }
    /// The nearest such ancestor hears every phase of a touch a descendant took.
    virtual void interceptTouch(TouchEventType type, Widget& sender, Vec2 world)
    {
        (void)type; (void)sender; (void)world;
    }

    /// Types that override these must call them: they register and end touches.
    void onEnter() override;
    void onExit() override;

    void fireTouch(TouchEventType type);
    void fireClick();
    void setHighlighted(bool highlighted);

private:
    friend class ScrollView;
    void registerReceiver();
    void propagate(TouchEventType type, Vec2 world);
    static void copyTree(const Widget& from, Widget& to);

    bool m_touchEnabled = false;
    bool m_swallowTouches = true;
    bool m_enabled = true;
    bool m_bright = true;
    bool m_highlighted = false;
    bool m_clipping = false;
    SpriteRenderMode m_renderMode = SpriteRenderMode::Plain;
    bool m_hasTouch = false;
    bool m_forwarding = false; // handing the current touch on, even after it was cancelled here
    Vec2 m_touchBegan;
    Vec2 m_touchMoved;
    Vec2 m_touchEnded;
    TouchCallback m_touchCallback;
    ClickCallback m_clickCallback;
    std::shared_ptr<TouchReceiver> m_receiver; // registered with the director's dispatcher
};

using WidgetPtr = std::shared_ptr<Widget>;

} // namespace platform::ui
