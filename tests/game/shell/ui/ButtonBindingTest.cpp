/*
 * Binds handlers to buttons in a running scene, sends touches at them and checks which callbacks
 * run and which sound effects are recorded. clickEvent routes the phases of a touch to a handler
 * object, buttonClick takes plain functions, and the delay-point variant locks the button after a
 * tap. The fixture supplies the scene and an empty list of played sounds, and touches take effect
 * only as frames are run. The last test covers the lookup of named child nodes and needs no scene.
 */
#include "game/shell/ui/ButtonBinding.h"

#include <gtest/gtest.h>

#include "ShellUiTest.h"
#include "game/shell/Log.h"
#include "platform/services/RecordingCrashReporter.h"
#include "game/shell/ui/UiKit.h"
#include "platform/ui/Button.h"

namespace game {
namespace {

using platform::ui::Widget;

class ButtonBindingTest : public testing::ShellUiTest {
protected:
    // The name is what tap looks for, so it must be unique within a test. The scene holds the
    // button as well, so a caller may drop the returned pointer.
    std::shared_ptr<platform::ui::Button> addButton(const std::string& name, platform::Vec2 at = {300, 300})
    {
        auto b = platform::ui::Button::create();
        b->setScale9Enabled(true);
        b->setContentSize({100, 50});
        b->setName(name);
        b->setPosition(at);
        scene->addChild(b);
        return b;
    }
    /// Pressed on the button, released away from it: a cancelled touch.
    void pressAndSlideOff(const Widget& b)
    {
        director().queueTouch(platform::TouchPhase::Began, b.getWorldCenter());
        // Buttons here are 100 by 50 and placed at x 200 or more and y 300, so {5, 5} is outside
        // all of them.
        director().queueTouch(platform::TouchPhase::Ended, {5, 5});
        runFrames(1);
    }
    std::vector<std::string> effects() const { return audio->getPlayedEffects(); }

