// Widget state without touches: pictures swapped at run time, progress geometry, nine-slice, clone.
#include "UiTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/ListView.h"
#include "platform/ui/LoadingBar.h"
#include "platform/ui/NineSlice.h"
#include "platform/ui/RadialProgress.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::ui {
namespace {

using test::UiTest;

class WidgetState : public UiTest {};

TEST_F(WidgetState, ButtonPicturesFollowItsStateAndSwapAtRunTime)
{
    // The pictures differ only in path, so the path tells which state is showing.
    auto button = Button::create(writePng("tex/n.png", 80, 40), writePng("tex/p.png", 80, 40));
    button->setPosition(100, 100);
    scene->addChild(button);
    EXPECT_EQ(button->getCurrentImage().path, "tex/n.png");
    // Position and touch point are the same, so the press lands on the button; touch() runs a
    // frame, and the pressed picture must show before the release.
    touch(TouchPhase::Began, {100, 100});
    EXPECT_EQ(button->getCurrentImage().path, "tex/p.png");
    touch(TouchPhase::Ended, {100, 100});

    button->setEnabled(false); // no disabled picture: the normal one shows
    EXPECT_EQ(button->getCurrentImage().path, "tex/n.png");
    // Loaded while the button is already disabled, so the new picture must replace the fallback at
    // once.
    button->loadTextureDisabled(writePng("tex/d.png", 80, 40));
    EXPECT_EQ(button->getCurrentImage().path, "tex/d.png");

    button->setEnabled(true);
    button->loadTextureNormal(writePng("tex/big.png", 120, 60));
    // The button takes the size of its new normal picture, although it was created at 80x40.
    EXPECT_EQ(button->getContentSize(), Size(120, 60));
    EXPECT_TRUE(errors.empty());

    button->loadTextureNormal("tex/missing.png"); // one log line; the button goes on
    EXPECT_EQ(errors.size(), 1u);
}

// The same name exists both as a 10x10 file and as a 52x32 sheet frame, so the image's size shows
// which of the two answered.
TEST_F(WidgetState, SheetFramesAnswerBeforeFiles)
{
    // The trimmed frame is 50x30 and its source size 52x32. The text names no texture, yet the
    // frame is later expected to point at tex/sheet.png, the picture with the sheet's own base
    // name.
    writeText("tex/sheet.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>
  <key>tex/common/icon.png</key><dict>
    <key>frame</key><string>{{0,0},{50,30}}</string><key>offset</key><string>{0,0}</string>
    <key>rotated</key><false/><key>sourceSize</key><string>{52,32}</string></dict>
</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>)");
    writePng("tex/sheet.png", 64, 64);
    writePng("tex/common/icon.png", 10, 10);
    auto image = ImageView::create("tex/common/icon.png", true);
    EXPECT_EQ(image->getContentSize(), Size(10, 10)); // not cached yet: the file

    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFrames("tex/sheet.plist"));
    // The name is loaded again after the sheet is cached, and this second lookup must prefer the
    // frame.
    image->loadTexture("tex/common/icon.png", true);
    EXPECT_EQ(image->getContentSize(), Size(52, 32)); // the frame's untrimmed size
    ASSERT_TRUE(image->getImage().frame);
    EXPECT_EQ(image->getImage().frame->texture->path, "tex/sheet.png");
    EXPECT_TRUE(errors.empty());
}

struct BarCase {
    float percent;
    float shown; ///< width of the fill of a 200-wide bar
};

class LoadingBarFill : public UiTest, public ::testing::WithParamInterface<BarCase> {};

// The fill starts at x 0 and keeps the full height of 20; only its width follows the percent, so
// 45 percent of 200 is 90.
TEST_P(LoadingBarFill, FillsFromTheLeft)
{
    auto bar = LoadingBar::create(writePng("tex/bar.png", 200, 20), GetParam().percent);
    EXPECT_EQ(bar->getFillRect(), Rect(0, 0, GetParam().shown, 20));
}

// The last two cases lie outside 0 to 100 and must be clamped: 150 percent would otherwise give a
// width of 300, and -5 a width of -10.
INSTANTIATE_TEST_SUITE_P(Cases, LoadingBarFill, ::testing::Values(
    BarCase{0, 0}, BarCase{45, 90}, BarCase{100, 200}, BarCase{150, 200}, BarCase{-5, 0}));

TEST(RadialProgressFan, SweepsClockwiseFromTwelve)
{
    auto ring = std::make_shared<RadialProgress>();
    ring->setContentSize({100, 100});
    // At 0 percent there is no area, so the polygon is empty rather than a lone centre point.
    EXPECT_TRUE(ring->getFillPolygon().empty());

    ring->setPercent(25);
    // The fan starts at the centre, goes to the middle of the top edge, then along the border of
    // the square to the end angle. A quarter passes the corner (100, 100) and stops at (100, 50).
    EXPECT_EQ(ring->getFillPolygon(), (std::vector<Vec2>{{50, 50}, {50, 100}, {100, 100}, {100, 50}}));
    ring->setPercent(50);
    // A half passes a second corner, (100, 0), and ends at the middle of the bottom edge.
    EXPECT_EQ(ring->getFillPolygon(), (std::vector<Vec2>{{50, 50}, {50, 100}, {100, 100}, {100, 0}, {50, 0}}));

    ring->setPercent(30); // 108 degrees: 3 o'clock is shown, 6 o'clock and 9 o'clock are not
    EXPECT_TRUE(ring->isShown({90, 50}));
    EXPECT_FALSE(ring->isShown({50, 10}));
    EXPECT_FALSE(ring->isShown({10, 50}));
    // From the centre this point is 5 right and 40 up, about 7 degrees. Its mirror image on the
    // next line is at about 353 degrees, far beyond 108.
    EXPECT_TRUE(ring->isShown({55, 90})); // just after 12
    EXPECT_FALSE(ring->isShown({45, 90})); // just before 12
}

