/*
 * Fits nodes to the screen or to a parent's corner from sizes read at the call, keeping no state,
 * so a later size change needs a new call.
 */
#include "game/shell/ui/LayoutUt.h"

#include <algorithm>

#include "platform/scene/Director.h"

namespace game::layoutUt {

void uiLayer(platform::Node& node)
{
    auto& director = platform::Director::getInstance();
    const platform::Size frame = director.getFrameSize();
    const platform::Size visible = director.getWinSize();
    node.setAnchorPoint({0.5f, 0.5f});
    // Guards the divisions below against a frame without a size.
    if (frame.width <= 0 || frame.height <= 0) {
        node.setContentSize(visible);
        return;
    }
    const float rx = visible.width / frame.width;
    const float ry = visible.height / frame.height;
    // The smaller ratio keeps the frame's shape inside the visible size: a 2000 x 1000 frame in
    // 1136 x 640 gives min(0.568, 0.64), so 1136 x 568.
    const float r = ry < rx ? ry : rx;
    node.setContentSize({frame.width * r, frame.height * r});
}

float scaleFor(platform::Size visible)
{
    const auto design = platform::Director::kDesignSize;
    const float sx = visible.width / design.width;
    const float sy = visible.height / design.height;
    return sx <= sy ? sx : sy;
}

float getScale(platform::Node& node)
{
    const float s = scaleFor(platform::Director::getInstance().getVisibleSize());
    node.setScale(s);
    return s;
}

void layerRightTop(platform::Node& node, const platform::Node& parent, float dx, float dy)
{
    const platform::Size p = parent.getContentSize();
    const platform::Size n = node.getContentSize();
    // Parent 1000 x 600, node 100 x 50, dx 10, dy 20: the centre lands at (940, 555).
    node.setPosition(p.width - n.width / 2 - dx, p.height - dy - n.height / 2);
}

void layerRightDown(platform::Node& node, const platform::Node& parent, float dx, float dy)
{
    const platform::Size p = parent.getContentSize();
    const platform::Size n = node.getContentSize();
    node.setPosition(p.width - n.width / 2 - dx, dy + n.height / 2);
}

} // namespace game::layoutUt
