/*
 * Changes one property of a node over time, each action from values captured in start(). update(t)
 * works out the value from those and t alone, not from the previous frame, so rounding does not
 * build up and changes made to the same property in between are overwritten. Where t is 1 the To
 * actions set the end value itself instead of a computed one. Instant actions use the same path
 * but act once, when t reaches 1.
 */
#include "platform/scene/Actions.h"

#include "platform/scene/Node.h"

#include <cmath>

namespace platform {
namespace {

Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }

std::uint8_t lerpByte(float a, float b, float t)
{
    // Rounds to nearest and holds the byte range, since easing may overshoot: 0 to 255 gives 128
    // at t = 0.5, and at t = 1.1 about 281 becomes 255.
    const float v = std::round(a + (b - a) * t);
    return static_cast<std::uint8_t>(v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v));
}

} // namespace

void MoveTo::start(Node& target)
{
    IntervalAction::start(target);
    m_from = target.getPosition();
}

void MoveTo::update(float t)
{
    if (m_target != nullptr) {
        // At exactly 1 the stored end is used, as the float sum may miss it slightly. An eased t
        // above 1 still goes through lerp and passes the end for a while.
        m_target->setPosition(t == 1.0f ? m_to : lerp(m_from, m_to, t));
    }
}

void MoveBy::start(Node& target)
{
    IntervalAction::start(target);
    m_from = target.getPosition();
}

void MoveBy::update(float t)
{
    if (m_target != nullptr) {
        m_target->setPosition(m_from + m_delta * t);
    }
}

void ScaleTo::start(Node& target)
{
    IntervalAction::start(target);
    m_fromX = target.getScaleX();
    m_fromY = target.getScaleY();
}

void ScaleTo::update(float t)
{
    if (m_target == nullptr) {
        return;
    }
    if (t == 1.0f) {
        m_target->setScale(m_toX, m_toY);
    } else {
        m_target->setScale(m_fromX + (m_toX - m_fromX) * t, m_fromY + (m_toY - m_fromY) * t);
    }
}

void ScaleBy::start(Node& target)
{
    // Must run first, as it captures the scale the end values are built from. Each restart
    // multiplies again: a factor of 2 repeated from 1 gives 2, then 4.
    ScaleTo::start(target);
    m_toX = m_fromX * m_byX;
    m_toY = m_fromY * m_byY;
}

void RotateTo::start(Node& target)
{
    IntervalAction::start(target);
    m_from = target.getRotation();
    // Takes the shorter way round: from 350 to 10 the difference is -340, which becomes 20, so the
    // node turns through 360 to 370 and the last step sets it to 10. A difference of exactly 180
    // keeps its sign.
    float diff = std::fmod(m_to - m_from, 360.0f);
    if (diff > 180.0f) {
        diff -= 360.0f;
    } else if (diff < -180.0f) {
        diff += 360.0f;
    }
    m_diff = diff;
}

void RotateTo::update(float t)
{
    if (m_target != nullptr) {
        m_target->setRotation(t == 1.0f ? m_to : m_from + m_diff * t);
    }
}

void RotateBy::start(Node& target)
{
    IntervalAction::start(target);
    m_from = target.getRotation();
}

void RotateBy::update(float t)
{
    if (m_target != nullptr) {
        // No wrapping here, so a turn of 720 really goes round twice.
        m_target->setRotation(m_from + m_by * t);
    }
}

void FadeTo::start(Node& target)
{
    IntervalAction::start(target);
    m_from = target.getOpacity();
}

void FadeTo::update(float t)
{
    if (m_target != nullptr) {
        m_target->setOpacity(t == 1.0f ? m_to : lerpByte(m_from, m_to, t));
    }
}

void TintTo::start(Node& target)
{
    IntervalAction::start(target);
    m_from = target.getColor();
}

void TintTo::update(float t)
{
    if (m_target == nullptr) {
        return;
    }
    if (t == 1.0f) {
        m_target->setColor(m_to);
        return;
    }
    m_target->setColor(Color3B(lerpByte(m_from.r, m_to.r, t), lerpByte(m_from.g, m_to.g, t),
                               lerpByte(m_from.b, m_to.b, t)));
}

