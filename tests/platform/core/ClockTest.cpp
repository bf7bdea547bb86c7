/*
 * Checks how a clock turns epoch seconds and a UTC offset into local time, weekday and day number,
 * and how the manual clock moves by ticks, jumps and resets. Most tests use ManualClock, whose
 * time changes only when told to, so exact values can be expected.
 */
#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <ostream>

namespace platform {
namespace {

struct LocalCase {
    double epoch;
    int offset;
    TimeOfDay time;
    int weekday;
};

// Names a failing case by its numbers, such as 1704067200+28800. A negative offset brings its own
// sign, and the cast drops the fraction of the epoch.
void PrintTo(const LocalCase& c, std::ostream* os)
{
    *os << static_cast<long long>(c.epoch) << (c.offset < 0 ? "" : "+") << c.offset;
}

// Weekdays run from 1 for Monday to 7 for Sunday. With 20 hours past Monday midnight and an offset
// of 8 hours, the local time is 28 hours on, so 04:00 on day 2. An epoch of -1 must round down
// into the previous day, giving 23:59:59 on Wednesday, 3.
class ClockLocalTime : public ::testing::TestWithParam<LocalCase> {};

TEST_P(ClockLocalTime, ReadsLocalTimeAndWeekdayFromTheOffset)
{
    const LocalCase& c = GetParam();
    ManualClock clock(c.epoch);
    clock.setUtcOffset(c.offset);
    const TimeOfDay t = clock.localTimeOfDay();
    EXPECT_EQ(t.hour, c.time.hour);
    EXPECT_EQ(t.minute, c.time.minute);
    EXPECT_EQ(t.second, c.time.second);
    EXPECT_EQ(clock.localWeekday(), c.weekday);
}

// 1704067200 is Monday 2024-01-01 00:00:00 UTC.
INSTANTIATE_TEST_SUITE_P(Clock, ClockLocalTime, ::testing::Values(
    LocalCase{1704067200.0, 0, {0, 0, 0}, 1},
    LocalCase{1704067200.0 + 86399.5, 0, {23, 59, 59}, 1},
    LocalCase{1704067200.0 - 1.0, 0, {23, 59, 59}, 7},           // Sunday night
    LocalCase{1704067200.0, 8 * 3600, {8, 0, 0}, 1},
    LocalCase{1704067200.0 + 20 * 3600, 8 * 3600, {4, 0, 0}, 2}, // the next local day
    LocalCase{1704067200.0, -5 * 3600, {19, 0, 0}, 7},           // still Sunday west of UTC
    LocalCase{0.0, 0, {0, 0, 0}, 4},                              // 1970-01-01, a Thursday
    LocalCase{-1.0, 0, {23, 59, 59}, 3}));                        // before the epoch

TEST(Clock, ManualClockCountsWholeTicksWithoutDrift)
{
    ManualClock clock(1000.0);
    // These 86400 ticks at 60 a second make 1440 s. Adding 1/60 again and again would gather
    // rounding error, which the tight comparison below would catch.
    for (int i = 0; i < 60 * 60 * 24; ++i) {
        clock.onFrame();
    }
    EXPECT_DOUBLE_EQ(clock.now(), 1000.0 + 24.0 * 60.0);
    EXPECT_EQ(clock.epochSeconds(), 1000 + 24 * 60);
}

TEST(Clock, SetAndAdvanceMoveTheManualClock)
{
    ManualClock clock(50.0);
    clock.onFrame();
    clock.advance(3600.0);
    EXPECT_DOUBLE_EQ(clock.now(), 50.0 + 3600.0 + 1.0 / 60.0);
    // set() also discards the ticks counted so far: the result is exactly 10, without the 1/60
    // from the earlier onFrame(). advance() above keeps them.
    clock.set(10.0);
    EXPECT_DOUBLE_EQ(clock.now(), 10.0);
    clock.onFrame();
    EXPECT_DOUBLE_EQ(clock.now(), 10.0 + 1.0 / 60.0);
}

TEST(Clock, LocalDayNumberChangesAtLocalMidnight)
{
    ManualClock clock(1704067200.0 - 3600.0); // 23:00 UTC Sunday = 00:00 Monday at UTC+1
    clock.setUtcOffset(3600);
    const auto day = clock.localDayNumber();
    // One second earlier is 23:59:59 on Sunday at UTC+1. The offset survives set().
    clock.set(1704067200.0 - 3601.0);
    EXPECT_EQ(clock.localDayNumber(), day - 1);
}

TEST(Clock, WallClockIsNearTheSystemTime)
{
    WallClock clock;
    EXPECT_GT(clock.now(), 1.6e9);
}

} // namespace
} // namespace platform
