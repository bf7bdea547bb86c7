/*
 * Bends the progress of a wrapped interval action. Ease::update() passes t through easeCurve() and
 * hands the result to the inner action, which changes the node; start() and stop() are forwarded
 * too. With a null inner action the duration is zero and the calls have no effect on the node.
 */
#include "platform/scene/Ease.h"

#include <cmath>

namespace platform {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// Four parabolas, each shifted to its own low point and raised so that neighbours meet: at t = 1 /
// 2.75 the first gives 1, and the second gives 0.25 + 0.75 = 1.
float bounceOut(float t)
{
    if (t < 1.0f / 2.75f) {
        return 7.5625f * t * t;
    }
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

} // namespace

float easeCurve(EaseKind kind, float t, float rate)
{
    // The ends are exact for every curve, so an eased action still lands on its end value.
    if (t <= 0.0f) {
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    switch (kind) {
    case EaseKind::In: return std::pow(t, rate);
    case EaseKind::Out: return std::pow(t, 1.0f / rate);
    case EaseKind::InOut: {
        const float u = t * 2.0f;
        return u < 1.0f ? 0.5f * std::pow(u, rate) : 1.0f - 0.5f * std::pow(2.0f - u, rate);
    }
    case EaseKind::SineIn: return 1.0f - std::cos(t * kPi / 2.0f);
    case EaseKind::SineOut: return std::sin(t * kPi / 2.0f);
    case EaseKind::SineInOut: return -0.5f * (std::cos(kPi * t) - 1.0f);
    case EaseKind::BackIn: {
        constexpr float s = 1.70158f;
        // Dips below 0 early on: t = 0.3 gives about -0.08. The inner action must therefore accept
        // progress outside 0..1.
        return t * t * ((s + 1.0f) * t - s);
    }
    case EaseKind::BackOut: {
        constexpr float s = 1.70158f;
        const float u = t - 1.0f;
        return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
    case EaseKind::BounceOut: return bounceOut(t);
    case EaseKind::ElasticOut: {
        constexpr float period = 0.3f;
        return std::pow(2.0f, -10.0f * t) * std::sin((t - period / 4.0f) * (2.0f * kPi) / period) + 1.0f;
    }
    }
    return t;
}

Ease::Ease(IntervalActionPtr action, EaseKind kind, float rate)
    : IntervalAction(action ? action->getDuration() : 0.0f), m_action(std::move(action)), m_kind(kind), m_rate(rate)
{
    if (m_action) {
        // Taken over from the inner action so that both agree on their length in steps.
        m_ticks = m_action->getTicks();
    }
}

void Ease::start(Node& target)
{
    IntervalAction::start(target);
    if (m_action) {
        m_action->start(target);
    }
}

void Ease::update(float t)
{
    if (m_action) {
        m_action->update(easeCurve(m_kind, t, m_rate));
    }
}

void Ease::stop()
{
    if (m_action) {
        m_action->stop();
    }
    IntervalAction::stop();
}

} // namespace platform
