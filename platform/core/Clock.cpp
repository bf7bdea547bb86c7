/*
 * Turns a clock's UTC seconds into local time of day, weekday and day number, by adding the offset
 * and dividing into days.
 */
#include "platform/core/Clock.h"

#include <chrono>
#include <cmath>

namespace platform {
namespace {

constexpr std::int64_t kDay = 86400;

// Integer division truncates toward zero, so mixed signs with a remainder take one off:
// floorDiv(-1, 86400) is -1, the day before 1970.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

} // namespace

std::int64_t Clock::epochSeconds() const
{
    return static_cast<std::int64_t>(std::floor(now()));
}

TimeOfDay Clock::localTimeOfDay() const
{
    const std::int64_t local = epochSeconds() + m_utcOffset;
    const std::int64_t secondOfDay = local - floorDiv(local, kDay) * kDay;
    return {static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
            static_cast<int>(secondOfDay % 60)};
}

std::int64_t Clock::localDayNumber() const
{
    return floorDiv(epochSeconds() + m_utcOffset, kDay);
}

int Clock::localWeekday() const
{
    // Day 0 (1970-01-01) was a Thursday.
    const std::int64_t day = localDayNumber();
    // The inner % can be negative, hence + 7: day -4 gives -1, then 6, so Sunday 7.
    return static_cast<int>(((day + 3) % 7 + 7) % 7) + 1;
}

double WallClock::now() const
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double ManualClock::now() const
{
    return m_start + static_cast<double>(m_ticks) / 60.0;
}

void ManualClock::set(double epochSeconds)
{
    m_start = epochSeconds;
    // Frames counted before the jump must not add to the new start.
    m_ticks = 0;
}

void ManualClock::advance(double seconds)
{
    m_start += seconds;
}

} // namespace platform
