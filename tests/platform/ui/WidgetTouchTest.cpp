// Widgets under real touch dispatch: what swallows, what passes, and what a drag cancels.
#include "UiTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform::ui {
namespace {

using test::UiTest;

// Records what a widget's callbacks heard.
struct Heard {
    // Kept in arrival order, so a test can compare the whole sequence or just the last entry.
    std::vector<TouchEventType> events;
    int clicks = 0;

    // Both listeners capture this, so a Heard must stay at its address while touches can still
    // reach the widget. Moving or copying it after bind would leave the callbacks writing to the
    // old object.
    void bind(Widget& w)
    {
        w.addTouchEventListener([this](Widget&, TouchEventType t) { events.push_back(t); });
        w.addClickEventListener([this](Widget&) { ++clicks; });
    }
};

class WidgetTouch : public UiTest {
protected:
    // The position is the button's centre. With the 80x40 texture at {100, 100} it covers x
    // 60..140 and y 80..120, so {110, 105} hits and {300, 300} misses.
    ButtonPtr addButton(Vec2 at)
    {
        auto button = Button::create(writePng("tex/bt.png", 80, 40));
        button->setPosition(at);
        scene->addChild(button);
        return button;
    }
};

TEST_F(WidgetTouch, TapOnButtonFiresBeganEndedAndClick)
{
    auto button = addButton({100, 100});
    Heard heard;
    heard.bind(*button);
    tap({110, 105});
    // The whole sequence is compared, so a stray Moved or Canceled from a motionless tap would
    // fail here.
    EXPECT_EQ(heard.events, (std::vector{TouchEventType::Began, TouchEventType::Ended}));
    EXPECT_EQ(heard.clicks, 1);

    tap({300, 300}); // off the button
    EXPECT_EQ(heard.clicks, 1);
}

TEST_F(WidgetTouch, ReleaseOutsideIsCanceledWithoutClick)
{
    auto button = addButton({100, 100});
    Heard heard;
    heard.bind(*button);
    touch(TouchPhase::Began, {100, 100});
    // The highlight follows the finger during the touch: on at Began, and off as soon as the
    // finger leaves, before the release decides between click and cancel.
    EXPECT_TRUE(button->isHighlighted());
    touch(TouchPhase::Moved, {300, 300});
    EXPECT_FALSE(button->isHighlighted());
    touch(TouchPhase::Ended, {300, 300});
    // Just the last event is checked; what the listener hears while the finger moves is left open.
    EXPECT_EQ(heard.events.back(), TouchEventType::Canceled);
    EXPECT_EQ(heard.clicks, 0);
}

struct MaskCase {
    // Becomes the suffix of the generated test name, so it must hold letters, digits or
    // underscores and be unique in the table.
    const char* name;
    bool touchEnabled;
    bool swallow;
    // The expected outcome: whether a tap on the mask still clicks the button below it.
    bool buttonHears;
};

// WithParamInterface adds GetParam() to a fixture that already derives from ::testing::Test.
// TestWithParam would bring in a second Test base.
class TouchMask : public WidgetTouch, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(TouchMask, OverAButtonBlocksOnlyWhenItSwallows)
{
    const auto& c = GetParam();
    auto button = addButton({100, 100});
    Heard underneath;
    underneath.bind(*button);

    auto mask = Panel::create();
    mask->setContentSize({1136, 640});
    mask->setBackGroundColor(Color3B::black());
    mask->setOpacity(0); // hit tests ignore opacity: an invisible-looking mask still blocks
    mask->setTouchEnabled(c.touchEnabled);
    mask->setSwallowTouches(c.swallow);
    // Order 10 puts the mask above the button, which was added without an order, so the mask is
    // asked about the touch first.
    scene->addChild(mask, 10.0f);

