/*
 * Tests when timers fire, in which order, and what stops or holds them. The fixture starts a scene
 * with one owner node and advances a manual clock frame by frame, so delays can be checked as
 * exact frame counts at 60 frames per second. Timers come in two kinds: those tied to a node
 * follow its pause, removal and destruction, while ownerless ones live as long as their
 * TimerHandle. Callbacks mostly write to locals of the test, so the frames that fire them have to
 * run before those locals go out of scope.
 */
#include "platform/scene/Scheduler.h"

#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/testing/Harness.h"

#include <gtest/gtest.h>

#include <ostream>

#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

class SchedulerTest : public testing::HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        scene = startScene();
        node = Node::create();
        node->setName("owner");
        scene->addChild(node);
    }
    Scheduler& timers() { return director().getScheduler(); }
    /// Frames run until the flag is first set (-1 if not within `limit`).
    int framesUntil(const bool& flag, int limit = 100)
    {
        // The flag is a reference, so a callback fired inside runFrames() changes it between the
        // checks. It is first read after one frame, so the lowest result is 1, even for a flag
        // that was already set.
        for (int i = 1; i <= limit; ++i) {
            runFrames(1);
            if (flag) {
                return i;
            }
        }
        return -1;
    }

    std::shared_ptr<Scene> scene;
    std::shared_ptr<Node> node;
};

struct DelayCase {
    float seconds;
    int frames;
};

void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.seconds << "s"; }

// Joins the fixture with the parameter interface, so each DelayCase runs with a fresh scene, node
// and scheduler state.
class SchedulerDelays : public SchedulerTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(SchedulerDelays, FireAfterWholeTicks)
{
    bool fired = false;
    timers().scheduleOnce(*node, "once", GetParam().seconds, [&] { fired = true; });
    EXPECT_FALSE(fired) << "never inside the call that schedules it";
    EXPECT_EQ(framesUntil(fired), GetParam().frames);
}

// Delays round up to whole ticks: 0.001 s still takes one frame, and 0.15 s takes 0.15 * 60 = 9.
// Zero and negative delays wait for the next frame. The 1/60 row guards against float error
// pushing an exact tick to a second frame.
INSTANTIATE_TEST_SUITE_P(Scheduler, SchedulerDelays, ::testing::Values(
    DelayCase{0.0f, 1}, DelayCase{0.001f, 1}, DelayCase{1.0f / 60.0f, 1}, DelayCase{0.15f, 9},
    DelayCase{0.5f, 30}, DelayCase{1.0f, 60}, DelayCase{-1.0f, 1}));

TEST_F(SchedulerTest, IntervalTimersGetElapsedTimeAndStopAfterTheirCount)
{
    std::vector<int> frames;
    std::vector<float> dts;
    // The trailing arguments are the interval, the number of calls and the delay before the first
    // one: 0.5 s is 30 frames, then 0.1 s adds 6 each time, giving 30, 36 and 42.
    timers().schedule(*node, "tick", [&](float dt) {
        frames.push_back(int(director().getFrameCount()));
        dts.push_back(dt);
    }, 0.1f, 3, 0.5f);
    const int start = int(director().getFrameCount());
    runFrames(100);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0] - start, 30);
    EXPECT_EQ(frames[1] - start, 36);
    EXPECT_EQ(frames[2] - start, 42);
    // dt is the time since the previous call, or since scheduling for the first one, not the
    // length of a frame.
    EXPECT_NEAR(dts[0], 0.5f, 1e-6f);
    EXPECT_NEAR(dts[1], 0.1f, 1e-6f);
    EXPECT_FALSE(timers().isScheduled(*node, "tick"));
}

TEST_F(SchedulerTest, SameTickFiresInRegistrationOrderAndReplacingRegistersAgain)
{
    std::string order;
    auto other = Node::create();
    scene->addChild(other);
    // A timer is identified by owner and name together. Scheduling the same pair again drops the
    // old entry and joins the end of the queue, while the same name on another node is a separate
    // timer.
    timers().scheduleOnce(*node, "a", 0.1f, [&] { order += "a"; });
    timers().scheduleOnce(*other, "b", 0.1f, [&] { order += "b"; });
    timers().scheduleOnce(*node, "c", 0.1f, [&] { order += "c"; });
    timers().scheduleOnce(*node, "a", 0.1f, [&] { order += "A"; }); // replaces "a", now last
    timers().scheduleOnce(*other, "a", 0.1f, [&] { order += "o"; }); // another owner's "a"
    timers().scheduleOnce(*node, "", 0.05f, [&] { order += "e"; });  // due earlier
    runFrames(6);
    // 0.05 s is due on frame 3, the others on frame 6. The lowercase "a" is missing because its
    // replacement took over.
    EXPECT_EQ(order, "ebcAo");
}

TEST_F(SchedulerTest, TimersAddedDuringATickRunFromTheNextOne)
{
    std::vector<std::string> log;
    timers().scheduleUpdate(*node, [&](float) {
        log.push_back("update " + std::to_string(director().getFrameCount()));
        // Only the first update schedules the inner timer; without the check every update would
        // add or replace one.
        if (log.size() == 1) {
            timers().scheduleOnce(*node, "inner", 0.0f, [&] {
                log.push_back("inner " + std::to_string(director().getFrameCount()));
            });
        }
    });
    runFrames(3);
    // After three frames the current count is f, so the first update ran in frame f - 2. The inner
    // timer was added during that frame and waits for f - 1 despite its zero delay, and it then
    // fires after the update, which was registered earlier.
    const auto f = director().getFrameCount();
    EXPECT_EQ(log, (std::vector<std::string>{"update " + std::to_string(f - 2), "update " + std::to_string(f - 1),
                                             "inner " + std::to_string(f - 1), "update " + std::to_string(f)}));
}

