#pragma once
// layoutUt: fitting the 1136 x 640 design to the visible area. Full-screen layers and masks take
// the visible area's size; main panels are scaled by the smaller of the visible width over 1136
// and the visible height over 640, so a panel fits whatever the screen's shape.
#include "platform/scene/Node.h"

namespace game::layoutUt {

/// Anchors the node at its centre and gives it the visible area's size.
void uiLayer(platform::Node& node);
/// Scales the node by min(V.width / 1136, V.height / 640) and returns that scale.
float getScale(platform::Node& node);
/// The scale getScale would apply, for a visible size.
float scaleFor(platform::Size visible);
/// Places a centre-anchored node so its unscaled box touches the parent's top-right corner,
/// moved in by dx and down by dy.
void layerRightTop(platform::Node& node, const platform::Node& parent, float dx = 0, float dy = 0);
/// The same at the bottom-right corner, moved in by dx and up by dy.
void layerRightDown(platform::Node& node, const platform::Node& parent, float dx = 0, float dy = 0);

} // namespace game::layoutUt