    tap({100, 100});
    EXPECT_EQ(underneath.clicks, c.buttonHears ? 1 : 0) << c.name;
}

// The swallow flag counts only together with touchEnabled: the last case keeps swallow true, yet
// the tap reaches the button because the mask takes no touches at all.
INSTANTIATE_TEST_SUITE_P(Cases, TouchMask, ::testing::Values(
    MaskCase{"SwallowingByDefault", true, true, false},
    MaskCase{"NotSwallowing", true, false, true},
    MaskCase{"TouchDisabled", false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetTouch, DisabledOrHiddenButtonIgnoresTouches)
{
    auto button = addButton({100, 100});
    Heard heard;
    heard.bind(*button);
    button->setEnabled(false);
    tap({100, 100});
    EXPECT_TRUE(heard.events.empty());
    EXPECT_EQ(button->getState(), Button::State::Disabled);

    button->setEnabled(true);
    button->setVisible(false);
    tap({100, 100});
    EXPECT_TRUE(heard.events.empty());

    // The same listener now hears a tap, which shows that the two silences before came from the
    // flags and not from a lost binding.
    button->setVisible(true);
    tap({100, 100});
    EXPECT_EQ(heard.clicks, 1);
}

TEST_F(WidgetTouch, DisabledButtonUnderneathDoesNotSwallowEither)
{
    auto lower = addButton({100, 100});
    auto upper = addButton({100, 100});
    // Both buttons cover the same area, so the order makes the disabled one the first candidate.
    // The tap has to fall through it to the lower button.
    upper->setLocalZOrder(5);
    upper->setEnabled(false);
    Heard heard;
    heard.bind(*lower);
    tap({100, 100});
    EXPECT_EQ(heard.clicks, 1);
}

TEST_F(WidgetTouch, ButtonRemovedByItsOwnCallbackDoesNotCrash)
{
    auto button = addButton({100, 100});
    // Watches the button's lifetime without extending it, so the test can tell whether the scene
    // or the touch dispatch still holds it after the tap.
    std::weak_ptr<Button> weak = button;
    int clicks = 0;
    // Once the listener has been replaced, the body goes on with the sender parameter alone. It
    // reads no capture, since the closure that holds the captures may be gone by then.
    button->addTouchEventListener([&](Widget& sender, TouchEventType type) {
        if (type != TouchEventType::Ended)
            return;
        sender.addTouchEventListener(nullptr); // drops the very function running now
        sender.removeFromParent(true);
    });
    // Still has to count one, although the Ended listener detaches the button during the same
    // release.
    button->addClickEventListener([&](Widget&) { ++clicks; });
    button.reset(); // the scene held the only other reference

    tap({100, 100});
    // Expired means that nothing kept a reference once the tap was over, the dispatcher included.
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    tap({100, 100}); // nothing left to hit
}

TEST_F(WidgetTouch, PressedZoomScalesWhileHeld)
{
    auto button = addButton({100, 100});
    button->setScale(2.0f);
    button->setPressedActionEnabled(true);
    touch(TouchPhase::Began, {100, 100});
    // The zoom is relative to the button's own scale: 2.0 * 1.1 = 2.2. Starting from 2.0 rather
    // than 1.0 also shows that the release restores the earlier scale and not a fixed 1.0.
    EXPECT_FLOAT_EQ(button->getScaleX(), 2.2f);
    touch(TouchPhase::Ended, {100, 100});
    EXPECT_FLOAT_EQ(button->getScaleX(), 2.0f);
}

TEST_F(WidgetTouch, CheckBoxTogglesOnTapAndSliderFollowsTheFinger)
{
    auto box = CheckBox::create(writePng("tex/box.png", 40, 40), writePng("tex/cross.png", 40, 40));
    box->setPosition(100, 100);
    scene->addChild(box);
    std::vector<CheckBox::EventType> boxEvents;
    box->addEventListener([&](CheckBox&, CheckBox::EventType t) { boxEvents.push_back(t); });
    tap({100, 100});
    tap({100, 100});
    EXPECT_EQ(boxEvents, (std::vector{CheckBox::EventType::Selected, CheckBox::EventType::Unselected}));
    box->setSelected(true); // from code: no event
    EXPECT_EQ(boxEvents.size(), 2u);

    auto slider = Slider::create(writePng("tex/bar.png", 200, 20), writePng("tex/ball.png", 20, 20));
    slider->setPosition(300, 300); // spans x 200..400
    scene->addChild(slider);
    int changes = 0;
    slider->addEventListener([&](Slider&, Slider::EventType) { ++changes; });
    touch(TouchPhase::Began, {250, 300});
    // (250 - 200) / 200 gives 25 percent. Touching the bar sets the value at once, with no need to
    // grab the ball first.
    EXPECT_EQ(slider->getPercent(), 25);
    touch(TouchPhase::Moved, {500, 300}); // past the end: clamped
    // Unclamped, this would be (500 - 200) / 200 = 150 percent. The slider keeps following
    // although the finger is now outside it.
    EXPECT_EQ(slider->getPercent(), 100);
    touch(TouchPhase::Ended, {500, 300});
    // One change for Began and one for Moved; the release at the same point adds none.
    EXPECT_EQ(changes, 2);
    // Measured in the slider's own space: the full 200 width at 100 percent, and half of the bar's
    // height of 20.
    EXPECT_EQ(slider->getBallPosition(), Vec2(200, 10));
}

// A 400x300 view over a 900 high container. The container's y offset runs from -600, where the top
// shows, to 0, where the bottom shows, and the tests read that offset to see how far a drag went.
class ScrollViewTouch : public WidgetTouch {
protected:
    void SetUp() override
    {
        // Must come first, because the rest adds to the scene that the base fixture provides.
        WidgetTouch::SetUp();
        view = ScrollView::create();
        view->setContentSize({400, 300});
        // This is the view's lower left corner, so it covers x 0..400 and y 100..400 in the world.
        view->setPosition(0, 100);
        view->setInnerContainerSize({400, 900});
        scene->addChild(view);
        // The inner container shows its top first: inner y 600..900 is the view's 0..300.
        button = Button::create(writePng("tex/bt.png", 80, 40));
        // In world terms y is 750 - 600 + 100 = 250, the point that the drag tests press.
        button->setPosition(200, 750);
        view->addChild(button);
        heard.bind(*button);
    }

    ScrollViewPtr view;
    ButtonPtr button;
    Heard heard;
};

TEST_F(ScrollViewTouch, DragBeyondThresholdCancelsTheButtonAndScrolls)
{
    ASSERT_FLOAT_EQ(view->getInnerContainerPosition().y, -600.0f);
    const Vec2 start{200, 250}; // the button's world centre
    touch(TouchPhase::Began, start);
    touch(TouchPhase::Moved, {200, 253}); // a tremble, not a drag
    EXPECT_FALSE(view->isDragging());
    EXPECT_TRUE(button->isHighlighted());

    touch(TouchPhase::Moved, {200, 280});
    EXPECT_TRUE(view->isDragging());
    EXPECT_EQ(heard.events.back(), TouchEventType::Canceled);
    EXPECT_FALSE(button->isHighlighted());
    // -600 + (280 - 250) = -570. The distance counts from the Began point, so the three units of
    // the tremble are not lost when the drag starts.
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -570.0f); // follows the finger

    touch(TouchPhase::Moved, {200, 300});
    touch(TouchPhase::Ended, {200, 300});
    // The finger ends at y 300, outside the button's 230..270, but the cancel had already settled
    // the touch when the drag began.
    EXPECT_EQ(heard.clicks, 0);
    EXPECT_EQ(heard.events.back(), TouchEventType::Canceled); // nothing after the cancel
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -550.0f);
    EXPECT_FALSE(view->isDragging());
}

TEST_F(ScrollViewTouch, TrembleWithinThresholdStillClicks)
{
    touch(TouchPhase::Began, {200, 250});
    // Three across and five up is a distance of about 5.8, which has to stay under the drag
    // threshold, while the 30 of the previous test has to exceed it.
    touch(TouchPhase::Moved, {203, 255});
    touch(TouchPhase::Ended, {203, 255});
    EXPECT_EQ(heard.clicks, 1);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -600.0f);
}

