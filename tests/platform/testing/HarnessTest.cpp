/*
 * Tests that a headless harness drives the director repeatably: a fixed seed, start time and time
 * zone give known clock readings, frame counts and random numbers. The fixture's tests reach the
 * director, the captured log and the tap helper through it, while the last test builds two
 * harnesses by hand to show that nothing carries over.
 */
#include "platform/testing/Harness.h"

#include "platform/core/Log.h"
#include "platform/scene/Touch.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

namespace platform::testing {
namespace {

class HarnessTest : public HeadlessTest {
protected:
    // 1704067200 is midnight UTC, so an hour later, seen eight hours east, the local hour is 0 + 1
    // + 8 = 9.
    HarnessTest() : HeadlessTest({.seed = 7, .startTime = 1704067200.0 + 3600.0, .utcOffset = 8 * 3600}) {}
};

TEST_F(HarnessTest, BootsAtTheChosenTimeAndTheClockFollowsTheFrames)
{
    EXPECT_DOUBLE_EQ(director().getClock().now(), 1704067200.0 + 3600.0);
    EXPECT_EQ(director().getClock().localTimeOfDay().hour, 9);
    runFor(2.5);
    EXPECT_DOUBLE_EQ(director().getClock().now(), 1704067200.0 + 3602.5);
    EXPECT_EQ(director().getFrameCount(), 150u);
    EXPECT_EQ(harness().seed(), 7u);
    EXPECT_EQ(director().getRootSeed(), 7u);
    // Two draws from one shared generator would differ, so equality shows two generators started
    // from the same seed and name.
    EXPECT_EQ(harness().stream("battle").nextU64(), director().getRandomStream("battle").nextU64());
}

TEST_F(HarnessTest, TapFindsAVisibleNodeByNameAndSendsBeganAndEnded)
{
    auto scene = startScene();
    // Added first under the same name, so a lookup that ignored visibility would find this node
    // and not the button.
    auto hidden = Node::create();
    hidden->setName("ok");
    hidden->setVisible(false);
    scene->addChild(hidden);
    auto button = Node::create();
    button->setName("ok");
    button->setContentSize({80, 40});
    button->setPosition(500, 300);
    scene->addChild(button);
    std::string phases;
    auto r = std::make_shared<TouchReceiver>();
    // The tap must land in the button's middle: 500 + 80 / 2 and 300 + 40 / 2.
    r->onBegan = [&](const Touch& t) { phases += "b"; return t.location == Vec2(540, 320); };
    r->onEnded = [&](const Touch&) { phases += "e"; };
    director().getTouchDispatcher().addReceiver(*button, r);

    EXPECT_TRUE(tap("ok"));
    EXPECT_EQ(phases, "be");
    EXPECT_NONFATAL_FAILURE(tap("missing"), "no visible node named 'missing'");
}

TEST_F(HarnessTest, CapturesLogLinesAndKeepsExpectedErrorsQuiet)
{
    log().expectError("expected");
    logError("an expected error");
    logInfo("hello");
    EXPECT_TRUE(log().contains("hello"));
    EXPECT_EQ(log().count(LogLevel::Error), 1u);
    EXPECT_TRUE(log().unexpectedErrors().empty());
    logError("a surprise");
    EXPECT_EQ(log().unexpectedErrors(), std::vector<std::string>{"a surprise"});
    log().clear(); // printed at teardown otherwise
}

TEST(HarnessReset, EachHarnessStartsFromACleanDirector)
{
    {
        Harness first;
        first.startScene();
        first.runFrames(10);
        auto n = Node::create();
        first.director().getRunningScene()->addChild(n);
        first.director().getScheduler().scheduleUpdate(*n, [](float) {});
    }
    Harness second;
    EXPECT_EQ(second.director().getFrameCount(), 0u);
    EXPECT_EQ(second.director().getRunningScene(), nullptr);
    EXPECT_EQ(second.director().getScheduler().size(), 0u);
}

} // namespace
} // namespace platform::testing
