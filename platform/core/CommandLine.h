#pragma once
// A program's command line as a table of options: each option has a name, the form of its
// value and one line of help, and the table reads the arguments and writes the usage text.
//
// `--name value` and `--name=value` are the same argument; a flag takes no value (`--name=x` is
// an error). Every malformed argument is one problem line naming the option and what is wrong;
// reading goes on past a problem, so one run shows them all. The table knows nothing of the
// program: readers given with each option store the value where the program wants it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class CommandLine {
public:
    /// Reads one value: what is wrong with it, or an empty text when it is taken.
    using Reader = std::function<std::string(const std::string& value)>;

    /// `program` heads the usage line; `intro` (may be empty) follows it.
    explicit CommandLine(std::string program, std::string intro = {});

    /// `--name` alone; `seen` becomes true.
    void flag(std::string name, std::string help, bool& seen);
    /// `--name VALUE`; `valueName` shows the value's form in the usage text ("SECONDS").
    /// With `repeats` false a second occurrence is a problem.
    void option(std::string name, std::string valueName, std::string help, Reader read, bool repeats = false);

    /// The problems, one line each ("--run-for: 'soon' is not a number of seconds"); empty
    /// when every argument was read.
    std::vector<std::string> parse(const std::vector<std::string>& args);
    /// Whether the last parse met the option (by its name with the dashes).
    [[nodiscard]] bool given(std::string_view name) const;

    /// The usage line and one line per option, in the order they were declared.
    [[nodiscard]] std::string usage() const;

    // Readers for the common forms. Each stores into `out` only when the value is good.
    static Reader text(std::string& out);
    static Reader text(std::optional<std::string>& out);
    /// Seconds from 0 to `max`, decimals allowed.
    static Reader seconds(std::optional<double>& out, double max = 24.0 * 3600.0);
    /// A whole number from `min` to `max`.
    static Reader whole(std::optional<std::int64_t>& out, std::int64_t min, std::int64_t max);
    /// One of `choices` ("error|warn|info|debug"); `out` gets its index.
    static Reader choice(std::optional<int>& out, std::vector<std::string> choices);

private:
    struct Option {
        std::string name;
        std::string valueName; // empty: a flag
        std::string help;
        Reader read;
        bool* seen = nullptr;
        bool repeats = false;
    };
    const Option* find(std::string_view name) const;

    std::string m_program;
    std::string m_intro;
    std::vector<Option> m_options;
    std::vector<std::string> m_given;
};

/// A number of the whole text (no sign before a decimal point left out, no trailing text).
std::optional<double> readDecimal(std::string_view text);
/// A whole number of the whole text.
std::optional<std::int64_t> readWhole(std::string_view text);

} // namespace platform
