#pragma once
// The game's log: Log::d, Log::i, Log::w and Log::e write one line "[HH:MM:SS][LEVEL] message"
// to the platform log, filtered by the debug level (debug lines at 2 or more, info at 1 or more,
// warnings at 0 or more, errors always, followed by a stack trace). Log::w is for what a user
// or an outside file got wrong, which needs no trace. Log::dump writes a value as indented lines.
//
// Formats are printf-like but type-safe: the format must be a string literal, checked at compile
// time against the number of values, and a value is only ever inserted, never read as a format.
// Outside text goes in as a value: Log::i("%s", reply). Supported: %d %i %u %x %X %o %c %s %f
// %F %e %E %g %G %%, with the flags "-+ #0", a width and a precision; any value fits any
// conversion (a number under %s shows as text, a text under %d shows as is).
//
// The time of day comes from the injected game clock; with none set, 00:00:00.
#include <cstddef>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "game/shell/Value.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"

namespace game {

/// The debug level: debug lines need 2 or more, info lines and dumps 1 or more, warnings 0 or
/// more; below 0 only errors are written.
inline int DEBUG = 2;
/// Put the local time of day into each line.
inline bool SHOW_TIME = true;
/// Put the caller's source file name and line first in each line.
inline bool SHOW_SRC_LINE_NO = false;

using platform::TimeOfDay;

namespace logdetail {

/// Counts the value slots of a format; a malformed conversion is a compile error when called
/// from a consteval context.
consteval std::size_t countSlots(std::string_view fmt)
{
    std::size_t slots = 0;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%')
            continue;
        ++i;
        if (i < fmt.size() && fmt[i] == '%')
            continue;
        while (i < fmt.size() && std::string_view("-+ #0").find(fmt[i]) != std::string_view::npos)
            ++i;
        while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9')
            ++i;
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9')
                ++i;
        }
        if (i >= fmt.size() || std::string_view("diuxXocsfFeEgG").find(fmt[i]) == std::string_view::npos)
            throw "log format: unknown conversion";
        ++slots;
    }
    return slots;
}

/// One value of a log call, kept as the JSON form so every conversion can read it.
Value toLogValue(std::string_view text);
Value toLogValue(const std::string& text);
Value toLogValue(const char* text);
Value toLogValue(const Value& value);

template <class T>
    requires(std::is_arithmetic_v<std::remove_cvref_t<T>>)
Value toLogValue(T v)
{
    return Value(v);
}

template <class T>
    requires(std::is_enum_v<std::remove_cvref_t<T>>)
Value toLogValue(T v)
{
    return Value(static_cast<std::underlying_type_t<std::remove_cvref_t<T>>>(v));
}

std::string format(std::string_view fmt, const Value* values, std::size_t count);

} // namespace logdetail

/// A format checked at compile time against its values. Only a constant expression converts
/// to it, so outside text can never become a format.
template <class... Args>
struct LogFormat {
    template <std::size_t N>
    consteval LogFormat(const char (&text)[N], std::source_location where = std::source_location::current())
        : fmt(text, N - 1)
        , loc(where)
    {
        if (logdetail::countSlots(fmt) != sizeof...(Args))
            throw "log format: the number of values does not match the format";
    }
    std::string_view fmt;
    std::source_location loc;
};

namespace Log {

enum class Level { Debug, Info, Warn, Error, Dump };

/// The clock's local time of day; an empty function falls back to 00:00:00.
void setTimeSource(std::function<TimeOfDay()> source);
/// Takes the time of day from the game clock, which must outlive its use; null unsets it.
void setClock(const platform::Clock* clock);

/// One finished line as printed, without the trace Log::e adds. Exposed for the start-up code.
std::string buildLine(Level level, std::string_view message, const std::source_location& loc);
void write(Level level, std::string_view message, const std::source_location& loc);
/// A stack trace of the caller, one frame per line with its function's name where the
/// executable exports it, skipping `skip` frames of its own.
std::string stackTrace(int skip = 0);
/// True while write() hands a finished line to the platform log: a log sink tells the game's
/// lines, which carry their prefix, from the platform's, which do not.
bool isWritingLine();
/// A platform line in the game's form, "[HH:MM:SS][LEVEL] message".
std::string platformLine(platform::LogLevel level, std::string_view message);

template <class... Args>
std::string format(LogFormat<std::type_identity_t<Args>...> fmt, Args&&... args)
{
    const Value values[] = {Value(), logdetail::toLogValue(std::forward<Args>(args))...};
    return logdetail::format(fmt.fmt, values + 1, sizeof...(Args));
}

template <class... Args>
void d(LogFormat<std::type_identity_t<Args>...> fmt, Args&&... args)
{
    if (DEBUG < 2)
        return;
    const Value values[] = {Value(), logdetail::toLogValue(std::forward<Args>(args))...};
    write(Level::Debug, logdetail::format(fmt.fmt, values + 1, sizeof...(Args)), fmt.loc);
}

template <class... Args>
void i(LogFormat<std::type_identity_t<Args>...> fmt, Args&&... args)
{
    if (DEBUG < 1)
        return;
    const Value values[] = {Value(), logdetail::toLogValue(std::forward<Args>(args))...};
    write(Level::Info, logdetail::format(fmt.fmt, values + 1, sizeof...(Args)), fmt.loc);
}

/// A user's or a file's mistake: printed at debug level 0 or more, without a stack trace.
template <class... Args>
void w(LogFormat<std::type_identity_t<Args>...> fmt, Args&&... args)
{
    if (DEBUG < 0)
        return;
    const Value values[] = {Value(), logdetail::toLogValue(std::forward<Args>(args))...};
    write(Level::Warn, logdetail::format(fmt.fmt, values + 1, sizeof...(Args)), fmt.loc);
}

/// Always printed; the line is followed by a stack trace of the caller.
template <class... Args>
void e(LogFormat<std::type_identity_t<Args>...> fmt, Args&&... args)
{
    const Value values[] = {Value(), logdetail::toLogValue(std::forward<Args>(args))...};
    write(Level::Error, logdetail::format(fmt.fmt, values + 1, sizeof...(Args)), fmt.loc);
}

/// The value as indented lines "DUMP\t..." under a header line of level DUMP; members sorted by
/// key, an inner container deeper than `depth` shows as *MAX NESTING*. Printed at level 1 or more.
void dump(const Value& value, std::string_view name = "<var>", int depth = 3,
          std::source_location where = std::source_location::current());

} // namespace Log

/// Reports an error: prints "异常:" and the message, then, unless `report` is false and when a
/// crash reporter is injected (platform::services::Services), hands it the message with
/// " UID:" and the player's id when one is known, and a stack trace. An empty message prints a
/// fixed placeholder text. `flag` has no effect.
void outputLog(std::optional<std::string_view> message, bool flag = false, std::optional<bool> report = std::nullopt);

/// The global handler of escaping errors: builds a traceback of the message, reports it through
/// outputLog and returns it.
std::string topLevelErrorHandler(std::string_view message);

/// Makes topLevelErrorHandler the platform's handler of errors that escape a dispatch (frame,
/// timer, touch, ...): each is printed with its traceback and reported, and play goes on.
void installTopLevelErrorHandler();

/// The player's id as text, or empty before the player's record exists; set by the player record.
void setPlayerIdSource(std::function<std::optional<std::string>()> source);

} // namespace game