TEST_F(SchedulerTest, ACallbackOnARemovedNodeNeverRuns)
{
    int fired = 0;
    auto victim = Node::create();
    scene->addChild(victim);
    // Removed by an earlier timer of the same tick: the later ones must not fire.
    timers().scheduleOnce(*node, "killer", 0.2f, [&] { victim->removeFromParent(true); });
    // Due on the same tick as the killer (0.2 * 60 = 12) but registered after it, so its turn
    // comes when the node is already cleaned up.
    timers().scheduleOnce(*victim, "late", 0.2f, [&] { ++fired; });
    timers().schedule(*victim, "repeat", [&](float) { ++fired; }, 0.2f);
    // The test still holds the node: cleanup, not destruction, is what stops its timers.
    runFrames(30);
    EXPECT_EQ(fired, 0);
    // Zero also shows that the finished one-shot on the other node has been dropped.
    EXPECT_EQ(timers().size(), 0u);
}

TEST_F(SchedulerTest, ADestroyedNodeTakesItsTimersWithIt)
{
    int fired = 0;
    {
        // temp is the only reference left after the removal, so the node dies at the end of the
        // block, before a single frame has run.
        auto temp = Node::create();
        scene->addChild(temp);
        timers().scheduleUpdate(*temp, [&](float) { ++fired; });
        temp->removeFromParent(false); // no cleanup: only destruction stops it
    }
    runFrames(3);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(timers().size(), 0u);
}

TEST_F(SchedulerTest, HandlesCancelWhenDestroyedAndAreHarmlessAfterwards)
{
    int fired = 0;
    {
        TimerHandle h = timers().schedule([&](float) { ++fired; });
        runFrames(2);
        EXPECT_TRUE(h.isActive());
    }
    runFrames(2);
    // Two frames with the handle alive gave two calls; the two frames after its destruction added
    // none.
    EXPECT_EQ(fired, 2);

    TimerHandle once = timers().scheduleOnce(0.0f, [&] { ++fired; });
    runFrames(2);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(once.isActive()) << "a fired one-shot is finished";
    once.cancel(); // already fired: a no-op
    once.cancel();

    TimerHandle moved = timers().scheduleOnce(0.1f, [&] { ++fired; });
    // Moving hands the timer over, so target must stay in scope until frame 6, when the 0.1 s are
    // up.
    TimerHandle target = std::move(moved);
    moved.cancel(); // the moved-from handle owns nothing
    runFrames(6);
    EXPECT_EQ(fired, 4);
}

TEST_F(SchedulerTest, UnscheduleFromInsideItsOwnCallbackStopsIt)
{
    int fired = 0;
    timers().scheduleUpdate(*node, [&](float) {
        ++fired;
        // The timer removes its own entry while its callback is still running, so the scheduler
        // has to cope with that change in the middle of a tick.
        timers().unscheduleUpdate(*node);
    });
    runFrames(5);
    EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, AThrowingTimerIsContainedAndOthersRun)
{
    log().expectError("timer 'bad' on node 'owner'");
    int good = 0;
    timers().scheduleOnce(*node, "bad", 0.0f, [] { throw std::runtime_error("boom"); });
    // Registered after the throwing timer and due on the same tick, so it runs only if the
    // exception does not end the tick.
    timers().scheduleOnce(*node, "good", 0.0f, [&] { ++good; });
    runFrames(1);
    EXPECT_EQ(good, 1);
    EXPECT_TRUE(log().hasError("boom"));
}

TEST_F(SchedulerTest, NodeTimersPauseWhileTheNodeIsOutOfTheTree)
{
    bool fired = false;
    timers().scheduleOnce(*node, "t", 0.5f, [&] { fired = true; });
    runFrames(20);
    node->removeFromParent(false);
    runFrames(100);
    EXPECT_FALSE(fired);
    scene->addChild(node);
    // 20 of the 30 frames passed before the removal, which leaves 10.
    EXPECT_EQ(framesUntil(fired), 10) << "the paused time does not count";
}

} // namespace
} // namespace platform

namespace platform {
namespace {

TEST_F(SchedulerTest, APausedNodeHoldsItsSubtreesTimersAndActionsUntilResumed)
{
    auto child = Node::create();
    node->addChild(child);
    bool fired = false;
    timers().scheduleOnce(*child, {}, 0.5f, [&fired] { fired = true; });
    runAction(*child, MoveBy::create(1.0f, {60, 0}));
    runFrames(15);
    node->pause();
    // Pausing does not take a node out of the tree, so it still counts as running. isActive() also
    // looks at the ancestors, which is why the child reports false though pause() was called on
    // its parent.
    EXPECT_TRUE(node->isRunning());
    EXPECT_FALSE(child->isActive());
    const float x = child->getPositionX();
    runFrames(120);
    EXPECT_FALSE(fired) << "no time passes under a paused parent";
    EXPECT_FLOAT_EQ(child->getPositionX(), x);
    node->resume();
    // 15 of the 30 frames had passed before the pause. The move has then had 15 + 15 frames, and
    // the 30 below complete its 60.
    EXPECT_EQ(framesUntil(fired), 15) << "the timer goes on where it stood";
    runFrames(30);
    EXPECT_FLOAT_EQ(child->getPositionX(), 60.0f);
}

} // namespace
} // namespace platform
