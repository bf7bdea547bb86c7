/*
 * Turns log calls into finished lines for the platform log and passes escaped errors to the crash
 * reporter. toLogValue makes a Value of an argument, logdetail::format walks the format and has
 * formatValue render the slots, buildLine adds the prefix and writeFinished hands the line over.
 * dump walks a nested value recursively instead. An escaped error goes from the installed hook
 * through topLevelErrorHandler to outputLog, which logs first and reports afterwards. The time
 * source and the player id source are shared state, empty until set, and are tested before use.
 */
#include "game/shell/Log.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include <cxxabi.h>
#include <execinfo.h>

#include "platform/core/Guard.h"
#include "platform/core/Log.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/Services.h"

namespace game {
namespace {

// A static inside the function is built at first use, so a log call made while other globals are
// still being constructed finds a valid, empty source.
std::function<TimeOfDay()>& timeSource()
{
    static std::function<TimeOfDay()> s;
    return s;
}

std::function<std::optional<std::string>()>& playerIdSource()
{
    static std::function<std::optional<std::string>()> s;
    return s;
}

// One parsed conversion, where -1 means that no width or precision was given. "%05.1f" gives flags
// "0", width 5, precision 1 and conv 'f', so 3.14159 prints as "003.1".
struct Conversion {
    std::string flags;
    int width = -1;
    int precision = -1;
    char conv = 's';
};

// The conversion was checked at compile time; the value is inserted, never parsed.
std::string printfOne(const Conversion& spec, const char* lengthMod, char conv, auto value)
{
    // Rebuilds a format with a single conversion: flags "0", width 5, lengthMod "ll" and conv 'd'
    // make "%05lld", which prints 42 as "00042". The type of value must match lengthMod and conv,
    // as snprintf reads it on trust.
    std::string f = "%" + spec.flags;
    if (spec.width >= 0)
        f += std::to_string(spec.width);
    if (spec.precision >= 0)
        f += "." + std::to_string(spec.precision);
    f += lengthMod;
    f += conv;
    char buf[512];
    const int n = std::snprintf(buf, sizeof buf, f.c_str(), value);
    if (n < 0)
        return {};
    if (static_cast<std::size_t>(n) < sizeof buf)
        return std::string(buf, static_cast<std::size_t>(n));
    // snprintf returns the full length even when the text was cut. 1e308 under "%.256f" needs 309
    // + 1 + 256 = 566 characters, more than buf holds, so it is printed again with one extra byte
    // for the terminating zero, which resize then drops.
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), f.c_str(), value);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

// Precision cuts and width fills, both counted in bytes: "abcdef" under "%-6.3s" becomes "abc" and
// three spaces. Without '-' the fill goes in front.
std::string padded(const Conversion& spec, std::string text)
{
    if (spec.precision >= 0 && static_cast<int>(text.size()) > spec.precision)
        text.resize(static_cast<std::size_t>(spec.precision));
    if (spec.width > static_cast<int>(text.size())) {
        const std::string fill(static_cast<std::size_t>(spec.width) - text.size(), ' ');
        text = spec.flags.find('-') != std::string::npos ? text + fill : fill + text;
    }
    return text;
}

std::string formatValue(const Conversion& spec, const Value& v)
{
    const char c = spec.conv;
    if (c == 's')
        return padded(spec, toText(v));
    if (c == 'c') {
        // A number under %c is taken as a character code, so 65 shows as "A".
        if (v.is_number_integer() || v.is_number_unsigned())
            return padded(spec, std::string(1, static_cast<char>(v.get<long long>())));
        return padded(spec, toText(v));
    }
    const auto num = readNumber(v);
    // Text under a numeric conversion is shown as text even if readNumber could read it. The
    // precision is reset to -1 because padded would cut with it: "hello" under "%.2f" stays
    // "hello", not "he".
    if (!num || (v.is_string() && !v.is_number()))
        return padded(Conversion{spec.flags, spec.width, -1, 's'}, toText(v));
    if (c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X' || c == 'o') {
        // A fraction is cut toward zero, so 3.9 becomes 3. The bound 9.2e18 lies just below the
        // largest long long, because casting a larger double is undefined; NaN fails the
        // comparison as well, and both are shown as text.
        long long n = 0;
        if (v.is_number_unsigned())
            n = static_cast<long long>(v.get<unsigned long long>());
        else if (v.is_number_integer())
            n = v.get<long long>();
        else if (std::fabs(*num) < 9.2e18)
            n = static_cast<long long>(*num);
        else
            return padded(Conversion{spec.flags, spec.width, -1, 's'}, toText(v));
        // The signed conversions print n as it is; the others need an unsigned argument, so -1
        // under %x shows as ffffffffffffffff.
        const char conv = c == 'i' ? 'd' : c;
        if (conv == 'd')
            return printfOne(spec, "ll", conv, n);
        return printfOne(spec, "ll", conv, static_cast<unsigned long long>(n));
    }
    return printfOne(spec, "", c, *num);
}

std::string twoDigits(int n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

const char* levelName(Log::Level level)
{
    switch (level) {
    case Log::Level::Debug: return "DEBUG";
    case Log::Level::Info: return "INFO";
    case Log::Level::Warn: return "WARN";
    case Log::Level::Error: return "ERR";
    case Log::Level::Dump: return "DUMP";
    }
    return "?";
}

platform::LogLevel platformLevel(Log::Level level)
{
    switch (level) {
    case Log::Level::Debug: return platform::LogLevel::Debug;
    case Log::Level::Error: return platform::LogLevel::Error;
    case Log::Level::Warn: return platform::LogLevel::Warn;
    case Log::Level::Info:
    case Log::Level::Dump: return platform::LogLevel::Info;
    }
    return platform::LogLevel::Info;
}

/// "prog(_ZN4game3fooEv+0x12) [0x55...]" as "game::foo() +0x12 (prog)"; a frame without a
/// symbol keeps its address.
std::string readableFrame(const char* frame)
{
    const std::string_view f(frame);
    const auto open = f.find('(');
    // The search starts at the bracket because the path before it may contain a plus sign too, as
    // in "libc++.so(".
    const auto plus = f.find('+', open == std::string_view::npos ? 0 : open);
    const auto close = f.find(')', open == std::string_view::npos ? 0 : open);
    // In "prog(+0x12)" the plus follows the bracket directly, so there is no name to translate and
    // the frame is returned unchanged.
    if (open == std::string_view::npos || plus == std::string_view::npos || close == std::string_view::npos
        || plus == open + 1 || plus > close)
        return std::string(f);
    const std::string mangled(f.substr(open + 1, plus - open - 1));
    int status = 0;
    // The result is a malloc'd buffer that must be freed here. For a plain C name such as "main"
    // the status is not 0 and the name is kept as it stands; free accepts the null.
    char* plain = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    const auto slash = f.substr(0, open).find_last_of('/');
    const std::string_view module = f.substr(slash == std::string_view::npos ? 0 : slash + 1,
                                             open - (slash == std::string_view::npos ? 0 : slash + 1));
    return name + " " + std::string(f.substr(plus, close - plus)) + " (" + std::string(module) + ")";
}

std::string fileNameOf(const char* path)
{
    const std::string_view p(path);
    const auto slash = p.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

std::string keyText(const std::string& key, bool isArrayIndex)
{
    return isArrayIndex ? key : "\"" + key + "\"";
}

std::string valueText(const Value& v)
{
    return v.is_string() ? "\"" + v.get<std::string>() + "\"" : toText(v);
}

void dumpValue(std::vector<std::string>& out, const Value& v, const std::string& key, const std::string& indent,
               int nest, int depth, int keyWidth, std::set<const Value*>& seen)
{
    // Padding to the longest sibling key lines up the equals signs: next to "10", the key "1" gets
    // one space. A line that opens a container uses the bare key.
    std::string shownKey = key;
    if (static_cast<int>(shownKey.size()) < keyWidth)
        shownKey += std::string(static_cast<std::size_t>(keyWidth) - shownKey.size(), ' ');
    if (!v.is_structured()) {
        out.push_back(indent + shownKey + " = " + valueText(v));
        return;
    }
    // Compares addresses, not contents, so two separate containers with equal contents are both
    // printed in full.
    if (seen.count(&v)) {
        out.push_back(indent + shownKey + " = *REF*");
        return;
    }
    // nest starts at 1, so depth 3 opens three levels of containers and replaces one on the fourth
    // level with the marker.
    if (nest > depth) {
        out.push_back(indent + key + " = *MAX NESTING*");
        return;
    }
    seen.insert(&v);
    out.push_back(indent + key + " = {");
    // Members sorted by key: array positions by number, object keys by text (a JSON object keeps
    // its keys sorted already).
    std::vector<std::pair<std::string, const Value*>> members;
    if (v.is_array()) {
        // Positions are shown counting from 1, so v[0] gets the key "1". The stored pointers stay
        // valid because v is not changed during the walk.
        for (std::size_t i = 0; i < v.size(); ++i)
            members.emplace_back(keyText(std::to_string(i + 1), true), &v[i]);
    } else {
        for (auto it = v.begin(); it != v.end(); ++it)
            members.emplace_back(keyText(it.key(), false), &it.value());
    }
    int width = 0;
    for (const auto& m : members)
        width = std::max(width, static_cast<int>(m.first.size()));
    for (const auto& m : members)
        dumpValue(out, *m.second, m.first, indent + "    ", nest + 1, depth, width, seen);
    out.push_back(indent + "}");
}

} // namespace

namespace logdetail {

Value toLogValue(std::string_view text) { return Value(std::string(text)); }
Value toLogValue(const std::string& text) { return Value(text); }
// Building a std::string from a null pointer is undefined, so null gets its own text.
Value toLogValue(const char* text) { return text ? Value(std::string(text)) : Value("(null)"); }
Value toLogValue(const Value& value) { return value; }

std::string format(std::string_view fmt, const Value* values, std::size_t count)
{
    std::string out;
    out.reserve(fmt.size() + count * 8);
    std::size_t next = 0;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%') {
            out += fmt[i];
            continue;
        }
        // Every path has to leave i on the last character it used, since the loop's own ++i steps
        // past it.
        ++i;
        if (i < fmt.size() && fmt[i] == '%') {
            out += '%';
            continue;
        }
        Conversion spec;
        while (i < fmt.size() && std::string_view("-+ #0").find(fmt[i]) != std::string_view::npos)
            spec.flags += fmt[i++];
        if (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
            spec.width = 0;
            // Capping after each digit keeps the number from overflowing while all digits are
            // still consumed: "9999" runs through 9, 99, 256, 256.
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9')
                spec.width = std::min(spec.width * 10 + (fmt[i++] - '0'), 256);
        }
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            spec.precision = 0;
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9')
                spec.precision = std::min(spec.precision * 10 + (fmt[i++] - '0'), 256);
        }
        // A format that ends inside a conversion loses the unfinished part; the text before it is
        // kept.
        if (i >= fmt.size())
            break;
        spec.conv = fmt[i];
        out += next < count ? formatValue(spec, values[next]) : std::string();
        ++next;
    }
    return out;
}

} // namespace logdetail

