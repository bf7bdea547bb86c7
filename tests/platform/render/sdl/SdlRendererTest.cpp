/*
 * Most tests here build a small scene, run a frame through the real renderer and compare single
 * pixels with the colours painted into the source pictures. The SdlRendering fixture writes those
 * pictures as flat colours or bands, so a probe tells which part of a picture landed at a world
 * point. Scales of four and probes well inside a region keep blended edge pixels out of the
 * comparisons. A changed node shows in at() only after another runFrames, because at() reads the
 * last drawn frame.
 */
#include "tests/platform/render/sdl/RenderFixture.h"

#include "platform/scene/Scene.h"
#include "platform/sprite/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LoadingBar.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadialProgress.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace platform::sdl::testing {
namespace {

constexpr Rgba kRed{230, 40, 40, 255};
constexpr Rgba kBlue{40, 60, 230, 255};
constexpr Rgba kGreen{40, 200, 60, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

// Returns the node with its own type, so the caller can go on to set what only that widget has.
// The position is in the parent's coordinates, which match world coordinates for a direct child of
// a scene at the origin.
template <class T>
std::shared_ptr<T> place(Node& parent, std::shared_ptr<T> node, const char* name, Vec2 at)
{
    node->setName(name);
    node->setPosition(at);
    parent.addChild(node);
    return node;
}

class SdlRendering : public RenderTest {
protected:
    void SetUp() override
    {
        // The base has to run first, since root() is empty until it has picked the folder.
        RenderTest::SetUp();
        writeBands(root(), "tex/red.png", 40, 40, {kRed});
        writeBands(root(), "tex/white.png", 40, 40, {kWhite});
        writeBands(root(), "tex/green.png", 60, 30, {kGreen});
        // Columns 0 to 20 are red and 20 to 40 blue.
        writeBands(root(), "tex/lr.png", 40, 20, {kRed, kBlue});
        // lr.png turned clockwise, as a sheet stores a rotated frame: its left half on top.
        writeBands(root(), "tex/lr_rotated.png", 20, 40, {kRed, kBlue}, true);
    }
};

// The widgets the screens are built of, each found by name and drawn where it stands.
TEST_F(SdlRendering, DrawsNamedWidgetsWhereTheyStandInThePng)
{
    // The bar and the radial stand at 100 percent, so the probes around the middle of their boxes
    // are bound to meet filled pixels.
    auto scene = startScene();
    auto panel = place(*scene, ui::Panel::create(), "panel", {40, 40});
    panel->setContentSize({200, 100});
    panel->setBackGroundColor({90, 90, 160});
    place(*scene, ui::ImageView::create("tex/red.png"), "image", {400, 500});
    auto button = place(*scene, ui::Button::create("tex/green.png"), "button", {600, 300});
    button->setTitleText("Go");
    auto label = place(*scene, ui::Text::create("Lumbrook", ui::Text::kDefaultFont, 40), "label", {900, 500});
    label->setTextColor({255, 240, 120, 255});
    auto bar = place(*scene, ui::LoadingBar::create("tex/green.png", 100.0f), "bar", {300, 150});
    auto radial = place(*scene, ui::RadialProgress::create("tex/red.png"), "radial", {800, 150});
    radial->setPercent(100.0f);
    place(*scene, Sprite::create("tex/white.png"), "sprite", {1000, 300});
    auto check = place(*scene, ui::CheckBox::create("tex/green.png", "tex/red.png"), "check", {150, 300});
    check->setSelected(true);
    auto slider = place(*scene, ui::Slider::create("tex/green.png", "tex/red.png"), "slider", {1000, 100});
    slider->setPercent(60);
    runFrames(1);

    // The picture is saved and loaded again instead of being read from the target, so the saved
    // file is tested along with the drawing.
    const std::string png = (root() / "shot.png").string();
    ASSERT_TRUE(renderer().savePng(png));
    SDL_Surface* shot = IMG_Load(png.c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, 1136);
    EXPECT_EQ(shot->h, 640);
    for (const char* name : {"panel", "image", "button", "label", "bar", "radial", "sprite", "check", "slider"}) {
        const Node* node = scene->findByName(name);
        ASSERT_NE(node, nullptr) << name;
        // Somewhere in the middle of its box (a label's centre may fall between strokes).
        const Rect box = node->getParent()->getNodeToWorldTransform().apply(node->getBoundingBox());
        // One pixel that differs from the background is enough. The grid covers the middle 40
        // percent of the box in steps of a twentieth, so a drawing that was moved away from its
        // box is not found.
        bool drawn = false;
        for (float fx = 0.3f; fx <= 0.7f && !drawn; fx += 0.05f)
            for (float fy = 0.3f; fy <= 0.7f && !drawn; fy += 0.05f)
                drawn = !near(at(shot, {box.getMinX() + fx * box.size.width, box.getMinY() + fy * box.size.height}),
                              kBackground);
        EXPECT_TRUE(drawn) << name << " is not drawn where it stands";
    }
    EXPECT_TRUE(near(at(shot, {700, 500}), kBackground)) << "nothing stands there";
    // The box is green and the cross red, so red at the centre shows that the cross was drawn on
    // top.
    EXPECT_TRUE(near(at(shot, check->getWorldCenter()), kRed)) << "a selected box shows its cross";
    EXPECT_TRUE(near(at(shot, slider->convertToWorldSpace(slider->getBallPosition())), kRed)) << "the ball sits at 60%";
    SDL_FreeSurface(shot);
    // A picture that fails to load is drawn as a placeholder, which would pass the search above;
    // the error log tells the two apart.
    EXPECT_TRUE(log().unexpectedErrors().empty()) << log().dump();
}

// left and right are the colours expected on screen, after any mirroring, not those in the file.
struct FrameCase {
    const char* name;
    bool rotated;
    bool flipX;
    Rgba left;
    Rgba right;
};

// GoogleTest finds this overload by argument type and prints the case's name in place of its raw
// bytes.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class FrameMapping : public SdlRendering, public ::testing::WithParamInterface<FrameCase> {};

// A frame's pixels land the right way round whether the sheet stores it turned or the sprite is
// mirrored: the left of the sprite shows the left of the picture.
TEST_P(FrameMapping, ShowsThePictureTheRightWayRound)
{
    const FrameCase& c = GetParam();
    auto frame = std::make_shared<SpriteFrame>();
    frame->name = "lr";
    frame->texture = std::make_shared<Texture>(
        Texture{c.rotated ? "tex/lr_rotated.png" : "tex/lr.png", c.rotated ? Size(20, 40) : Size(40, 20)});
    // The rect gives the size of the upright picture even when rotated is set. The turned file is
    // 20 wide and 40 high, yet the rect stays 40 by 20, and the renderer has to swap the sides
    // when it reads the texture.
    frame->rect = Rect(0, 0, 40, 20);
    frame->rotated = c.rotated;
    frame->originalSize = {40, 20};
    auto scene = startScene();
    auto sprite = place(*scene, Sprite::createWithFrame(frame), "s", {200, 200});
    sprite->setScale(4.0f); // 160 x 80 on screen, centred on (200, 200)
    sprite->setFlippedX(c.flipX);
    runFrames(1);
    // The sprite covers x 120 to 280 and its colours meet at 200, so each probe lies 50 units from
    // the seam.
    EXPECT_TRUE(near(at({150, 200}), c.left)) << at({150, 200});
    EXPECT_TRUE(near(at({250, 200}), c.right)) << at({250, 200});
}

// The four cases are every pairing of rotated and flipX. Expected colours change with the flip and
// not with the rotation. The names end up in the test names, so they must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Frames, FrameMapping,
                         ::testing::Values(FrameCase{"plain", false, false, kRed, kBlue},
                                           FrameCase{"flipped", false, true, kBlue, kRed},
                                           FrameCase{"rotated", true, false, kRed, kBlue},
                                           FrameCase{"rotatedFlipped", true, true, kBlue, kRed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdlRendering, RotatedNodeTurnsClockwise)
{
    auto scene = startScene();
    auto sprite = place(*scene, Sprite::create("tex/lr.png"), "s", {300, 300});
    sprite->setScale(4.0f);
    sprite->setRotation(90.0f); // the picture's left now points up
    runFrames(1);
    // Turned, the sprite is 80 wide and 160 high, covering y 220 to 380 with the seam at 300. A
    // turn the other way would swap the two colours.
    EXPECT_TRUE(near(at({300, 330}), kRed)) << at({300, 330});
    EXPECT_TRUE(near(at({300, 270}), kBlue)) << at({300, 270});
}

TEST_F(SdlRendering, ColourAndOpacityCascadeIntoThePixels)
{
    auto scene = startScene();
    auto parent = place(*scene, Node::create(), "parent", {0, 0});
    // The opacity is set on the parent and the colour on the child, so the pixel is right only if
    // both reach the draw call.
    parent->setOpacity(128);
    auto sprite = place(*parent, Sprite::create("tex/white.png"), "s", {100, 100});
    sprite->setColor({255, 0, 0});
    runFrames(1);
    // Half of white-tinted-red over the background.
    const Rgba expected{Uint8((255 + kBackground.r) / 2), Uint8(kBackground.g / 2), Uint8(kBackground.b / 2), 255};
    EXPECT_TRUE(near(at({100, 100}), expected, 6)) << at({100, 100});
}

TEST_F(SdlRendering, GreyModeDrawsAGreyCopyAndLeavesTheOriginal)
{
    auto scene = startScene();
    auto grey = place(*scene, Sprite::create("tex/red.png"), "grey", {100, 100});
    grey->setRenderMode(SpriteRenderMode::Grey);
    // Uses the same file as its grey neighbour in the same frame, so a conversion that altered the
    // shared picture would show here.
    place(*scene, Sprite::create("tex/red.png"), "plain", {200, 100});
    auto button = place(*scene, ui::Button::create("tex/red.png"), "button", {300, 100});
    button->setRenderMode(SpriteRenderMode::Grey);
    runFrames(1);
    for (Vec2 p : {Vec2{100, 100}, Vec2{300, 100}}) {
        const Rgba c = at(p);
        // Equal channels rule out both the red original and the bare background of (20, 30, 40);
        // the last condition rules out plain black.
        EXPECT_TRUE(c.r == c.g && c.g == c.b && c.r > 40) << c;
    }
    EXPECT_TRUE(near(at({200, 100}), kRed));
}

TEST_F(SdlRendering, ScrollViewClipsWhatLiesOutsideIt)
{
    auto scene = startScene();
    auto view = place(*scene, ui::ScrollView::create(), "view", {100, 300});
    view->setContentSize({200, 200}); // world y 300..500
    view->setInnerContainerSize({200, 400});
    auto inside = ui::ImageView::create("tex/red.png");
    inside->setPosition({100, 350}); // scrolled to the top, the container's upper half is in view
    view->addChild(inside);
    auto below = ui::ImageView::create("tex/red.png");
    below->setPosition({100, 100}); // its lower half, below the view's bottom edge
    view->addChild(below);
    // At the top the 400-high container sits 200 below the view's origin. The first picture is
    // then at world y 300 + 350 - 200 = 450, inside the view, and the second at 300 + 100 - 200 =
    // 200, wholly beneath its edge at 300.
    view->jumpToTop();
    runFrames(1);
    EXPECT_TRUE(near(at(inside->getWorldCenter()), kRed)) << at(inside->getWorldCenter());
    EXPECT_TRUE(near(at(below->getWorldCenter()), kBackground)) << at(below->getWorldCenter());

    // Nothing moves between the two frames, so clipping alone accounts for the change at the
    // second picture.
    view->setClippingEnabled(false);
    runFrames(1);
    EXPECT_TRUE(near(at(below->getWorldCenter()), kRed)) << "unclipped, it shows";
}

TEST_F(SdlRendering, LoadingBarShowsOnlyItsFilledPart)
{
    auto scene = startScene();
    auto left = place(*scene, ui::LoadingBar::create("tex/green.png", 50.0f), "left", {200, 100});
    left->setScale(4.0f); // 240 wide: x 80..320
    auto right = place(*scene, ui::LoadingBar::create("tex/green.png", 50.0f), "right", {200, 400});
    right->setScale(4.0f);
    right->setDirection(ui::LoadingBar::Direction::Right);
    runFrames(1);
    // At 50 percent the left bar fills x 80 to 200 and the right one 200 to 320. The same two
    // columns are probed in both rows with opposite results, so ignoring the direction fails one
    // of the rows.
    EXPECT_TRUE(near(at({120, 100}), kGreen));
    EXPECT_TRUE(near(at({280, 100}), kBackground));
    EXPECT_TRUE(near(at({120, 400}), kBackground));
    EXPECT_TRUE(near(at({280, 400}), kGreen));
}

TEST_F(SdlRendering, RadialProgressSweepsClockwiseFromTwelve)
{
    auto scene = startScene();
    auto radial = place(*scene, ui::RadialProgress::create("tex/red.png"), "r", {300, 300});
    radial->setScale(4.0f); // 160 x 160
    radial->setPercent(25.0f);
    runFrames(1);
    // The picture spans 220 to 380 both ways, and the probes sit on the diagonals of its quarters,
    // far from the edges of the sweep. The upper left would be red in a sweep running the other
    // way, the lower right in one that went past a quarter.
    EXPECT_TRUE(near(at({340, 340}), kRed)) << "upper right quarter shown";
    EXPECT_TRUE(near(at({260, 340}), kBackground)) << "upper left not yet";
    EXPECT_TRUE(near(at({340, 260}), kBackground)) << "lower right not yet";
}

TEST_F(SdlRendering, NineSliceKeepsCornersAndFillsTheMiddle)
{
    // A red frame one fifth wide round a blue centre.
    writeBands(root(), "tex/nine.png", 30, 30, {kRed, kBlue, kRed});
    auto scene = startScene();
    auto image = place(*scene, ui::ImageView::create("tex/nine.png"), "nine", {300, 300});
    image->setCapInsets(Rect(10, 10, 10, 10));
    image->setContentSize({300, 100}); // x 150..450
    runFrames(1);
    // The kept edges are x 150 to 160 and 440 to 450. Plain stretching would make each red band
    // 100 wide, and the probe at 165 would then be red.
    EXPECT_TRUE(near(at({155, 300}), kRed)) << "the left edge keeps its 10 pixels";
    EXPECT_TRUE(near(at({165, 300}), kBlue)) << "the centre starts after them";
    EXPECT_TRUE(near(at({435, 300}), kBlue));
    EXPECT_TRUE(near(at({445, 300}), kRed));
}

TEST_F(SdlRendering, AScaledNineSliceLeavesNoGapBetweenItsPieces)
{
    writeBands(root(), "tex/nine_green.png", 30, 30, {kGreen});
    auto scene = startScene();
    // The fractional position keeps the outer edges off whole pixels even at scale 1.
    auto image = place(*scene, ui::ImageView::create("tex/nine_green.png"), "nine", {300.3f, 300.4f});
    image->setCapInsets(Rect(10, 10, 10, 10));
    image->setContentSize({200, 60});
    // A pulse's scales put the pieces' edges between pixels.
    for (float scale : {1.0f, 1.013f, 1.027f, 1.035f, 1.05f, 1.066f}) {
        image->setScale(scale);
        runFrames(1);
        const float half = 100.0f * scale;
        int gaps = 0;
        // The row crosses the two upright joins and the column further down the two level ones.
        // Two units are left out at either end because the outermost pixels may be partly covered.
        // The whole picture is green, so any other colour counts as a gap.
        for (float x = 300.3f - half + 2.0f; x < 300.3f + half - 2.0f; x += 1.0f)
            gaps += !near(at({x, 300.0f}), kGreen);
        for (float y = 300.4f - 30.0f * scale + 2.0f; y < 300.4f + 30.0f * scale - 2.0f; y += 1.0f)
            gaps += !near(at({300.0f, y}), kGreen);
        EXPECT_EQ(gaps, 0) << "scale " << scale;
    }
}

TEST_F(SdlRendering, MissingPictureDrawsPlaceholderAndLogsOnce)
{
    log().expectError("tex/gone.png");
    auto scene = startScene();
    // Known to the game (a sheet said so) but absent on disk.
    auto texture = std::make_shared<Texture>(Texture{"tex/gone.png", Size(40, 40)});
    place(*scene, Sprite::createWithTexture(texture, Rect(0, 0, 40, 40)), "gone", {200, 200});
    // A second sprite on the same texture, drawn over three frames, gives the renderer six chances
    // to report the file, yet one error and one list entry are expected.
    place(*scene, Sprite::createWithTexture(texture, Rect(0, 0, 40, 40)), "gone2", {300, 200});
    runFrames(3);
    bool magenta = false;
    // The sprite covers x 180 to 220. A single magenta hit is enough, so the placeholder may carry
    // a pattern.
    for (float x = 182; x < 218; x += 3)
        magenta = magenta || near(at({x, 200}), Rgba{255, 0, 255, 255});
    EXPECT_TRUE(magenta) << "a loud placeholder stands in";
    EXPECT_EQ(log().count(LogLevel::Error, "tex/gone.png"), 1u) << log().dump();
    EXPECT_EQ(renderer().getMissingTextures(), std::vector<std::string>{"tex/gone.png"});
}

TEST_F(SdlRendering, LetterColoursReachTheirLetters)
{
    auto scene = startScene();
    auto label = place(*scene, ui::Text::create("WWWW", ui::Text::kDefaultFont, 60), "label", {400, 300});
    label->setTextColor({255, 255, 255, 255});
    // Letters are counted from 0, so 3 is the last of the four.
    label->setLetterColor(3, {255, 0, 0});
    runFrames(1);
    const Rect box = label->getBoundingBox();
    auto reddish = [&](float x0, float x1) {
        for (float x = x0; x < x1; x += 1.0f)
            for (float y = box.getMinY(); y < box.getMaxY(); y += 1.0f) {
                const Rgba c = at({x, y});
                // White blended over the background never passes: once red is above 150, green is
                // above it too. Pure red needs to cover more than half of a pixel to pass.
                if (c.r > 150 && c.g < 90)
                    return true;
            }
        return false;
    };
    // The letters are alike and so take a quarter of the width each. The first two and the last
    // are searched; the third is left out.
    EXPECT_FALSE(reddish(box.getMinX(), box.getMidX())) << "the first letters stay white";
    EXPECT_TRUE(reddish(box.getMinX() + box.size.width * 0.75f, box.getMaxX())) << "the last letter is red";
}

// Outline and shadow show in their own colours; a wrapped CJK text fills each of its lines.
TEST_F(SdlRendering, LabelsDrawOutlineShadowAndWrappedLines)
{
    auto scene = startScene();
    auto outlined = place(*scene, ui::Text::create("Outline", ui::Text::kDefaultFont, 48), "outlined", {300, 500});
    outlined->enableOutline({0, 0, 255, 255}, 3);
    auto shadowed = place(*scene, ui::Text::create("Shadow", ui::Text::kDefaultFont, 48), "shadowed", {300, 380});
    shadowed->enableShadow({0, 255, 0, 255}, {4, -4});
    auto wrapped = place(*scene, ui::Text::create("消除三个相同的元素就能得分", ui::Text::kDefaultFont, 32), "wrapped", {800, 300});
    wrapped->setWrapWidth(200);
    runFrames(1);
    // Written to the build folder rather than root(), which TearDown deletes, so the picture can
    // be looked at after the run. The checks below read the target and do not depend on it.
    std::filesystem::create_directories(std::filesystem::path(LUMBROOK_BINARY_DIR) / "screenshots");
    renderer().savePng((std::filesystem::path(LUMBROOK_BINARY_DIR) / "screenshots" / "labels.png").string());

    auto anyIn = [&](const Rect& box, auto&& test) {
        for (float y = box.getMinY(); y < box.getMaxY(); y += 1.0f)
            for (float x = box.getMinX(); x < box.getMaxX(); x += 1.0f)
                if (test(at({x, y})))
                    return true;
        return false;
    };
    // The limits on the other two channels keep white or pale letter pixels from being taken for
    // the outline, and likewise for the shadow below.
    EXPECT_TRUE(anyIn(outlined->getBoundingBox(), [](Rgba c) { return c.b > 200 && c.r < 60 && c.g < 60; }));
    EXPECT_TRUE(anyIn(shadowed->getBoundingBox(), [](Rgba c) { return c.g > 200 && c.r < 60 && c.b < 60; }));
    ASSERT_GE(wrapped->getLines().size(), 2u);
    const Rect box = wrapped->getBoundingBox();
    const float pitch = wrapped->getLineHeight();
    for (std::size_t i = 0; i < wrapped->getLines().size(); ++i) {
        const Rect band(box.getMinX(), box.getMaxY() - pitch * float(i + 1), box.size.width, pitch);
        EXPECT_TRUE(anyIn(band, [](Rgba c) { return !near(c, kBackground, 30); })) << "line " << i << " is empty";
    }
}

TEST_F(SdlRendering, FrameScaleMapsDesignUnitsToPixels)
{
    // Replaces the 1136 x 640 target that SetUp made, before any frame is drawn.
    useFrame(568, 320); // half the design size: half a pixel per unit
    auto scene = startScene();
    place(*scene, Sprite::create("tex/red.png"), "s", {100, 100});
    runFrames(1);
    EXPECT_FLOAT_EQ(director().getFrameScale(), 0.5f);
    EXPECT_TRUE(near(at({100, 100}), kRed));
    // The 40-unit sprite is 20 pixels wide around column 50, so it ends at column 60; world x 125
    // is column 62.
    EXPECT_TRUE(near(at({125, 100}), kBackground)) << "20 units from the centre is past the edge";
}

} // namespace
} // namespace platform::sdl::testing
