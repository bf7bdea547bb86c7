/*
 * Moves an inner panel behind a clipped view, by direct calls, by timed scrolling or by a finger.
 * These routes meet in one mover that sets the position and reports it to the listener; resizing
 * sets the position itself and stays silent. Touches come from the view's own hooks or from child
 * widgets handing theirs on, and both feed the same tracking state. A drag starts past the
 * threshold, stops timed scrolling and takes the touch from its other holders. Listener callbacks
 * run in the middle of these steps, so state is settled before they are called where it matters.
 */
#include "platform/ui/ScrollView.h"

#include "platform/scene/Director.h"
#include "platform/scene/Touch.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {
namespace {

// Scheduling and unscheduling must use the same key, or the step would keep running.
constexpr const char* kAutoScrollKey = "ui.autoscroll";

} // namespace

ScrollView::ScrollView()
{
    setClippingEnabled(true);
    m_inner = Panel::create();
    // A panel takes touches by default, and the container would swallow those meant for the view.
    m_inner->setTouchEnabled(false);
    // The Node form is needed here: this class's own addChild would put the container into itself.
    Node::addChild(m_inner);
}

std::shared_ptr<ScrollView> ScrollView::create() { return std::make_shared<ScrollView>(); }

// The view's size goes first, because the container is then raised to it and clamped against it.
void ScrollView::setContentSize(Size size)
{
    Panel::setContentSize(size);
    setInnerContainerSize(m_inner->getContentSize());
}

void ScrollView::setInnerContainerSize(Size size)
{
    const Size view = getContentSize();
    size.width = std::max(size.width, view.width);
    size.height = std::max(size.height, view.height);
    const Size old = m_inner->getContentSize();
    m_inner->setContentSize(size);
    // Keep the top edge where it was, so a growing list keeps showing its first rows.
    Vec2 p = m_inner->getPosition();
    // Positions refer to the lower-left corner, so growth has to push it down. In a view 100 high,
    // a container growing from 100 to 250 at y = 0 moves to -150, and its top edge stays put.
    p.y -= size.height - old.height;
    const Vec2 lo = minOffset();
    p.x = std::clamp(p.x, lo.x, 0.0f);
    p.y = std::clamp(p.y, lo.y, 0.0f);
    m_inner->setPosition(p);
}

// A view of 100 over a container of 250 gives -150. The cap at 0 keeps the lower bound from
// passing the upper one in the clamps.
Vec2 ScrollView::minOffset() const
{
    const Size view = getContentSize();
    const Size inner = m_inner->getContentSize();
    return {std::min(0.0f, view.width - inner.width), std::min(0.0f, view.height - inner.height)};
}

// A running auto-scroll is not stopped here; its next step sets the position from its own path.
void ScrollView::setInnerContainerPosition(Vec2 position)
{
    const Vec2 lo = minOffset();
    if (scrollsX())
        position.x = std::clamp(position.x, lo.x, 0.0f);
    if (scrollsY())
        position.y = std::clamp(position.y, lo.y, 0.0f);
    moveInner(position, false);
}

void ScrollView::moveInner(Vec2 position, bool byFinger)
{
    const Vec2 old = m_inner->getPosition();
    // No move means no events, so a finger pushing on past the end does not repeat them.
    if (position == old)
        return;
    m_inner->setPosition(position);
    const Vec2 lo = minOffset();
    if (byFinger)
        send(EventType::Scrolling);
    send(EventType::ContainerMoved);
    if (scrollsY() && position.y != old.y) {
        // At the lowest offset the container hangs down furthest from the view's top alignment
        // point reversed: its top edge meets the view's top, hence ScrollToTop at lo.y and
        // ScrollToBottom at 0.
        if (position.y == lo.y)
            send(EventType::ScrollToTop);
        else if (position.y == 0.0f)
            send(EventType::ScrollToBottom);
    }
    if (scrollsX() && position.x != old.x) {
        if (position.x == 0.0f)
            send(EventType::ScrollToLeft);
        else if (position.x == lo.x)
            send(EventType::ScrollToRight);
    }
}

void ScrollView::send(EventType type)
{
    if (!m_callback)
        return;
    // The copy keeps the running function alive if the listener replaces itself through
    // addEventListener.
    auto callback = m_callback;
    callback(*this, type);
}

// --- children ------------------------------------------------------------------------------

void ScrollView::addChild(std::shared_ptr<Node> child) { m_inner->addChild(std::move(child)); }
void ScrollView::addChild(std::shared_ptr<Node> child, float z) { m_inner->addChild(std::move(child), z); }
void ScrollView::addChild(std::shared_ptr<Node> child, float z, int tag) { m_inner->addChild(std::move(child), z, tag); }
void ScrollView::addChild(std::shared_ptr<Node> child, float z, std::string name)
{
    m_inner->addChild(std::move(child), z, std::move(name));
}
// Empties the container but leaves the container itself in the view.
void ScrollView::removeAllChildren(bool cleanup) { m_inner->removeAllChildren(cleanup); }

