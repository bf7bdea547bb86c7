#pragma once
// The frame animation action: shows an Animation's frames on its Sprite target, each for its
// share of the time, loops included, and ends on the last frame (the first is not restored).
// Timing is the action system's: whole ticks, the last frame set on the last step, nothing
// finished inside the call that runs it. Run on a node that is not a Sprite it only waits.
#include <memory>

#include "platform/scene/Action.h"
#include "platform/sprite/Animation.h"

namespace platform {

class Animate : public IntervalAction {
public:
    explicit Animate(AnimationPtr animation);
    static std::shared_ptr<Animate> create(AnimationPtr animation) { return std::make_shared<Animate>(std::move(animation)); }

    const AnimationPtr& getAnimation() const { return m_animation; }

    void start(Node& target) override;
    void update(float t) override;

private:
    AnimationPtr m_animation;
    std::size_t m_shown = static_cast<std::size_t>(-1);
};

} // namespace platform
