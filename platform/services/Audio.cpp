/*
 * Limits a volume to 0..1; NaN, which compares false with both bounds, becomes 0.
 */
#include "platform/services/Audio.h"

#include <algorithm>
#include <cmath>

namespace platform::services {

float Audio::clampVolume(float volume)
{
    if (std::isnan(volume))
        return 0.0f;
    return std::clamp(volume, 0.0f, 1.0f);
}

} // namespace platform::services
