/*
 * Matches arguments against a table of declared options and hands each value to its option's
 * reader, which checks it and stores it through a captured reference. Options must be declared
 * before parse runs, and the variables behind flags and readers must still exist then. parse
 * collects problems instead of stopping, so good values are stored even when other arguments fail.
 * The static factories build readers for the common forms.
 */
#include "platform/core/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace platform {

std::optional<double> readDecimal(std::string_view text)
{
    double v = 0.0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    // from_chars stops at the first character it can't use, so the pointer must have reached the
    // end: "1.5s" is refused. It also reads "inf" and "nan", which isfinite turns away.
    if (text.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<std::int64_t> readWhole(std::string_view text)
{
    std::int64_t v = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    // A number too big for 64 bits sets ec and is refused, not wrapped.
    if (text.empty() || r.ec != std::errc() || r.ptr != end)
        return std::nullopt;
    return v;
}

CommandLine::CommandLine(std::string program, std::string intro)
    : m_program(std::move(program))
    , m_intro(std::move(intro))
{
}

void CommandLine::flag(std::string name, std::string help, bool& seen)
{
    m_options.push_back({std::move(name), {}, std::move(help), {}, &seen, false});
}

void CommandLine::option(std::string name, std::string valueName, std::string help, Reader read, bool repeats)
{
    m_options.push_back({std::move(name), std::move(valueName), std::move(help), std::move(read), nullptr, repeats});
}

const CommandLine::Option* CommandLine::find(std::string_view name) const
{
    // The first match wins, so a later option declared under the same name is not reached.
    for (const Option& o : m_options)
        if (o.name == name)
            return &o;
    return nullptr;
}

bool CommandLine::given(std::string_view name) const
{
    return std::find(m_given.begin(), m_given.end(), name) != m_given.end();
}

std::vector<std::string> CommandLine::parse(const std::vector<std::string>& args)
{
    std::vector<std::string> problems;
    m_given.clear();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto eq = arg.find('=');
        // Only arguments starting with -- are split, and at the first =: --out=a=b gives the name
        // --out and the value a=b.
        const bool joined = arg.rfind("--", 0) == 0 && eq != std::string::npos;
        const std::string name = joined ? arg.substr(0, eq) : arg;
        const Option* o = find(name);
        if (!o) {
            problems.push_back(name.rfind("-", 0) == 0 ? name + ": no such option"
                                                       : "'" + arg + "': not an option (options start with --)");
            continue;
        }
        if (given(o->name) && !o->repeats) {
            problems.push_back(o->name + ": given twice");
            if (!o->seen && !joined)
                ++i; // its value is not read again as an option
            continue;
        }
        // Recorded before the value is read, so given() is true even when the value is missing or
        // refused.
        m_given.push_back(o->name);
        if (o->seen) {
            if (joined)
                problems.push_back(o->name + ": takes no value");
            else
                *o->seen = true;
            continue;
        }
        std::string value;
        if (joined) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken as the value whatever it looks like, even if it starts
            // with --.
            value = args[++i];
        } else {
            problems.push_back(o->name + ": needs " + o->valueName);
            continue;
        }
        if (std::string wrong = o->read(value); !wrong.empty())
            problems.push_back(o->name + ": " + wrong);
    }
    return problems;
}

std::string CommandLine::usage() const
{
    std::string out = "usage: " + m_program + " [OPTION]...\n";
    if (!m_intro.empty())
        out += m_intro + "\n";
    std::size_t width = 0;
    // The extra 1 is the space between name and value form: "--run-for SECONDS" needs 9 + 1 + 7 =
    // 17 columns.
    for (const Option& o : m_options)
        width = std::max(width, o.name.size() + (o.valueName.empty() ? 0 : o.valueName.size() + 1));
    for (const Option& o : m_options) {
        std::string head = o.name + (o.valueName.empty() ? "" : " " + o.valueName);
        head.resize(width, ' ');
        out += "  " + head + "  " + o.help + "\n";
    }
    return out;
}

CommandLine::Reader CommandLine::text(std::string& out)
{
    return [&out](const std::string& v) -> std::string {
        if (v.empty())
            return "is empty";
        out = v;
        return {};
    };
}

CommandLine::Reader CommandLine::text(std::optional<std::string>& out)
{
    return [&out](const std::string& v) -> std::string {
        if (v.empty())
            return "is empty";
        out = v;
        return {};
    };
}

CommandLine::Reader CommandLine::seconds(std::optional<double>& out, double max)
{
    return [&out, max](const std::string& v) -> std::string {
        const auto n = readDecimal(v);
        if (!n)
            return "'" + v + "' is not a number of seconds";
        // readDecimal has already refused NaN, which would pass both comparisons.
        if (*n < 0.0 || *n > max)
            return "'" + v + "' is outside 0 to " + std::to_string(static_cast<long long>(max)) + " seconds";
        out = *n;
        return {};
    };
}

CommandLine::Reader CommandLine::whole(std::optional<std::int64_t>& out, std::int64_t min, std::int64_t max)
{
    return [&out, min, max](const std::string& v) -> std::string {
        const auto n = readWhole(v);
        if (!n)
            return "'" + v + "' is not a whole number";
        if (*n < min || *n > max)
            return "'" + v + "' is outside " + std::to_string(min) + " to " + std::to_string(max);
        out = *n;
        return {};
    };
}

CommandLine::Reader CommandLine::choice(std::optional<int>& out, std::vector<std::string> choices)
{
    return [&out, choices = std::move(choices)](const std::string& v) -> std::string {
        for (std::size_t i = 0; i < choices.size(); ++i)
            if (choices[i] == v) {
                // The index follows the order of the list: with error, warn, info, the text "info"
                // stores 2. The match is exact, including case.
                out = static_cast<int>(i);
                return {};
            }
        std::string list;
        for (const auto& c : choices)
            list += (list.empty() ? "" : ", ") + c;
        return "'" + v + "' is not one of " + list;
    };
}

} // namespace platform
