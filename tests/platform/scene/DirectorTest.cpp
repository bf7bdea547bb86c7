/*
 * Checks how the director fits its design resolution to a frame, when it applies scene changes,
 * and how it cuts time into steps of one sixtieth of a second. The scene tests share one event
 * log: Recorder scenes append their lifecycle calls, callbacks add their own markers, and the
 * expected vector then pins the exact order. A scene change is only requested by the call and
 * takes effect at the end of a frame, so a test has to run a frame before it looks at the result.
 */
#include "platform/scene/Director.h"

#include "platform/core/MainQueue.h"
#include "platform/scene/Actions.h"
#include "platform/testing/Harness.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace platform {
namespace {

struct ResolutionCase {
    Size frame;
    Size visible;
    float scale;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as ResolutionCase; failing parameters then print as a frame size instead of raw bytes.
void PrintTo(const ResolutionCase& c, std::ostream* os) { *os << c.frame.width << "x" << c.frame.height; }

class DirectorResolution : public testing::HeadlessTest, public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(DirectorResolution, PicksFixedWidthUpToAspect134)
{
    const ResolutionCase& c = GetParam();
    director().setFrameSize(c.frame);
    // Sizes are compared with a tolerance because the expected ones are rounded, such as 1137.78
    // for 1920 / 1.6875.
    EXPECT_NEAR(director().getVisibleSize().width, c.visible.width, 0.01f);
    EXPECT_NEAR(director().getVisibleSize().height, c.visible.height, 0.01f);
    EXPECT_NEAR(director().getFrameScale(), c.scale, 1e-5f);
    EXPECT_EQ(director().getVisibleOrigin(), Vec2(0, 0));
    EXPECT_EQ(director().getFrameSize(), c.frame);
}

// The visible size is the frame divided by the scale. With fixed height, 1350x1000 gives a scale
// of 1000 / 640 = 1.5625 and a width of 1350 / 1.5625 = 864. With fixed width, 1024x768 gives 1024
// / 1136 and a height of 768 * 1136 / 1024 = 852. The 1.34 and 1.35 rows pin both sides of the
// switch.
INSTANTIATE_TEST_SUITE_P(Director, DirectorResolution, ::testing::Values(
    ResolutionCase{{1136, 640}, {1136, 640}, 1.0f},                   // the design frame: fixed height
    ResolutionCase{{2272, 1280}, {1136, 640}, 2.0f},
    ResolutionCase{{1920, 1080}, {1137.78f, 640}, 1.6875f},           // 16:9: fixed height
    ResolutionCase{{1340, 1000}, {1136, 847.76f}, 1340.0f / 1136.0f}, // exactly 1.34: fixed width
    ResolutionCase{{134, 100}, {1136, 847.76f}, 134.0f / 1136.0f},
    ResolutionCase{{1350, 1000}, {864, 640}, 1000.0f / 640.0f},       // 1.35: fixed height
    ResolutionCase{{1024, 768}, {1136, 852}, 1024.0f / 1136.0f}));    // 4:3: fixed width

TEST(DirectorScreen, FramePixelsMapToWorldWithYUp)
{
    testing::Harness h({.frameSize = {2272, 1280}});
    // Frame y grows downwards and world y upwards, so the top left pixel maps to the top of the
    // visible area. The scale here is 2, hence 1280 / 2 = 640.
    EXPECT_EQ(h.director().frameToWorld({0, 0}), Vec2(0, 640));
    EXPECT_EQ(h.director().frameToWorld({2272, 1280}), Vec2(1136, 0));
    h.log().expectError("setFrameSize");
    h.director().setFrameSize({0, 100});
    EXPECT_EQ(h.director().getFrameSize(), Size(2272, 1280)) << "a degenerate frame is refused";
}

class Recorder : public Scene {
public:
    // Keeps a reference to the caller's log, so the vector must outlive the scene, including its
    // exit and cleanup calls.
    Recorder(std::string name, std::vector<std::string>& log) : m_log(log) { setName(std::move(name)); }

protected:
    void onEnter() override { m_log.push_back("enter " + getName()); }
    void onExit() override { m_log.push_back("exit " + getName()); }
    void onCleanup() override { m_log.push_back("cleanup " + getName()); }

private:
    std::vector<std::string>& m_log;
};

class DirectorScenes : public testing::HeadlessTest {
protected:
    std::shared_ptr<Recorder> make(std::string name) { return std::make_shared<Recorder>(std::move(name), events); }
    std::vector<std::string> events;
};

TEST_F(DirectorScenes, ReplaceExitsTheOldOnceThenEntersTheNewAfterTheSchedulerStep)
{
    auto a = make("a");
    director().runWithScene(a);
    EXPECT_EQ(director().getRunningScene(), nullptr) << "applied at the frame, not in the call";
    runFrames(1);
    EXPECT_EQ(director().getRunningScene(), a.get());

    auto b = make("b");
    auto timerNode = Node::create();
    a->addChild(timerNode);
    // A delay of 0 fires on the next frame. The lambda captures b by reference, which works
    // because that frame runs while b is still in scope.
    director().getScheduler().scheduleOnce(*timerNode, "swap", 0.0f, [&] {
        director().replaceScene(b);
        events.push_back("timer");
    });
    runFrames(1);
    // "timer" is pushed after replaceScene() returns and still comes before "exit a": the swap
    // waits until the scheduler step is over, so a callback can go on using its own scene.
    EXPECT_EQ(events, (std::vector<std::string>{"enter a", "timer", "exit a", "cleanup a", "enter b"}));
    EXPECT_EQ(director().getSceneCount(), 1u);
}

TEST_F(DirectorScenes, APushedSceneCoversAndPausesTheOneBelowButNotOwnerlessTimers)
{
    auto hub = make("hub");
    startScene(hub);
    auto mover = Node::create();
    hub->addChild(mover);
    // 60 units in one second is one unit per frame, so the position counts the frames in which the
    // action ran.
    runAction(*mover, MoveBy::create(1.0f, {60, 0}));
    int hubTicks = 0, freeTicks = 0;
    director().getScheduler().scheduleUpdate(*mover, [&](float) { ++hubTicks; });
    // The handle has to stay in scope, since its destruction would cancel the timer.
    TimerHandle free = director().getScheduler().schedule([&](float) { ++freeTicks; });

    runFrames(10);
    auto battle = make("battle");
    director().pushScene(battle);
    runFrames(1); // the push applies at the end of this frame
    EXPECT_EQ(director().getRunningScene(), battle.get());
    const float x = mover->getPositionX();
    const int ticks = hubTicks;
    runFrames(30);
    EXPECT_EQ(mover->getPositionX(), x) << "covered: actions pause";
    EXPECT_EQ(hubTicks, ticks) << "covered: timers pause";
    // 10 frames before the push, 1 in which it applies and 30 while covered make 41.
    EXPECT_EQ(freeTicks, 41) << "ownerless timers go on";

    director().popScene();
    runFrames(1);
    EXPECT_EQ(director().getRunningScene(), hub.get());
    // The mover got 11 frames before it was covered and none in the frame of the pop, which
    // applies at its end. These 49 complete the 60 that the move needs.
    runFrames(49);
    EXPECT_EQ(mover->getPositionX(), 60.0f);
    // Covering a scene exits it without cleanup, so hub can enter again with its timers and
    // actions intact; the popped battle is cleaned up.
    EXPECT_EQ(events, (std::vector<std::string>{"enter hub", "exit hub", "enter battle", "exit battle",
                                                "cleanup battle", "enter hub"}));
}

TEST_F(DirectorScenes, APushAndPopInOneFrameNeverEntersAndTheLastSceneCannotBePopped)
{
    auto a = make("a");
    startScene(a);
    director().pushScene(make("flash"));
    director().popScene();
    runFrames(1);
    EXPECT_EQ(events, std::vector<std::string>{"enter a"});

    log().expectError("popScene");
    director().popScene();
    runFrames(1);
    EXPECT_EQ(director().getRunningScene(), a.get());
    EXPECT_TRUE(log().hasError("popScene"));
}

TEST_F(DirectorScenes, OneFrameRunsInputActionsTimersThenSceneChanges)
{
    auto a = make("a");
    startScene(a);
    // Drops "enter a", so that the log holds just the frame under test.
    events.clear();
    auto n = Node::create();
    a->addChild(n);
    // The work is set up in another order than it runs: the key is queued last but handled first.
    // The result therefore shows the fixed stages of a frame, not the order of the calls.
    MainQueue::instance().post([&] { events.push_back("main queue"); });
    runAction(*n, CallFunc::create([&] { events.push_back("action"); }));
    director().getScheduler().scheduleOnce(*n, "t", 0.0f, [&] {
        events.push_back("timer");
        director().replaceScene(make("b"));
    });
    auto key = std::make_shared<KeyReceiver>();
    key->onKey = [&](KeyCode) { events.push_back("key"); return true; };
    director().getKeyDispatcher().addReceiver(*n, key);
    director().queueKey(KeyCode::Back);
    runFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"key", "main queue", "action", "timer", "exit a", "cleanup a", "enter b"}));
}

TEST_F(DirectorScenes, TheManualClockAdvancesOneSixtiethPerFrame)
{
    const double start = clock().now();
    runFrames(90);
    // 90 frames / 60 = 1.5 seconds.
    EXPECT_DOUBLE_EQ(clock().now(), start + 1.5);
    EXPECT_DOUBLE_EQ(director().getClock().now(), start + 1.5);
}

TEST_F(DirectorScenes, RealTimeRunsWholeStepsAndDropsAStall)
{
    startScene(make("a"));
    const auto f = director().getFrameCount();
    EXPECT_EQ(director().mainLoop(0.010), 0);
    EXPECT_EQ(director().mainLoop(0.010), 1); // 20 ms: one step, 3.3 ms carried
    // 33.3 ms plus the 3.3 ms carried over is 36.7 ms: two steps of 16.7 ms, with 3.3 ms left
    // again.
    EXPECT_EQ(director().mainLoop(1.0 / 30.0), 2);
    EXPECT_EQ(director().mainLoop(10.0), 5) << "a long stall runs a few steps, not 600";
    // 0 + 1 + 2 + 5 steps.
    EXPECT_EQ(director().getFrameCount(), f + 8);
}

} // namespace
} // namespace platform