    void SetUp() override
    {
        ShellUiTest::SetUp();
        scene = startScene();
        // Comes last so that sounds played while the scene starts are not counted by the tests.
        audio->clearCalls();
    }
    std::shared_ptr<platform::Scene> scene;
};

// Records the calls by button name. The two flags answer the has-queries, so a test can pose as a
// handler that lacks the click or the cancel hook.
struct Handler : ButtonEventHandler {
    bool hasButtonClickEvent() const override { return withClick; }
    void buttonClickEvent(Widget& b) override { taps.push_back(b.getName()); }
    void beganButtonEvent(Widget& b) override { began.push_back(b.getName()); }
    bool hasCancelEvent() const override { return withCancel; }
    void cancelEvent(const std::string& name) override { cancels.push_back(name); }
    bool withClick = true;
    bool withCancel = true;
    std::vector<std::string> taps, began, cancels;
};

TEST_F(ButtonBindingTest, ClickEventRoutesPhasesAndPlaysTheClickSounds)
{
    auto handler = std::make_shared<Handler>();
    auto ok = addButton("ok_btn", {200, 300});
    auto login = addButton("login_btn", {500, 300});
    clickEvent(ok.get(), handler);
    clickEvent(login.get(), handler);

    ASSERT_TRUE(tap("ok_btn"));
    ASSERT_TRUE(tap("login_btn"));
    pressAndSlideOff(*ok);

    // The third press slides off: it begins like the others but ends in cancels and not in taps.
    // login_btn has a click sound of its own, and the cancelled touch plays the cancel sound in
    // place of a click sound.
    EXPECT_EQ(handler->began, (std::vector<std::string>{"ok_btn", "login_btn", "ok_btn"}));
    EXPECT_EQ(handler->taps, (std::vector<std::string>{"ok_btn", "login_btn"}));
    EXPECT_EQ(handler->cancels, std::vector<std::string>{"ok_btn"});
    EXPECT_EQ(effects(), (std::vector<std::string>{"music/eff/button.mp3", "music/eff/login_button.mp3",
                                                   "music/eff/button_cancel.mp3"}));
}

TEST_F(ButtonBindingTest, HandlerWithoutHooksPlaysNothing)
{
    auto handler = std::make_shared<Handler>();
    handler->withClick = false;
    handler->withCancel = false;
    auto b = addButton("ok_btn");
    clickEvent(b.get(), handler);
    ASSERT_TRUE(tap("ok_btn"));
    pressAndSlideOff(*b);
    EXPECT_TRUE(handler->taps.empty());
    EXPECT_TRUE(handler->cancels.empty());
    EXPECT_TRUE(effects().empty());
    // A tap on a handler without a click hook is logged, not passed over in silence.
    EXPECT_TRUE(log().contains("响应事件为空"));
}

TEST_F(ButtonBindingTest, HandlerGoneBeforeTheTouchIsNotCalled)
{
    auto handler = std::make_shared<Handler>();
    addButton("ok_btn");
    clickEvent(scene->getChildByName<Widget>("ok_btn"), handler);
    // The binding does not keep the handler alive. With the last owner gone, the tap finds nothing
    // to call and plays no sound either.
    handler.reset();
    ASSERT_TRUE(tap("ok_btn"));
    EXPECT_TRUE(effects().empty());
}

TEST_F(ButtonBindingTest, ButtonClickRunsTheEndFunctionThenTheSound)
{
    auto b = addButton("ok_btn");
    std::vector<std::string> order;
    buttonClick(b.get(), [&](Widget&) {
        order.push_back("end");
        // Copies whatever has been played so far. Finding only \"end\" in order afterwards proves
        // that the click sound comes after the function.
        order.insert(order.end(), audio->getPlayedEffects().begin(), audio->getPlayedEffects().end());
    });
    ASSERT_TRUE(tap("ok_btn"));
    EXPECT_EQ(order, std::vector<std::string>{"end"});
    EXPECT_EQ(effects(), std::vector<std::string>{"music/eff/button.mp3"});
}

TEST_F(ButtonBindingTest, CancelledTouchSoundsOnlyWithACancelFunction)
{
    auto plain = addButton("plain", {200, 300});
    auto withCancel = addButton("with_cancel", {500, 300});
    int cancels = 0;
    buttonClick(plain.get(), [](Widget&) {});
    buttonClick(withCancel.get(), [](Widget&) {}, false, {}, {}, [&](Widget&) { ++cancels; });
    pressAndSlideOff(*plain);
    EXPECT_TRUE(effects().empty());
    pressAndSlideOff(*withCancel);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(effects(), std::vector<std::string>{"music/eff/button_cancel.mp3"});
}

TEST_F(ButtonBindingTest, DelayPointLocksForOneSecondWithoutSound)
{
    auto b = addButton("start_btn");
    int taps = 0;
    ui::click_event_button_delaypoint(b.get(), [&](Widget&) { ++taps; });
    ASSERT_TRUE(tap("start_btn"));
    EXPECT_FALSE(b->isEnabled());
    runFor(0.5);
    // tap succeeds although the button is locked, so the counter, not this result, shows whether
    // the function ran. After 0.5 and 0.6 seconds the one-second lock is over and the next tap
    // counts again.
    ASSERT_TRUE(tap("start_btn"));
    EXPECT_EQ(taps, 1);
    runFor(0.6);
    EXPECT_TRUE(b->isEnabled());
    ASSERT_TRUE(tap("start_btn"));
    EXPECT_EQ(taps, 2);
    EXPECT_TRUE(effects().empty());
}

TEST_F(ButtonBindingTest, DelayPointOnAButtonItsTapRemoves)
{
    std::weak_ptr<Widget> weak;
    {
        auto b = addButton("exit_btn");
        weak = b;
        ui::click_event_button_delaypoint(b.get(), [](Widget& self) { self.removeFromParent(); });
    }
    ASSERT_TRUE(tap("exit_btn"));
    EXPECT_TRUE(weak.expired());
    runFor(1.5); // the lock's timer finds nothing to enable
    EXPECT_FALSE(log().hasError());
}

TEST_F(ButtonBindingTest, ErrorEscapingAHandlerIsReportedAndTouchesGoOn)
{
    auto reporter = std::make_shared<platform::services::RecordingCrashReporter>();
    platform::services::Services::setCrashReporter(reporter);
    installTopLevelErrorHandler();
    log().expectError("handler failed");
    auto b = addButton("ok_btn");
    int taps = 0;
    buttonClick(b.get(), [&](Widget&) {
        // Only the first tap throws. The second must still reach the function, and the single
        // report shows that it succeeded.
        if (++taps == 1)
            throw std::runtime_error("handler failed");
    });
    ASSERT_TRUE(tap("ok_btn"));
    ASSERT_TRUE(tap("ok_btn"));
    EXPECT_EQ(taps, 2);
    ASSERT_EQ(reporter->getReports().size(), 1u);
    EXPECT_NE(reporter->getReports()[0].message.find("handler failed"), std::string::npos);
}

TEST(GetAllChild, DepthFirstLaterNamesWin)
{
    auto root = platform::Node::create();
    auto a = platform::Node::create();
    a->setName("a");
    auto inner = platform::Node::create();
    inner->setName("title");
    a->addChild(inner);
    auto b = platform::Node::create();
    b->setName("title");
    root->addChild(a);
    root->addChild(b);

    // The walk enters a before moving on to b, so the inner title is stored first and then
    // replaced by b. The unnamed root does not appear, which leaves two entries.
    const NodeMap all = ui::getAllChild(*root);
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(all.at("a"), a.get());
    EXPECT_EQ(all.at("title"), b.get());

    NodeMap none;
    // A null root is accepted and leaves the map as it was.
    getAllChild(nullptr, &none);
    EXPECT_TRUE(none.empty());
}

} // namespace
} // namespace game