// --- percent -------------------------------------------------------------------------------

void ScrollView::jumpToTop() { jumpToPercentVertical(0.0f); }
void ScrollView::jumpToBottom() { jumpToPercentVertical(100.0f); }
void ScrollView::jumpToLeft() { jumpToPercentHorizontal(0.0f); }
void ScrollView::jumpToRight() { jumpToPercentHorizontal(100.0f); }

void ScrollView::jumpToPercentVertical(float percent)
{
    // Otherwise the next auto-scroll step would overwrite the jump.
    stopAutoScroll();
    const float p = std::clamp(percent, 0.0f, 100.0f);
    // Vertical percent runs against the offset: with a lowest offset of -150, 0 percent gives
    // -150, 25 gives -112.5 and 100 gives 0.
    moveInner({m_inner->getPositionX(), minOffset().y * (1.0f - p / 100.0f)}, false);
}

void ScrollView::jumpToPercentHorizontal(float percent)
{
    stopAutoScroll();
    const float p = std::clamp(percent, 0.0f, 100.0f);
    moveInner({minOffset().x * p / 100.0f, m_inner->getPositionY()}, false);
}

void ScrollView::jumpToPercentBothDirection(Vec2 percent)
{
    stopAutoScroll();
    const Vec2 lo = minOffset();
    const float px = std::clamp(percent.x, 0.0f, 100.0f);
    const float py = std::clamp(percent.y, 0.0f, 100.0f);
    moveInner({lo.x * px / 100.0f, lo.y * (1.0f - py / 100.0f)}, false);
}

float ScrollView::getScrolledPercentVertical() const
{
    const float lo = minOffset().y;
    // The inverse of the jump: -112.5 over -150 is 0.75, which reads as 25 percent. The zero check
    // also avoids dividing by zero.
    return lo == 0.0f ? 0.0f : (1.0f - m_inner->getPositionY() / lo) * 100.0f;
}

float ScrollView::getScrolledPercentHorizontal() const
{
    const float lo = minOffset().x;
    return lo == 0.0f ? 0.0f : m_inner->getPositionX() / lo * 100.0f;
}

void ScrollView::scrollToTop(float seconds, bool attenuated) { scrollToPercentVertical(0.0f, seconds, attenuated); }
void ScrollView::scrollToBottom(float seconds, bool attenuated) { scrollToPercentVertical(100.0f, seconds, attenuated); }