BezierTo::BezierTo(float seconds, Vec2 control, Vec2 end)
    : IntervalAction(seconds), m_c1(control), m_c2(control), m_end(end), m_cubic(false)
{
}

BezierTo::BezierTo(float seconds, Vec2 control1, Vec2 control2, Vec2 end)
    : IntervalAction(seconds), m_c1(control1), m_c2(control2), m_end(end), m_cubic(true)
{
}

void BezierTo::start(Node& target)
{
    IntervalAction::start(target);
    m_from = target.getPosition();
}

void BezierTo::update(float t)
{
    if (m_target == nullptr) {
        return;
    }
    // For a relative curve the control and end points are offsets from where the node stood at
    // start().
    const Vec2 offset = m_relative ? m_from : Vec2{};
    const Vec2 p0 = m_from;
    const Vec2 p1 = m_c1 + offset;
    const Vec2 p2 = m_c2 + offset;
    const Vec2 p3 = m_end + offset;
    if (t == 1.0f) {
        m_target->setPosition(p3);
        return;
    }
    const float u = 1.0f - t;
    Vec2 p;
    if (m_cubic) {
        // The weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8, and in the quadratic
        // form 1/4, 1/2 and 1/4.
        p = p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
    } else {
        p = p0 * (u * u) + p1 * (2.0f * u * t) + p3 * (t * t);
    }
    m_target->setPosition(p);
}

void JumpTo::start(Node& target)
{
    IntervalAction::start(target);
    m_from = target.getPosition();
    // Kept as a distance in both cases, so update() need not tell them apart.
    m_delta = m_relative ? m_to : m_to - m_from;
}

void JumpTo::update(float t)
{
    if (m_target == nullptr) {
        return;
    }
    if (t == 1.0f) {
        m_target->setPosition(m_from + m_delta);
        return;
    }
    // Each jump is a parabola over its share of the time. With 2 jumps, t = 0.25 gives phase 0.5
    // and a lift of the full height, and t = 0.5 gives phase 0, back on the straight line.
    const float phase = std::fmod(t * float(m_jumps), 1.0f);
    const float lift = m_height * 4.0f * phase * (1.0f - phase);
    m_target->setPosition(Vec2{m_from.x + m_delta.x * t, m_from.y + m_delta.y * t + lift});
}

void Blink::start(Node& target)
{
    IntervalAction::start(target);
    m_originalVisible = target.isVisible();
}

void Blink::update(float t)
{
    if (m_target == nullptr) {
        return;
    }
    if (t >= 1.0f) {
        m_target->setVisible(m_originalVisible);
        return;
    }
    // Each blink is hidden first, then shown. With 2 blinks a slice is 0.5, so t = 0.1 is hidden,
    // 0.3 shown and 0.6 hidden again.
    const float slice = 1.0f / float(m_times);
    const float m = std::fmod(t, slice);
    m_target->setVisible(m > slice / 2.0f);
}

void Blink::stop()
{
    // A blink stopped early may be in its hidden half, so visibility is put back, and before the
    // base call clears m_target.
    if (m_target != nullptr) {
        m_target->setVisible(m_originalVisible);
    }
    IntervalAction::stop();
}

void InstantAction::start(Node& target)
{
    IntervalAction::start(target);
    // Lets the action fire again on every pass of a Repeat.
    m_done = false;
}

void InstantAction::update(float t)
{
    // Easing can reach 1 more than once in a run; the flag, set before execute(), keeps it to one
    // call. The null check here also covers the execute() methods, which use m_target directly.
    if (t >= 1.0f && !m_done && m_target != nullptr) {
        m_done = true;
        execute();
    }
}

void CallFunc::execute()
{
    if (m_fn) {
        m_fn();
    }
}

void Show::execute()
{
    m_target->setVisible(true);
}

void Hide::execute()
{
    m_target->setVisible(false);
}

void RemoveSelf::execute()
{
    // The cleanup ends the run for an enclosing composite too: children placed after this one in a
    // Sequence are not run.
    m_target->removeFromParent(true);
}

} // namespace platform