TEST_F(ScrollViewTouch, DragOnEmptyAreaScrollsAndStopsAtTheEnds)
{
    std::vector<ScrollView::EventType> events;
    view->addEventListener([&](ScrollView&, ScrollView::EventType t) { events.push_back(t); });
    // x 50 lies left of the button's 160..240, so the view gets this touch with no child involved.
    touch(TouchPhase::Began, {50, 150});
    touch(TouchPhase::Moved, {50, 2000}); // far past the bottom end
    // Following the finger freely would give -600 + 1850 = 1250; the offset is held at 0.
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0.0f);
    touch(TouchPhase::Ended, {50, 2000});
    EXPECT_EQ(events.front(), ScrollView::EventType::ScrollingBegan);
    // Searched for rather than indexed, since other scroll events may come between the first and
    // the last.
    EXPECT_NE(std::find(events.begin(), events.end(), ScrollView::EventType::ScrollToBottom), events.end());
    EXPECT_EQ(events.back(), ScrollView::EventType::ScrollingEnded);
}

TEST_F(ScrollViewTouch, ButtonRemovedMidDragDoesNotStallTheNextDrag)
{
    touch(TouchPhase::Began, {200, 250});
    touch(TouchPhase::Moved, {200, 280});
    ASSERT_TRUE(view->isDragging());
    // Removes the widget that took the Began, so the view has to finish its drag without that
    // child's help.
    button->removeFromParent(true); // the list redraws under the finger: the end never comes
    touch(TouchPhase::Ended, {200, 280});
    ASSERT_FLOAT_EQ(view->getInnerContainerPosition().y, -570.0f);
    EXPECT_FALSE(view->isDragging());

    touch(TouchPhase::Began, {50, 150});
    touch(TouchPhase::Moved, {50, 100});
    EXPECT_TRUE(view->isDragging());
    // -570 - 50 would be -620, past the top, so the offset is held at -600.
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -600.0f); // stops at the top end
    touch(TouchPhase::Moved, {50, 200});
    // -570 + (200 - 150) = -520, counted from the offset at Began. Counting on from the clamped
    // -600 would give -500.
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -520.0f); // measured from the new touch
    touch(TouchPhase::Ended, {50, 200});
}

TEST_F(ScrollViewTouch, ClippedChildOutsideTheViewIsNotHit)
{
    // 550 - 600 + 100 = 50, while the view begins at y 100.
    button->setPosition(200, 550); // world y 50: on screen, below the view
    tap({200, 50});
    EXPECT_EQ(heard.clicks, 0);
    // The same tap now hits, so it was the clipping that kept the button out of reach and not its
    // position.
    view->setClippingEnabled(false);
    tap({200, 50});
    EXPECT_EQ(heard.clicks, 1);
}

} // namespace
} // namespace platform::ui