void ScrollView::scrollToPercentVertical(float percent, float seconds, bool attenuated)
{
    const float p = std::clamp(percent, 0.0f, 100.0f);
    // The target is fixed now from the present sizes; resizing the container during the scroll
    // does not move it.
    autoScrollTo({m_inner->getPositionX(), minOffset().y * (1.0f - p / 100.0f)}, seconds, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float seconds, bool attenuated)
{
    const float p = std::clamp(percent, 0.0f, 100.0f);
    autoScrollTo({minOffset().x * p / 100.0f, m_inner->getPositionY()}, seconds, attenuated);
}

void ScrollView::autoScrollTo(Vec2 target, float seconds, bool attenuated)
{
    // Drops the earlier scroll's schedule before its state is overwritten.
    stopAutoScroll();
    m_autoFrom = m_inner->getPosition();
    m_autoTo = target;
    m_autoTicks = Scheduler::toTicks(std::max(0.0f, seconds));
    m_autoElapsed = 0;
    m_autoAttenuated = attenuated;
    // Even a zero-length scroll lands on a later frame, never inside this call.
    Director::getInstance().getScheduler().schedule(*this, kAutoScrollKey, [this](float) { autoScrollStep(); });
}

void ScrollView::autoScrollStep()
{
    ++m_autoElapsed;
    if (m_autoElapsed >= m_autoTicks) {
        const Vec2 target = m_autoTo;
        // Stopped before the events go out, so a listener sees isAutoScrolling() false and can
        // start a new scroll that this step will not cancel.
        stopAutoScroll();
        moveInner(target, false);
        send(EventType::AutoscrollEnded);
        return;
    }
    float t = float(m_autoElapsed) / float(m_autoTicks);
    if (m_autoAttenuated)
        t = 1.0f - std::pow(1.0f - t, 3.0f);
    // Measured from the start point each time, so rounding errors do not add up.
    moveInner(m_autoFrom + (m_autoTo - m_autoFrom) * t, false);
}

// A nonzero tick count doubles as the running flag. An interrupted scroll sends no
// AutoscrollEnded.
void ScrollView::stopAutoScroll()
{
    if (m_autoTicks == 0)
        return;
    m_autoTicks = 0;
    Director::getInstance().getScheduler().unschedule(*this, kAutoScrollKey);
}

// --- dragging ------------------------------------------------------------------------------

void ScrollView::onTouchBeganHook(Vec2 world) { trackBegan(world); }
void ScrollView::onTouchMovedHook(Vec2 world) { trackMoved(world, *this); }
void ScrollView::onTouchEndedHook(Vec2 world, bool inside)
{
    (void)world;
    (void)inside;
    trackEnded();
}
void ScrollView::onTouchCancelledHook()
{
    // A cancel caused by startDrag itself must not end the drag that is starting.
    if (!m_cancelling)
        trackEnded();
}

// Child widgets' touches arrive here, with the sender passed on as the possible carrier of the
// drag. Cancels echoed during startDrag are ignored.
void ScrollView::interceptTouch(TouchEventType type, Widget& sender, Vec2 world)
{
    if (m_cancelling)
        return;
    switch (type) {
    case TouchEventType::Began: trackBegan(world); break;
    case TouchEventType::Moved: trackMoved(world, sender); break;
    case TouchEventType::Ended:
    case TouchEventType::Canceled: trackEnded(); break;
    }
}

void ScrollView::trackBegan(Vec2 world)
{
    // The same touch may arrive twice within its "began" (from a child and from this view's own
    // receiver): the repeat is ignored. A touch left open (its child removed mid-drag never
    // handed on the end) is replaced by the next one.
    const auto frame = Director::getInstance().getFrameCount();
    if (m_tracking && frame == m_trackFrame)
        return;
    m_trackFrame = frame;
    m_tracking = true;
    m_dragging = false;
    m_trackStart = world;
    // The drag offsets are applied to this position, not to the last one.
    m_innerAtStart = m_inner->getPosition();
}

void ScrollView::trackMoved(Vec2 world, Widget& holder)
{
    if (!m_tracking || m_direction == Direction::None)
        return;
    const Vec2 d = world - m_trackStart;
    if (!m_dragging) {
        // Movement across the scrolling direction does not count, so a sideways swipe on a
        // vertical list starts no drag.
        const float along = std::max(scrollsX() ? std::fabs(d.x) : 0.0f, scrollsY() ? std::fabs(d.y) : 0.0f);
        if (along <= kDragThreshold)
            return;
        startDrag(holder);
        // Callbacks run by startDrag may have ended the tracking, for example by taking the view
        // out of the scene.
        if (!m_tracking)
            return;
    }
    // The whole distance from the touch's start counts, threshold included: a first move of 10
    // shifts the container by 10, not 3.
    Vec2 target = m_innerAtStart;
    const Vec2 lo = minOffset();
    if (scrollsX())
        target.x = std::clamp(m_innerAtStart.x + d.x, lo.x, 0.0f);
    if (scrollsY())
        target.y = std::clamp(m_innerAtStart.y + d.y, lo.y, 0.0f);
    moveInner(target, true);
}

void ScrollView::startDrag(Widget& holder)
{
    // Timed steps would otherwise pull the container away from the finger.
    stopAutoScroll();
    m_dragging = true;
    auto& dispatcher = Director::getInstance().getTouchDispatcher();
    // Keep the receiver that brings this touch here: this view's own when it holds the touch,
    // else the child's that hands it on. Everyone else holding the touch is cancelled.
    Widget* carrier = this;
    if (!m_receiver || !dispatcher.isHolding(*m_receiver))
        carrier = &holder;
    // Raised around both cancels, because they can come back through onTouchCancelledHook or
    // interceptTouch.
    m_cancelling = true;
    if (carrier->m_receiver && dispatcher.isHolding(*carrier->m_receiver))
        dispatcher.cancelOthers(*carrier->m_receiver);
    if (carrier != this)
        carrier->cancelTouch(); // its callback hears Canceled; it goes on handing the touch on
    m_cancelling = false;
    send(EventType::ScrollingBegan);
}

void ScrollView::trackEnded()
{
    if (!m_tracking)
        return;
    // Flags are cleared before the event, so the listener sees isDragging() false and a repeated
    // end does nothing. A tap that never became a drag sends no ScrollingEnded.
    m_tracking = false;
    if (m_dragging) {
        m_dragging = false;
        send(EventType::ScrollingEnded);
    }
}

void ScrollView::onExit()
{
    Panel::onExit();
    // Leaving the scene drops the touch without a ScrollingEnded event.
    m_tracking = false;
    m_dragging = false;
}

// --- clone ---------------------------------------------------------------------------------

bool ScrollView::isOwnPart(const Node& child) const { return &child == m_inner.get(); }

std::shared_ptr<Widget> ScrollView::createCloneInstance() const { return std::make_shared<ScrollView>(); }

void ScrollView::copySpecialProperties(const Widget& from)
{
    Panel::copySpecialProperties(from);
    const auto& v = static_cast<const ScrollView&>(from);
    m_direction = v.m_direction;
    m_bounce = v.m_bounce;
    m_scrollBar = v.m_scrollBar;
    // The clone's constructor has already made its container, so the source's contents are copied
    // into it. The listener and any touch or auto-scroll in progress are not copied here.
    copyTree(*v.m_inner, *m_inner);
}

} // namespace platform::ui
