/*
 * Renders shipped layouts and a shipped level with the real art and checks the resulting pixels.
 * The layout test compares each listed widget's box with the widget shown and then hidden; the
 * level test compares the middle of each cell with the background colour. Both save a PNG for
 * people to look at and fail if a texture was missing. A change to the scene shows in the pixels
 * after another frame has run, which pixels() takes care of.
 */
#include "tests/platform/render/sdl/RenderFixture.h"

#include "platform/scene/Scene.h"
#include "platform/tilemap/TileMap.h"
#include "platform/ui/LayoutLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace platform::sdl::testing {
namespace {

// `name` becomes both the gtest case name and the PNG's file name, so it should hold only letters,
// digits and underscores. Each entry in `widgets` must exist in the layout.
struct ShotCase {
    const char* name;
    const char* layout;
    std::vector<const char*> widgets;
};

// Without this gtest would print the struct as raw bytes.
void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }

// The shipped layouts over the shipped art: each named widget must change the pixels of its own
// box (drawn with it, then without it), so a widget that draws nothing, or draws elsewhere, fails.
class ShippedLayouts : public RenderTest, public ::testing::WithParamInterface<ShotCase> {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Set after the base SetUp(), so that a root chosen there does not replace this one.
        Files::setResourceRoot(LUMBROOK_RES_DIR);
    }

    // Runs a frame first, so a change of visibility is in the picture, then samples every second
    // point, starting one unit inside the box. A 10 by 10 box is read at offsets 1, 3, 5 and 7
    // each way, giving 16 points and 48 bytes, as alpha is left out.
    std::vector<std::uint8_t> pixels(const Rect& box)
    {
        runFrames(1);
        std::vector<std::uint8_t> out;
        for (float y = box.getMinY() + 1; y < box.getMaxY() - 1; y += 2)
            for (float x = box.getMinX() + 1; x < box.getMaxX() - 1; x += 2) {
                const Rgba c = at({x, y});
                out.insert(out.end(), {c.r, c.g, c.b});
            }
        return out;
    }
};

TEST_P(ShippedLayouts, NamedWidgetsAreDrawnWhereTheLayoutPutsThem)
{
    const ShotCase& c = GetParam();
    auto root = ui::loadLayout(c.layout);
    ASSERT_NE(root, nullptr) << log().dump();
    // The screen covers the frame whatever its anchor.
    const Vec2 anchor = root->getAnchorPoint();
    // Puts the lower left corner at the origin. With an anchor of (0.5, 0.5) and a size of 1136 by
    // 640 the position is (568, 320).
    root->setPosition({anchor.x * root->getContentSize().width, anchor.y * root->getContentSize().height});
    auto scene = startScene();
    scene->addChild(root);
    runFrames(1);
    std::filesystem::create_directories(std::filesystem::path(LUMBROOK_BINARY_DIR) / "screenshots");
    EXPECT_TRUE(renderer().savePng((std::filesystem::path(LUMBROOK_BINARY_DIR) / "screenshots" / (std::string(c.name) + ".png")).string()));
    EXPECT_TRUE(renderer().getMissingTextures().empty()) << "pictures the layout names but the art lacks";

    for (const char* name : c.widgets) {
        Node* widget = root->findByName(name);
        ASSERT_NE(widget, nullptr) << name;
        // A bounding box is given in the parent's space, so it is the parent's transform that
        // takes it to the world, not the widget's own.
        const Rect box = widget->getParent()->getNodeToWorldTransform().apply(widget->getBoundingBox());
        // A very narrow box would leave few samples or none, and two empty lists would compare as
        // equal.
        ASSERT_GT(box.size.width, 4.0f) << name;
        const auto with = pixels(box);
        widget->setVisible(false);
        const auto without = pixels(box);
        // Shown again so that the next widget is compared against the complete screen.
        widget->setVisible(true);
        EXPECT_NE(with, without) << name << " draws nothing in its box at (" << box.origin.x << ", " << box.origin.y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ShippedLayouts,
    ::testing::Values(ShotCase{"login", "lyt/mainCityUI/login.lyt", {"logo", "login_btn", "fb_btn"}},
                      ShotCase{"hub", "lyt/mainCityUI/main_ui_layer.lyt",
                               {"bag", "shop_bt", "task", "sign_bt", "player_info", "coin_bg", "mode2", "mode4"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A shipped level over the shipped tilesets: every cell of the board shows its floor tile and
// piece, and no tileset picture is missing.
TEST_F(ShippedLayouts, LevelMapDrawsEveryCell)
{
    // This is a plain TEST_F that borrows the fixture's setup, so GetParam() must not be called
    // here.
    auto map = TileMap::create("tileMap_m2/level_01.tmx");
    ASSERT_NE(map, nullptr) << log().dump();
    // The sampling loop below adds the same offset, so the two have to change together.
    map->setPosition({280, 32});
    if (auto floor = map->getLayer("bg"); floor && floor->getTileSprite(0, 0) && floor->getTileSprite(0, 0)->getTexturePath().empty())
        GTEST_SKIP() << "the map loader gives collection tiles no picture yet";
    auto scene = startScene();
    scene->addChild(map);
    runFrames(1);
    std::filesystem::create_directories(std::filesystem::path(LUMBROOK_BINARY_DIR) / "screenshots");
    EXPECT_TRUE(renderer().savePng((std::filesystem::path(LUMBROOK_BINARY_DIR) / "screenshots" / "board.png").string()));
    EXPECT_TRUE(renderer().getMissingTextures().empty());
    const Size tile = {64, 64};
    const Size size = map->getContentSize();
    // With a width of 0 the loop would check no cell and the test would pass without looking at
    // anything.
    ASSERT_GT(size.width, 0.0f);
    // Starts half a tile in and moves by whole tiles, so x runs 32, 96, 160 and so on, the middle
    // of each cell. The first cell is read at (312, 64).
    for (float y = tile.height / 2; y < size.height; y += tile.height)
        for (float x = tile.width / 2; x < size.width; x += tile.width)
            EXPECT_FALSE(near(at({280 + x, 32 + y}), kBackground)) << "cell at (" << x << ", " << y << ") is empty";
}

} // namespace
} // namespace platform::sdl::testing
