/*
 * Gives scene nodes touch handling, enabled, bright and highlighted states, and deep copying. A
 * widget registers a receiver with the dispatcher when it is running and touchable; the receiver's
 * calls run through touchBegan(), touchMoved() and touchEnded() or touchCancelled(). Each phase
 * updates the state, then runs the subclass hook, then the listener, and last passes the touch to
 * the nearest ancestor that wants child touches. clone() builds an instance of the same type,
 * copies node state and special properties, then the children.
 */
#include "platform/ui/Widget.h"

#include "platform/scene/Director.h"
#include "platform/scene/Touch.h"

#include <typeinfo>

namespace platform::ui {
namespace {

void copyNodeState(const Node& from, Node& to)
{
    to.setName(from.getName());
    to.setTag(from.getTag());
    to.setLocalZOrder(from.getLocalZOrder());
    to.setAnchorPoint(from.getAnchorPoint());
    to.setContentSize(from.getContentSize());
    to.setPosition(from.getPosition());
    to.setScale(from.getScaleX(), from.getScaleY());
    to.setRotation(from.getRotation());
    to.setVisible(from.isVisible());
    to.setOpacity(from.getOpacity());
    to.setColor(from.getColor());
}

// Plain nodes (grouping nodes a screen added) are copied; other node types are not ours to copy.
std::shared_ptr<Node> cloneAny(const Node& from)
{
    if (const auto* w = dynamic_cast<const Widget*>(&from))
        return w->clone();
    // Compares the exact type, so a class derived from Node gives null, and its whole subtree is
    // left out of the copy.
    if (typeid(from) != typeid(Node))
        return nullptr;
    auto copy = Node::create();
    copyNodeState(from, *copy);
    for (const auto& child : from.getChildren()) {
        if (auto c = cloneAny(*child))
            copy->addChild(std::move(c), child->getLocalZOrder());
    }
    return copy;
}

} // namespace

Widget::Widget() = default;
Widget::~Widget() = default;

std::shared_ptr<Widget> Widget::create() { return std::make_shared<Widget>(); }

void Widget::setTouchEnabled(bool enabled)
{
    if (enabled == m_touchEnabled)
        return;
    m_touchEnabled = enabled;
    // Before the widget runs, only the flag is set and onEnter() registers later. Turning touch
    // off keeps the receiver and just disables it.
    if (enabled && isRunning())
        registerReceiver();
    if (m_receiver)
        (*m_receiver).enabled = m_touchEnabled && m_enabled;
}

void Widget::setSwallowTouches(bool swallow)
{
    m_swallowTouches = swallow;
    if (m_receiver)
        (*m_receiver).swallow = swallow;
}

void Widget::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_receiver)
        (*m_receiver).enabled = m_touchEnabled && m_enabled;
    // Dropped before the hook, so onEnabledChanged() finds the widget not highlighted.
    if (!enabled)
        setHighlighted(false);
    onEnabledChanged();
}

void Widget::setBright(bool bright)
{
    if (bright == m_bright)
        return;
    m_bright = bright;
    onBrightChanged();
}

void Widget::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    onHighlightChanged();
}

bool Widget::hitTest(Vec2 world) const
{
    const Size size = getContentSize();
    // Tested in the widget's own space, so its position, scale and rotation are accounted for.
    if (!Rect(0.0f, 0.0f, size.width, size.height).containsPoint(convertToNodeSpace(world)))
        return false;
    // A point must also lie inside every clipping ancestor; a button scrolled out of a clipping
    // panel's box cannot be hit, though its own box contains the point.
    for (const Node* n = getParent(); n; n = n->getParent()) {
        const auto* w = dynamic_cast<const Widget*>(n);
        if (w && w->isClippingEnabled()) {
            const Size s = w->getContentSize();
            if (!Rect(0.0f, 0.0f, s.width, s.height).containsPoint(w->convertToNodeSpace(world)))
                return false;
        }
    }
    return true;
}

void Widget::onEnter()
{
    if (m_touchEnabled)
        registerReceiver();
}

void Widget::onExit()
{
    // A touch held when the widget leaves the screen ends here; it gets no later phases, so the
    // scroll view it hands the touch on to hears the end now. (Exit runs before the detach.)
    if (m_forwarding)
        propagate(TouchEventType::Canceled, m_touchMoved);
    m_forwarding = false;
    // Only the flag and the highlight are reset; neither the cancel hook nor the widget's own
    // touch listener is called here.
    if (m_hasTouch) {
        m_hasTouch = false;
        setHighlighted(false);
    }
}

void Widget::registerReceiver()
{
    auto& dispatcher = Director::getInstance().getTouchDispatcher();
    // Entering the scene again reuses a receiver the dispatcher still has; otherwise a new one is
    // made.
    if (m_receiver && dispatcher.hasReceiver((*m_receiver)))
        return;
    auto receiver = std::make_shared<TouchReceiver>();
    // The dispatcher keeps this widget alive while it calls in, and drops the receiver when the
    // widget is destroyed, so a raw pointer back is safe here.
    receiver->onBegan = [this](const Touch& t) { return touchBegan(t.location); };
    receiver->onMoved = [this](const Touch& t) { touchMoved(t.location); };
    receiver->onEnded = [this](const Touch& t) { touchEnded(t.location); };
    receiver->onCancelled = [this](const Touch& t) { touchCancelled(t.location); };
    receiver->hitTest = [this](Vec2 world) { return hitTest(world); };
    // Setters called before registration changed only the fields, so the receiver takes their
    // current values here.
    receiver->swallow = m_swallowTouches;
    receiver->enabled = m_touchEnabled && m_enabled;
    dispatcher.addReceiver(*this, receiver);
    m_receiver = std::move(receiver);
}

