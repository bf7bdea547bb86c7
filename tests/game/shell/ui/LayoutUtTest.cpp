/*
 * Checks how UI nodes are scaled, sized and placed for a given screen. The first test feeds frame
 * sizes to the director and reads back the scale and visible area in design units; the second
 * places a group in a parent's right-hand corners, with no scene needed.
 */
#include "game/shell/ui/LayoutUt.h"

#include <gtest/gtest.h>

#include "platform/testing/Harness.h"

namespace game {
namespace {

class LayoutUtTest : public platform::testing::HeadlessTest {};

TEST_F(LayoutUtTest, ScaleAndFullScreenSizeByScreenShape)
{
    struct Case {
        const char* shape;
        platform::Size frame;
        float scale;
        platform::Size visible;
    };
    // Only 3:2 is shown narrower than 1136 units, so only there does the panel shrink, to 960 /
    // 1136 = 0.845. On 4:3 the width stays 1136 and the height grows to 768 * 1136 / 1024 = 852.
    const Case cases[] = {
        {"16:9", {1920, 1080}, 1.0f, {1137.78f, 640}},
        {"2:1", {2160, 1080}, 1.0f, {1280, 640}},
        {"3:2", {960, 640}, 960.0f / 1136.0f, {960, 640}},
        {"4:3", {1024, 768}, 1.0f, {1136, 852}},
        {"1136x640", {1136, 640}, 1.0f, {1136, 640}},
    };
    for (const auto& c : cases) {
        director().setFrameSize(c.frame);
        auto panel = platform::Node::create();
        EXPECT_NEAR(layoutUt::getScale(*panel), c.scale, 1e-4) << c.shape;
        EXPECT_NEAR(panel->getScaleX(), c.scale, 1e-4) << c.shape;
        EXPECT_NEAR(panel->getScaleY(), c.scale, 1e-4) << c.shape;

        auto layer = platform::Node::create();
        layoutUt::uiLayer(*layer);
        EXPECT_NEAR(layer->getContentSize().width, c.visible.width, 0.01) << c.shape;
        EXPECT_NEAR(layer->getContentSize().height, c.visible.height, 0.01) << c.shape;
        EXPECT_EQ(layer->getAnchorPoint(), (platform::Vec2{0.5f, 0.5f})) << c.shape;
    }
}

TEST(LayoutUt, CornerPlacement)
{
    auto parent = platform::Node::create();
    parent->setContentSize({1136, 640});
    auto group = platform::Node::create();
    group->setContentSize({200, 100});
    layoutUt::layerRightTop(*group, *parent, 10, 20);
    // The margins run from the parent's edge to the group's edge, and the position is the group's
    // centre: x = 1136 - 100 - 10 = 1026, y = 640 - 20 - 50 = 570.
    EXPECT_EQ(group->getPosition(), (platform::Vec2{1136 - 100 - 10, 640 - 20 - 50}));
    layoutUt::layerRightDown(*group, *parent, 10, 20);
    EXPECT_EQ(group->getPosition(), (platform::Vec2{1136 - 100 - 10, 20 + 50}));
}

} // namespace
} // namespace game
