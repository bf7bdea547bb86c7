/*
 * Builds an animation from names, all or nothing: the first name that gives no frame ends the work
 * with null. The clamped values then feed the total duration, which Animate takes as its own
 * length.
 */
#include "platform/sprite/Animation.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/sprite/Sprite.h"

namespace platform {

// A loop count of 0 becomes 1; Animate relies on this when it subtracts 1 from frames times loops.
Animation::Animation(std::vector<SpriteFramePtr> frames, float secondsPerFrame, unsigned loops)
    : m_frames(std::move(frames))
    , m_secondsPerFrame(std::max(0.0f, secondsPerFrame))
    , m_loops(std::max(1u, loops))
{
}

std::shared_ptr<Animation> Animation::createWithNames(const std::vector<std::string>& names, float secondsPerFrame,
                                                      unsigned loops)
{
    if (names.empty()) {
        logError("animation: no frames");
        return nullptr;
    }
    std::vector<SpriteFramePtr> frames;
    frames.reserve(names.size());
    for (const auto& name : names) {
        // An existing name can still give null, when the file is a picture whose size cannot be
        // read.
        SpriteFramePtr frame = Files::exists(name) ? Sprite::resolveFrame(name) : nullptr;
        if (!frame) {
            logError("animation: no frame or picture \"" + name + "\"");
            return nullptr;
        }
        frames.push_back(std::move(frame));
    }
    return std::make_shared<Animation>(std::move(frames), secondsPerFrame, loops);
}

float Animation::getDuration() const
{
    // For example, 4 frames of 0.1 s run 3 times last 1.2 s.
    return static_cast<float>(m_frames.size()) * m_secondsPerFrame * static_cast<float>(m_loops);
}

} // namespace platform