bool Widget::touchBegan(Vec2 world)
{
    // Returning false declines the touch.
    if (!m_touchEnabled || !m_enabled || !isRunning() || !hitTest(world))
        return false;
    auto self = shared_from_this();
    m_hasTouch = true;
    // Kept apart from m_hasTouch: cancelTouch() ends the widget's own part in the touch but leaves
    // this set, so the ancestor still hears the remaining moves and the end.
    m_forwarding = true;
    m_touchBegan = m_touchMoved = world;
    setHighlighted(true);
    onTouchBeganHook(world);
    fireTouch(TouchEventType::Began);
    propagate(TouchEventType::Began, world);
    return true;
}

void Widget::touchMoved(Vec2 world)
{
    // Holds the widget through the whole phase, as a hook or listener may drop the last other
    // reference and members are still used afterwards.
    auto self = shared_from_this();
    if (m_hasTouch) {
        m_touchMoved = world;
        // The highlight goes off when the finger slides out and comes back when it returns.
        setHighlighted(hitTest(world));
        onTouchMovedHook(world);
        fireTouch(TouchEventType::Moved);
    }
    propagate(TouchEventType::Moved, world);
}

void Widget::touchEnded(Vec2 world)
{
    auto self = shared_from_this();
    if (m_hasTouch) {
        // Cleared before any callback, so a cancelTouch() made from one returns at once and no
        // second end is reported.
        m_hasTouch = false;
        m_touchEnded = world;
        // Measured before the callbacks, which could move or remove the widget and change the
        // answer.
        const bool inside = hitTest(world);
        setHighlighted(false);
        onTouchEndedHook(world, inside);
        if (inside) {
            fireTouch(TouchEventType::Ended);
            fireClick();
        } else {
            // A release outside is a cancel for this widget's listener and makes no click, yet the
            // ancestor below still gets Ended.
            fireTouch(TouchEventType::Canceled);
        }
    }
    propagate(TouchEventType::Ended, world);
    m_forwarding = false;
}

void Widget::touchCancelled(Vec2 world)
{
    auto self = shared_from_this();
    if (m_hasTouch) {
        m_touchEnded = world;
        cancelTouch();
    }
    propagate(TouchEventType::Canceled, world);
    m_forwarding = false;
}

void Widget::cancelTouch()
{
    if (!m_hasTouch)
        return;
    auto self = shared_from_this();
    m_hasTouch = false;
    setHighlighted(false);
    onTouchCancelledHook();
    fireTouch(TouchEventType::Canceled);
}

void Widget::propagate(TouchEventType type, Vec2 world)
{
    if (!m_forwarding)
        return;
    // Stops at the first ancestor that wants child touches; one further up gets nothing from this
    // widget.
    for (Node* n = getParent(); n; n = n->getParent()) {
        if (auto* w = dynamic_cast<Widget*>(n); w && w->wantsChildTouches()) {
            auto keep = w->shared_from_this();
            w->interceptTouch(type, *this, world);
            return;
        }
    }
}

void Widget::fireTouch(TouchEventType type)
{
    if (!m_touchCallback)
        return;
    // A copy: the callback may replace or drop itself, or remove this widget.
    auto callback = m_touchCallback;
    callback(*this, type);
}

void Widget::fireClick()
{
    if (!m_clickCallback)
        return;
    auto callback = m_clickCallback;
    callback(*this);
}

std::shared_ptr<Widget> Widget::clone() const
{
    // The virtual call picks the concrete type. A subclass with state of its own overrides both
    // this and copySpecialProperties(), whose static_cast relies on source and copy being the same
    // type.
    auto copy = createCloneInstance();
    copyTree(*this, *copy);
    return copy;
}

std::shared_ptr<Widget> Widget::createCloneInstance() const { return std::make_shared<Widget>(); }

void Widget::copySpecialProperties(const Widget& from)
{
    // Uses the setters, so a changed value also reaches the receiver and the change hooks. The
    // touch and click callbacks are not copied; a clone starts without listeners.
    setTouchEnabled(from.m_touchEnabled);
    setSwallowTouches(from.m_swallowTouches);
    setEnabled(from.m_enabled);
    setBright(from.m_bright);
    setClippingEnabled(from.m_clipping);
    m_renderMode = from.m_renderMode;
}

bool Widget::isOwnPart(const Node& child) const
{
    (void)child;
    return false;
}

void Widget::copyTree(const Widget& from, Widget& to)
{
    copyNodeState(from, to);
    // Comes after the node state, so a type that derives its size, like a text label, has the last
    // word on it.
    to.copySpecialProperties(from);
    // Node's getChildren: a scroll view's own children are its parts, copied by the type itself.
    for (const auto& child : from.Node::getChildren()) {
        // The copy's constructor has already made its own parts; copying them too would double
        // them.
        if (from.isOwnPart(*child))
            continue;
        // A child that cannot be cloned gives null and is skipped, and its siblings are still
        // copied.
        if (auto c = cloneAny(*child))
            to.Node::addChild(std::move(c), child->getLocalZOrder());
    }
}

} // namespace platform::ui
