/*
 * Checks one-shot delays and repeating updates against a headless game whose clock moves only when
 * a test asks for frames. A test starts a scene, schedules work through delayTrigger or
 * startUpdate, advances with runFrames or runFor, then reads counters that the callbacks changed.
 * Several tests also read the director's scheduler size or the list of updating objects, so an
 * entry left behind shows up even when its callback stays silent.
 */
#include "game/shell/ui/Schedule.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "game/shell/Log.h"
#include "platform/services/RecordingCrashReporter.h"
#include "platform/services/Services.h"
#include "platform/scene/Director.h"
#include "platform/testing/Harness.h"

namespace game {
namespace {

class ScheduleTest : public platform::testing::HeadlessTest {};

struct Counter : Updatable {
    void update(float dt) override
    {
        ++calls;
        lastDt = dt;
    }
    int calls = 0;
    float lastDt = 0;
};

TEST_F(ScheduleTest, DelayRunsOnceAfterItsTime)
{
    startScene();
    int runs = 0;
    const auto entry = delayTrigger(0.5, [&] { ++runs; });
    EXPECT_TRUE(entry.isPending());
    // At 1/60 s a frame, 29 frames come to about 0.483 s, short of the 0.5 s asked for; the
    // thirtieth reaches it.
    runFrames(29);
    EXPECT_EQ(runs, 0);
    runFrames(1);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(entry.isPending());
    // Two more seconds would let a repeating timer fire again, so the count of 1 proves a single
    // run.
    runFor(2);
    EXPECT_EQ(runs, 1);
}

TEST_F(ScheduleTest, ZeroDelayRunsNextFrameNeverInsideTheCall)
{
    startScene();
    int runs = 0;
    (void)delayTrigger(0.0, [&] { ++runs; });
    EXPECT_EQ(runs, 0);
    runFrames(1);
    EXPECT_EQ(runs, 1);
}

TEST_F(ScheduleTest, DroppedEntryStillRunsCancelledOneNever)
{
    startScene();
    int kept = 0;
    int cancelled = 0;
    (void)delayTrigger(0.1, [&] { ++kept; });
    auto entry = delayTrigger(0.1, [&] { ++cancelled; });
    entry.cancel();
    runFor(1);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(cancelled, 0);
    entry.cancel(); // again, after its time: harmless
}

TEST_F(ScheduleTest, AbsentArgumentsScheduleNothing)
{
    startScene();
    EXPECT_FALSE(delayTrigger(std::nullopt, [] {}).isPending());
    EXPECT_FALSE(delayTrigger(1.0, {}).isPending());
    // A handle that is not pending could still hide a live entry, so the scheduler itself must be
    // empty as well.
    EXPECT_EQ(director().getScheduler().size(), 0u);
}

TEST_F(ScheduleTest, UpdateStartedTwiceStopsWithOneClose)
{
    startScene();
    Counter c;
    startUpdate(&c);
    startUpdate(&c);
    runFrames(3);
    // One schedule, not two stacked: three frames, three calls.
    EXPECT_EQ(c.calls, 3);
    EXPECT_FLOAT_EQ(c.lastDt, 1.0f / 60.0f);
    closeUpdate(&c);
    runFrames(3);
    EXPECT_EQ(c.calls, 3);
    EXPECT_EQ(director().getScheduler().size(), 0u);
}

TEST_F(ScheduleTest, IntervalUpdatesAndClosingFromInsideUpdate)
{
    startScene();
    struct SelfStopping : Updatable {
        void update(float) override
        {
            // Closes on exactly the second call, while the scheduler is still running this update.
            // A further call would raise the count to 3, which the test's last check would catch.
            if (++calls == 2)
                closeUpdate(this);
        }
        int calls = 0;
    } s;
    startUpdate(&s, 1.0);
    runFor(0.99);
    EXPECT_EQ(s.calls, 0);
    // Five more seconds have room for about five one-second calls, yet only two may arrive.
    runFor(5);
    EXPECT_EQ(s.calls, 2);
}

TEST_F(ScheduleTest, EndedObjectsLeaveTheList)
{
    startScene();
    Counter kept;
    startUpdate(&kept);
    {
        Counter gone;
        startUpdate(&gone);
        // Starting the same object again must not list it twice: kept and gone together still give
        // 2.
        startUpdate(&gone);
        EXPECT_EQ(AllUpdateObj().size(), 2u);
    }
    // A destroyed object's schedule ends with it and is not kept in the list.
    EXPECT_EQ(AllUpdateObj(), std::vector<Updatable*>{&kept});
    runFrames(2);
    closeUpdate(&kept);
    EXPECT_TRUE(AllUpdateObj().empty());
    EXPECT_EQ(director().getScheduler().size(), 0u);
}

TEST_F(ScheduleTest, ClosingWhatNeverStartedOnlyLogs)
{
    Counter c;
    closeUpdate(&c);
    closeUpdate(nullptr);
    startUpdate(nullptr);
    EXPECT_TRUE(log().contains("关闭计时器失败"));
}

TEST_F(ScheduleTest, ErrorEscapingATimerIsReportedAndPlayGoesOn)
{
    startScene();
    auto reporter = std::make_shared<platform::services::RecordingCrashReporter>();
    platform::services::Services::setCrashReporter(reporter);
    installTopLevelErrorHandler();
    log().expectError("broken countdown");
    int after = 0;
    (void)delayTrigger(0.0, [] { throw std::runtime_error("broken countdown"); });
    (void)delayTrigger(0.0, [&] { ++after; });
    // The throwing timer was scheduled before the counting one, so the count of 1 shows that the
    // error did not stop later work.
    runFrames(2);
    EXPECT_EQ(after, 1);
    ASSERT_EQ(reporter->getReports().size(), 1u);
    EXPECT_NE(reporter->getReports()[0].message.find("broken countdown"), std::string::npos);
    EXPECT_FALSE(reporter->getReports()[0].trace.empty());
    platform::services::Services::reset();
}

} // namespace
} // namespace game
