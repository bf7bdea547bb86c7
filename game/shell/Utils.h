#pragma once
// Pure utilities shared by every subsystem: time and number texts for labels, text splitting and
// UTF-8 counting, record merging, binding, file loading as JSON and a few small look-ups. The
// scheduler and widget helpers live elsewhere.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/shell/ValueFwd.h"

namespace platform {
class Clock;
}

namespace game {

/// Time left as "[d]d hh:mm:ss" (days unpadded), "hh:mm:ss" below a day, "" for zero or absent
/// seconds. A negative time (an end already passed) shows 00:00:00. Fractions are dropped.
std::string get_counttime(std::optional<double> seconds);

/// A short display form: below 10000 as is; then thousands "k", from 10000000 millions "m", cut
/// (never rounded) to two decimals under 100 units, one under 1000, else whole with commas
/// (12345 -> "12.34k", 1234567 -> "1,234k"). Integer arithmetic throughout.
std::string changeNum(long long amount);
/// The same for a JSON value: a number gives its text; anything else (a numeric text included)
/// gives the number 0.
Value changeNum(const Value& amount);

/// UTF-8 characters in the text, counted by lead bytes; a sequence cut off at the end counts one.
std::size_t string_UTF8_Len(std::string_view text);

/// The game clock's whole seconds since the epoch times 1000; 0 with no clock set.
long long get_curtimes();
void setEpochSecondsSource(std::function<long long()> source);
/// Both the log's time of day and get_curtimes from the game clock, which must outlive its use;
/// null unsets both.
void useGameClock(const platform::Clock* clock);

/// "$" for the real-money currency ids 102001 and 102002 (number or numeric text).
std::optional<std::string> isCash(const Value& itemId);

/// The decoded JSON of a shipped file (a path under the resource root); empty and one log line
/// when the file is missing or not valid JSON.
std::optional<Value> loadJsonFile(std::string_view path);

/// The pieces between each one-character separator, in order, each a number when it reads as
/// one. "" gives an empty list; "a||b" keeps the empty middle piece.
Value string_splite(std::string_view text, char sep);
/// The same pieces as plain texts.
std::vector<std::string> splitText(std::string_view text, char sep);

/// The two objects merged, the second winning on equal keys; non-objects count as empty.
Value tableAddTableByK(const Value& first, const Value& second);

/// The object's (or array's) values, sorted by the order when one is given; otherwise in key order.
Value table_changeAndSort(const Value& map, const std::function<bool(const Value&, const Value&)>& order = {});

/// A function calling fn with the bound values first, then its own arguments.
template <class F, class... Bound>
auto VexHandler(F&& fn, Bound&&... bound)
{
    return std::bind_front(std::forward<F>(fn), std::forward<Bound>(bound)...);
}

} // namespace game
