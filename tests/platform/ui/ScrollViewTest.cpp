// Scroll positions by percent, timed scrolls over whole frames, and the list view's stacking.
#include "UiTestSupport.h"

#include "platform/ui/ListView.h"
#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::ui {
namespace {

using test::UiTest;

// The view is 400x300 over an inner area of 1000x900, so there are 600 units to scroll on both
// axes. The expected positions below follow from that range.
class ScrollViewPercent : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        view = ScrollView::create();
        view->setDirection(ScrollView::Direction::Both);
        view->setContentSize({400, 300});
        view->setInnerContainerSize({1000, 900});
        scene->addChild(view);
    }
    ScrollViewPtr view;
};

TEST_F(ScrollViewPercent, JumpsMapPercentToTheInnerPosition)
{
    // y points up, so showing the top of the inner area means pushing it down by 300 - 900 = -600.
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -600)); // top left in view
    view->jumpToPercentVertical(50);
    // Vertical percent runs from the top: -600 * (1 - 0.5) = -300, and 100 percent gives 0.
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -300.0f);
    view->jumpToBottom();
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(view->getScrolledPercentVertical(), 100.0f);
    view->jumpToPercentHorizontal(46);
    // Horizontal percent runs from the left edge, where x is 0: -600 * 0.46 = -276.
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, -276.0f);
    EXPECT_FLOAT_EQ(view->getScrolledPercentHorizontal(), 46.0f);
    // Without the clamp, 250 percent would put y at -600 * (1 - 2.5) = 900.
    view->jumpToPercentVertical(250); // clamped
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0.0f);
}

TEST_F(ScrollViewPercent, InnerContainerIsNeverSmallerThanTheView)
{
    view->setInnerContainerSize({100, 100});
    EXPECT_EQ(view->getInnerContainerSize(), Size(400, 300));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
    // Inner area and view are equal here, so the range is 0 and dividing the offset by it would be
    // 0 / 0; the percent must come out as 0 instead.
    EXPECT_FLOAT_EQ(view->getScrolledPercentVertical(), 0.0f); // nothing to scroll
}

TEST_F(ScrollViewPercent, TimedScrollLandsExactlyOnItsLastFrame)
{
    // The listener holds a reference to this local, so it must not fire once the test body has
    // ended.
    int ended = 0;
    view->addEventListener([&](ScrollView&, ScrollView::EventType t) {
        if (t == ScrollView::EventType::AutoscrollEnded)
            ++ended;
    });
    view->scrollToPercentVertical(100, 0.5f, true); // 30 frames
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -600.0f); // nothing moves inside the call
    // One frame short of the end, the position must lie strictly between start and target; the
    // 30th frame then has to hit 0 without a rounding rest.
    runFrames(29);
    EXPECT_TRUE(view->isAutoScrolling());
    EXPECT_LT(view->getInnerContainerPosition().y, 0.0f);
    EXPECT_GT(view->getInnerContainerPosition().y, -600.0f);
    runFrames(1);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0.0f);
    EXPECT_FALSE(view->isAutoScrolling());
    // Extra frames after the end show that the ended event is sent once and not repeated.
    runFrames(5);
    EXPECT_EQ(ended, 1);

    view->scrollToTop(0.0f); // zero length: the next frame, not now
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0.0f);
    runFrames(1);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -600.0f);
}

class ListViewLayout : public UiTest {};

TEST_F(ListViewLayout, StacksItemsFromTheTop)
{
    auto list = ListView::create();
    list->setContentSize({200, 300});
    list->setItemsMargin(10);
    scene->addChild(list);
    for (float h : {40.0f, 60.0f, 40.0f}) {
        auto item = Widget::create();
        item->setContentSize({100, h});
        // The anchor is the centre, so the positions below are item centres.
        item->setAnchorPoint({0.5f, 0.5f});
        list->pushBackCustomItem(item);
    }
    // Shorter than the view: the inner container keeps the view's height, items hang from the top.
    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 300));
    std::vector<Vec2> at;
    for (const auto& item : list->getItems())
        at.push_back(item->getPosition());
    // x is half of the width 200. From the top at 300: 300 - 20 = 280, then 300 - 40 - 10 - 30 =
    // 220, then 300 - 40 - 10 - 60 - 10 - 20 = 160.
    EXPECT_EQ(at, (std::vector<Vec2>{{100, 280}, {100, 220}, {100, 160}}));

    for (int i = 0; i < 4; ++i) {
        auto item = Widget::create();
        item->setContentSize({100, 40});
        list->pushBackCustomItem(item);
    }
    // 40+60+40+4*40 + 6*10 = 360: the container grows and still shows the first item.
    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 360));
    // Growing by 60 must not shift what the user sees, so the list stays at the top.
    EXPECT_FLOAT_EQ(list->getScrolledPercentVertical(), 0.0f);
    EXPECT_EQ(list->getItem(0)->getPosition(), Vec2(100, 340));

    list->removeItem(0);
    EXPECT_EQ(list->getItems().size(), 6u);
    // The removed item takes its margin with it: 360 - 40 - 10 = 310.
    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 310));
    EXPECT_EQ(list->getItem(0)->getPosition(), Vec2(100, 310 - 30)); // the 60-high one moved up
    // Six items are left, so index 5 is the last; an index past the end gives null.
    EXPECT_EQ(list->getItem(7), nullptr);
}

} // namespace
} // namespace platform::ui