namespace Log {

void setTimeSource(std::function<TimeOfDay()> source)
{
    timeSource() = std::move(source);
}

void setClock(const platform::Clock* clock)
{
    if (clock)
        timeSource() = [clock] { return clock->localTimeOfDay(); };
    else
        timeSource() = {};
}

std::string buildLine(Level level, std::string_view message, const std::source_location& loc)
{
    std::string line;
    if (SHOW_SRC_LINE_NO)
        line += fileNameOf(loc.file_name()) + ":" + std::to_string(loc.line()) + " ";
    if (SHOW_TIME) {
        const TimeOfDay t = timeSource() ? timeSource()() : TimeOfDay{};
        line += "[" + twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second) + "]";
    }
    line += "[";
    line += levelName(level);
    line += "] ";
    line += message;
    return line;
}

namespace {

// Kept per thread, so a sink running on one thread is not misled by a line that another thread is
// writing.
bool& writingLine()
{
    static thread_local bool writing = false;
    return writing;
}

void writeFinished(platform::LogLevel level, const std::string& line)
{
    writingLine() = true;
    platform::logLine(level, line);
    writingLine() = false;
}

} // namespace

void write(Level level, std::string_view message, const std::source_location& loc)
{
    // The line goes out before its trace, as two separate platform lines; the trace carries no
    // time or level prefix.
    writeFinished(platformLevel(level), buildLine(level, message, loc));
    if (level == Level::Error)
        writeFinished(platform::LogLevel::Error, stackTrace(2));
}

