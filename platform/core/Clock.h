#pragma once
// Where game time of day comes from. Game code never reads std::chrono: it asks an injected
// Clock. WallClock reads the system clock (the window); ManualClock starts at a chosen epoch
// time and is advanced by the director by exactly 1/60 s per frame (tests, headless runs).
// Local time is UTC plus an injected offset, so a test decides which day and hour it is.
#include <cstdint>

namespace platform {

struct TimeOfDay {
    int hour = 0;   ///< 0..23
    int minute = 0; ///< 0..59
    int second = 0; ///< 0..59
};

class Clock {
public:
    virtual ~Clock() = default;

    /// Seconds since the Unix epoch (UTC), with fractions.
    virtual double now() const = 0;
    /// Called by the director once at the start of every frame; the wall clock ignores it.
    virtual void onFrame() {}

    /// Whole seconds since the epoch (floor of now()).
    std::int64_t epochSeconds() const;
    /// Offset of local time from UTC, in seconds (UTC+8 is 28800).
    int getUtcOffset() const { return m_utcOffset; }
    void setUtcOffset(int seconds) { m_utcOffset = seconds; }

    TimeOfDay localTimeOfDay() const;
    /// Local weekday: Monday = 1 .. Sunday = 7.
    int localWeekday() const;
    /// Days since 1970-01-01 in local time; two times are on the same local day when equal.
    std::int64_t localDayNumber() const;

private:
    int m_utcOffset = 0;
};

/// The system clock. The one place std::chrono is read.
class WallClock final : public Clock {
public:
    double now() const override;
};

/// Time that moves only when told: by the director (1/60 s per frame) or by a test.
/// Kept in whole ticks on top of a start time, so a long run does not drift.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double epochSeconds = 0.0) : m_start(epochSeconds) {}

    double now() const override;
    void onFrame() override { ++m_ticks; }

    /// Jumps to an absolute epoch time; later frames count from there.
    void set(double epochSeconds);
    /// Moves forward (or back) by any number of seconds at once.
    void advance(double seconds);
    std::int64_t getTicks() const { return m_ticks; }

private:
    double m_start;
    std::int64_t m_ticks = 0;
};

} // namespace platform
