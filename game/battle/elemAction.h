#pragma once
// Element flights: a collected picture flying into its target's icon, and the time of any
// straight flight from its distance and a speed. Plain functions; timings from the action
// table's record 1001.
#include <functional>
#include <optional>

#include "platform/core/Geometry.h"

namespace platform {
class Node;
}

namespace battle::elemAction {

/// Pixels per second of a flight without a speed of its own.
inline constexpr double kDefaultSpeed = 1300;

/// Seconds of a straight flight: the distance over the speed (kDefaultSpeed when none).
double effMoveTimeJudge(platform::Vec2 from, platform::Vec2 to, std::optional<double> speed = std::nullopt);

/// Scales the picture (record 1001's scale1 in time1, then scale2 in time2), flies it straight to
/// `target` (in its parent's space), then removes it and calls done (when given) on that frame.
void playHideLayerCollAction(platform::Node& picture, platform::Vec2 target, std::function<void()> done = {});

} // namespace battle::elemAction