bool isWritingLine()
{
    return writingLine();
}

std::string platformLine(platform::LogLevel level, std::string_view message)
{
    // Reverse of platformLevel, except that Dump cannot come back, because it was merged into
    // Info.
    const Level mine = level == platform::LogLevel::Debug ? Level::Debug
        : level == platform::LogLevel::Warn               ? Level::Warn
        : level == platform::LogLevel::Error              ? Level::Error
                                                          : Level::Info;
    return buildLine(mine, message, std::source_location::current());
}

std::string stackTrace(int skip)
{
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    char** names = ::backtrace_symbols(frames, n);
    std::string out = "stack traceback:";
    // Frame 0 is stackTrace itself, hence the 1. The skip of 2 from write starts at frame 3, past
    // write and Log::e as long as both are real calls and not inlined. A negative skip counts as
    // 0.
    for (int i = 1 + std::max(skip, 0); i < n; ++i) {
        out += "\n\t";
        out += names ? readableFrame(names[i]) : "?";
    }
    // backtrace_symbols returns one malloc'd block for all names, so a single free is enough. If
    // it failed, names is null and the frames were shown as "?".
    std::free(names);
    return out;
}

void dump(const Value& value, std::string_view name, int depth, std::source_location where)
{
    if (DEBUG < 1)
        return;
    write(Level::Dump, "dump from: " + fileNameOf(where.file_name()) + ":" + std::to_string(where.line()), where);
    std::vector<std::string> lines;
    std::set<const Value*> seen;
    // The root starts at nest 1 with key width 0, as it has no siblings to line up with.
    dumpValue(lines, value, std::string(name), "- ", 1, depth, 0, seen);
    for (const auto& l : lines)
        platform::logLine(platform::LogLevel::Info, "DUMP\t" + l);
}

} // namespace Log

