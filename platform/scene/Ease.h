#pragma once
// Easing: an action run along a curve of its progress. Every curve maps 0 to 0 and 1 to 1
// exactly, so the eased action still ends on its exact end value; Back and Elastic overshoot
// in between.
#include "platform/scene/Action.h"

#include <memory>

namespace platform {

enum class EaseKind {
    In,        ///< t^rate
    Out,       ///< t^(1/rate)
    InOut,     ///< t^rate, mirrored at half way
    SineIn,
    SineOut,
    SineInOut,
    BackIn,
    BackOut,
    BounceOut,
    ElasticOut,
};

/// The curve itself; rate is used by In, Out and InOut.
float easeCurve(EaseKind kind, float t, float rate = 2.0f);

class Ease : public IntervalAction {
public:
    Ease(IntervalActionPtr action, EaseKind kind, float rate = 2.0f);
    static std::shared_ptr<Ease> create(IntervalActionPtr action, EaseKind kind, float rate = 2.0f)
    {
        return std::make_shared<Ease>(std::move(action), kind, rate);
    }
    void start(Node& target) override;
    void update(float t) override;
    void stop() override;

private:
    IntervalActionPtr m_action;
    EaseKind m_kind;
    float m_rate;
};

} // namespace platform
