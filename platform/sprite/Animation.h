#pragma once
// A frame animation's data: pictures in order, seconds per picture and how many times it runs.
// Shared read-only by every Animate that plays it.
#include <memory>
#include <string>
#include <vector>

#include "platform/sprite/SpriteFrame.h"

namespace platform {

class Animation {
public:
    /// Seconds per frame and loop count are clamped to >= 0 and >= 1.
    Animation(std::vector<SpriteFramePtr> frames, float secondsPerFrame, unsigned loops = 1);

    /// Each name is a sheet frame or a picture path, checked with Files::exists (which counts
    /// cached frames). Null and one log line naming the first missing frame; an empty list is
    /// refused the same way.
    static std::shared_ptr<Animation> createWithNames(const std::vector<std::string>& names, float secondsPerFrame,
                                                      unsigned loops = 1);

    const std::vector<SpriteFramePtr>& getFrames() const { return m_frames; }
    float getSecondsPerFrame() const { return m_secondsPerFrame; }
    unsigned getLoops() const { return m_loops; }
    /// frames * seconds per frame * loops.
    float getDuration() const;

private:
    std::vector<SpriteFramePtr> m_frames;
    float m_secondsPerFrame;
    unsigned m_loops;
};

using AnimationPtr = std::shared_ptr<const Animation>;

} // namespace platform
