#pragma once
// A scroll view: a visible rectangle (its content size) over an inner container whose size sets
// how far it scrolls. Children added to the scroll view go into the inner container, whose
// origin is its lower-left corner; the container's position is its offset in the view, from
// (view - inner) (scrolled to the end) up to 0 on each scrolling axis.
//
// Dragging: a touch that starts on the view (or on a widget inside it, which hands its touch on)
// and moves more than kDragThreshold along a scrolling direction starts a drag. The drag cancels
// the touch for every other receiver holding it (the button under the finger gets Canceled, and
// no click), then moves the container with the finger, clamped to its range. No inertia: the
// container stops where the finger lets go, so play is the same at any frame rate.
//
// Percent: vertical 0 is the top of the inner container in view, 100 the bottom; horizontal 0 the
// left, 100 the right. jumpTo* moves now; scrollTo* moves over whole frames by the director's
// scheduler, and the last frame lands exactly on the target.
//
// Clipping (on by default) hides and makes untouchable what lies outside the view.
#include "platform/core/Color.h"
#include "platform/ui/Panel.h"

#include <cstdint>
#include <functional>

namespace platform::ui {

class ScrollView : public Panel {
public:
    enum class Direction { None, Vertical, Horizontal, Both };
    enum class EventType {
        ScrollToTop,
        ScrollToBottom,
        ScrollToLeft,
        ScrollToRight,
        Scrolling,       ///< the finger moved the container
        ContainerMoved,  ///< the container moved, by any cause
        ScrollingBegan,  ///< a drag started
        ScrollingEnded,  ///< a drag ended
        AutoscrollEnded, ///< a scrollTo* reached its target
    };
    using Callback = std::function<void(ScrollView& sender, EventType type)>;

    /// Design units a touch must move before it is a drag.
    static constexpr float kDragThreshold = 7.0f;

    ScrollView();
    static std::shared_ptr<ScrollView> create();

    void setDirection(Direction direction) { m_direction = direction; }
    Direction getDirection() const { return m_direction; }

    /// The container; add children through the scroll view's addChild.
    Panel& getInnerContainer() const { return *m_inner; }
    /// Never smaller than the view: a smaller size is raised to it.
    void setInnerContainerSize(Size size);
    Size getInnerContainerSize() const { return m_inner->getContentSize(); }
    /// Clamped to the scroll range on scrolling axes; other axes are left as they are.
    void setInnerContainerPosition(Vec2 position);
    Vec2 getInnerContainerPosition() const { return m_inner->getPosition(); }
    void setContentSize(Size size) override;

    // Children go into the inner container (these hide Node's forms of the same name).
    void addChild(std::shared_ptr<Node> child);
    void addChild(std::shared_ptr<Node> child, float z);
    void addChild(std::shared_ptr<Node> child, float z, int tag);
    void addChild(std::shared_ptr<Node> child, float z, std::string name);
    void removeAllChildren(bool cleanup = true);
    const std::vector<std::shared_ptr<Node>>& getChildren() const { return m_inner->getChildren(); }
    std::size_t getChildrenCount() const { return m_inner->getChildrenCount(); }
    Node* getChildByName(std::string_view name) const { return m_inner->getChildByName(name); }
    Node* getChildByTag(int tag) const { return m_inner->getChildByTag(tag); }

    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void jumpToPercentBothDirection(Vec2 percent);
    void scrollToTop(float seconds, bool attenuated = true);
    void scrollToBottom(float seconds, bool attenuated = true);
    void scrollToPercentVertical(float percent, float seconds, bool attenuated = true);
    void scrollToPercentHorizontal(float percent, float seconds, bool attenuated = true);
    void stopAutoScroll();
    bool isAutoScrolling() const { return m_autoTicks > 0; }
    /// 0..100 as above; 0 when the axis cannot scroll.
    float getScrolledPercentVertical() const;
    float getScrolledPercentHorizontal() const;

    bool isDragging() const { return m_dragging; }
    void setBounceEnabled(bool enabled) { m_bounce = enabled; }
    bool isBounceEnabled() const { return m_bounce; }
    void setScrollBarEnabled(bool enabled) { m_scrollBar = enabled; }
    bool isScrollBarEnabled() const { return m_scrollBar; }

    void addEventListener(Callback callback) { m_callback = std::move(callback); }

protected:
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget& from) override;
    bool isOwnPart(const Node& child) const override;
    void onTouchBeganHook(Vec2 world) override;
    void onTouchMovedHook(Vec2 world) override;
    void onTouchEndedHook(Vec2 world, bool inside) override;
    void onTouchCancelledHook() override;
    bool wantsChildTouches() const override { return true; }
    void interceptTouch(TouchEventType type, Widget& sender, Vec2 world) override;
    void onExit() override;

private:
    bool scrollsX() const { return m_direction == Direction::Horizontal || m_direction == Direction::Both; }
    bool scrollsY() const { return m_direction == Direction::Vertical || m_direction == Direction::Both; }
    Vec2 minOffset() const;
    void moveInner(Vec2 position, bool byFinger);
    void trackBegan(Vec2 world);
    void trackMoved(Vec2 world, Widget& holder);
    void trackEnded();
    void startDrag(Widget& holder);
    void autoScrollTo(Vec2 target, float seconds, bool attenuated);
    void autoScrollStep();
    void send(EventType type);

    std::shared_ptr<Panel> m_inner;
    Direction m_direction = Direction::Vertical;
    bool m_bounce = false;
    bool m_scrollBar = true;
    Callback m_callback;

    bool m_tracking = false;
    bool m_dragging = false;
    bool m_cancelling = false; // cancelling the others: their echoes are not this drag's end
    std::uint64_t m_trackFrame = 0;
    Vec2 m_trackStart;
    Vec2 m_innerAtStart;

    Vec2 m_autoFrom;
    Vec2 m_autoTo;
    int m_autoTicks = 0;
    int m_autoElapsed = 0;
    bool m_autoAttenuated = true;
};

using ScrollViewPtr = std::shared_ptr<ScrollView>;

} // namespace platform::ui