void setPlayerIdSource(std::function<std::optional<std::string>()> source)
{
    playerIdSource() = std::move(source);
}

void outputLog(std::optional<std::string_view> message, bool /*flag*/, std::optional<bool> report)
{
    const std::string text(message ? *message : std::string_view("异常状态，输出消息为空"));
    platform::logLine(platform::LogLevel::Error, "异常:" + text);
    auto* reporter = platform::services::Services::crashReporter();
    if (!report.value_or(true) || !reporter)
        return;
    std::string reportText = text;
    std::string uid;
    if (playerIdSource()) {
        // The source can also answer with the text "not have account"; like an empty answer, it
        // leaves uid empty and adds no " UID:" to the report.
        if (const auto id = playerIdSource()(); id && *id != "not have account") {
            uid = *id;
            reportText += " UID:" + uid;
        }
    }
    reporter->report(reportText, Log::stackTrace(1), uid);
}

std::string topLevelErrorHandler(std::string_view message)
{
    std::string traceback(message);
    // The trace is joined to the message first, so the log line, the report and the returned text
    // all contain it. outputLog passes the reporter another trace as a separate argument.
    traceback += "\n" + Log::stackTrace(3);
    outputLog(std::string_view(traceback), false);
    return traceback;
}

void installTopLevelErrorHandler()
{
    // The error comes first and the place after it: "bad index" raised in "timer" is reported as
    // "bad index (in timer)".
    platform::setCrashHook([](std::string_view what, std::string_view error) {
        try {
            topLevelErrorHandler(std::string(error) + " (in " + std::string(what) + ")");
        } catch (...) {
            // The guard has logged the error already; a failing report must not escape it.
        }
    });
}

} // namespace game
