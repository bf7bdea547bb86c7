#include "platform/sprite/Animate.h"

#include <algorithm>
#include <cmath>

#include "platform/sprite/Sprite.h"

namespace platform {

Animate::Animate(AnimationPtr animation)
    : IntervalAction(animation ? animation->getDuration() : 0.0f)
    , m_animation(std::move(animation))
{
}

void Animate::start(Node& target)
{
    IntervalAction::start(target);
    m_shown = static_cast<std::size_t>(-1);
    update(0.0f);
}

void Animate::update(float t)
{
    auto* sprite = dynamic_cast<Sprite*>(m_target);
    if (!sprite || !m_animation || m_animation->getFrames().empty())
        return;
    const auto& frames = m_animation->getFrames();
    const std::size_t count = frames.size();
    const std::size_t total = count * m_animation->getLoops();
    // The small bias keeps a tick that lands exactly on a frame boundary from showing the
    // previous frame through rounding.
    const double slot = std::floor(static_cast<double>(t) * static_cast<double>(total) + 1e-4);
    const std::size_t unit = std::min(total - 1, static_cast<std::size_t>(std::max(0.0, slot)));
    const std::size_t index = unit % count;
    if (index != m_shown) {
        sprite->setSpriteFrame(frames[index]);
        m_shown = index;
    }
}

} // namespace platform