TEST(NineSliceGeometry, CornersKeepTheirSizeAndShrinkOnlyWhenTooBig)
{
    // The rectangle marks the stretching middle of the picture, which leaves borders of 10 on all
    // sides. The parts run row by row from the bottom left, so 0, 4 and 8 lie on the diagonal. The
    // centre gets what the borders leave: 100 - 20 = 80 by 50 - 20 = 30.
    const auto big = nineSlice({30, 30}, Rect(10, 10, 10, 10), {100, 50});
    EXPECT_EQ(big[0].target, Rect(0, 0, 10, 10));   // bottom left corner
    EXPECT_EQ(big[4].target, Rect(10, 10, 80, 30));  // centre stretches both ways
    EXPECT_EQ(big[4].source, Rect(10, 10, 10, 10));
    EXPECT_EQ(big[8].target, Rect(90, 40, 10, 10));  // top right corner

    // Two borders of 10 need 20 but the target has 10, so the corners shrink by half to 5 and
    // nothing remains for the centre.
    const auto small = nineSlice({30, 30}, Rect(10, 10, 10, 10), {10, 10});
    EXPECT_EQ(small[0].target, Rect(0, 0, 5, 5));
    EXPECT_EQ(small[4].target.size, Size(0, 0));
    EXPECT_EQ(small[8].target, Rect(5, 5, 5, 5));
}

TEST_F(WidgetState, CloneCopiesTheTreeButNoCallbacks)
{
    writePng("tex/bt.png", 80, 40);
    auto root = loadLayoutFromText(R"({"root": {"type": "Panel", "name": "temp", "size": [300, 200], "children": [
        {"type": "Button", "name": "draw_bt", "position": [150, 50], "normal": "tex/bt.png", "title": "Get",
         "pressedZoom": true, "tag": 7},
        {"type": "Text", "name": "txt", "text": "签到", "fontSize": 24, "visible": false},
        {"type": "ListView", "name": "awards", "size": [100, 100], "children": [
            {"type": "Text", "name": "award_num", "text": "x1"}, {"type": "Text", "name": "award_num2", "text": "x2"}]}
    ]}})");
    ASSERT_TRUE(root);
    int originalClicks = 0;
    // Registered before the clone is made, so a callback that was copied along would raise this
    // counter when the copy is tapped.
    root->findByName<Button>("draw_bt")->addClickEventListener([&](Widget&) { ++originalClicks; });
    // A letter colour is set at run time and not in the layout, so the copy can only have it from
    // the widget's live state.
    root->findByName<Text>("txt")->setLetterColor(1, {255, 0, 0});

    auto copy = root->clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getName(), "temp");
    EXPECT_EQ(copy->getContentSize(), Size(300, 200));
    auto* button = copy->findByName<Button>("draw_bt");
    ASSERT_TRUE(button);
    // The lookup in the copy must lead to a new widget, not to one shared with the original tree.
    EXPECT_NE(button, root->findByName<Button>("draw_bt"));
    EXPECT_EQ(button->getTag(), 7);
    EXPECT_EQ(button->getTitleText(), "Get");
    EXPECT_EQ(button->getNormalImage().path, "tex/bt.png");
    EXPECT_TRUE(button->isPressedActionEnabled());
    // The title counts as a child of the button. A clone that set the title and also copied that
    // child would end up with 2.
    EXPECT_EQ(button->getChildrenCount(), 1u); // the title, once
    auto* text = copy->findByName<Text>("txt");
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->isVisible());
    EXPECT_EQ(text->getLetterColor(1), Color3B(255, 0, 0));
    auto* list = copy->findByName<ListView>("awards");
    ASSERT_TRUE(list);
    // Checked through getItems(), since the copied children must be registered as list items as
    // well, and in the same order.
    ASSERT_EQ(list->getItems().size(), 2u);
    EXPECT_EQ(list->getItem(1)->getName(), "award_num2");

    // Deep: the copy changes alone. No callbacks: a tap on the copy reaches nobody.
    text->setString("other");
    EXPECT_EQ(root->findByName<Text>("txt")->getString(), "签到");
    // The copy has to be in the running scene before touches can reach it; otherwise the click
    // count would stay 0 for the wrong reason.
    scene->addChild(copy);
    tap(button->getWorldCenter());
    EXPECT_EQ(originalClicks, 0);
    EXPECT_FALSE(button->isHighlighted());
}

} // namespace
} // namespace platform::ui
