/*
 * Declares a small set of options and checks how arguments are parsed into variables, how problems
 * are worded and how the usage text is laid out. Line binds the options to its own members, so a
 * test builds a Line, calls parse() and reads the members back. parse() returns one text for each
 * problem, and an empty list means that all was accepted.
 */
#include "platform/core/CommandLine.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// The options write straight into these members and one callback holds this, so a Line must not be
// copied or moved after construction. line is declared last and is therefore destroyed before the
// values it refers to.
struct Line {
    bool quiet = false;
    std::optional<double> seconds;
    std::optional<std::int64_t> count;
    std::vector<std::string> names;
    CommandLine line{"prog"};

    Line()
    {
        line.flag("--quiet", "say less", quiet);
        line.option("--for", "SECONDS", "how long", CommandLine::seconds(seconds, 100));
        line.option("--count", "N", "how many", CommandLine::whole(count, 1, 9));
        // The callback returns a problem text, empty when the value is accepted. The final true
        // lets the option be repeated; without it a second use is reported as given twice.
        line.option("--name", "NAME", "one more name", [this](const std::string& v) {
            names.push_back(v);
            return std::string();
        }, true);
    }
};

TEST(CommandLine, JoinedAndSeparateValuesReadTheSame)
{
    Line a;
    Line b;
    // Only the first equals sign splits an argument, so --name=y=z yields the value y=z.
    EXPECT_TRUE(a.line.parse({"--for=2.5", "--count=3", "--name=x", "--name=y=z", "--quiet"}).empty());
    EXPECT_TRUE(b.line.parse({"--for", "2.5", "--count", "3", "--name", "x", "--name", "y=z", "--quiet"}).empty());
    for (const Line* l : {&a, &b}) {
        EXPECT_EQ(l->seconds, 2.5);
        EXPECT_EQ(l->count, 3);
        EXPECT_EQ(l->names, (std::vector<std::string>{"x", "y=z"}));
        EXPECT_TRUE(l->quiet);
    }
    EXPECT_TRUE(a.line.given("--count"));
    EXPECT_FALSE(Line().line.given("--count"));
}

TEST(CommandLine, EachBadArgumentIsOneLineNamingItsOption)
{
    struct Case {
        std::vector<std::string> args;
        std::string problem;
    };
    const Case cases[] = {
        {{"--for"}, "--for: needs SECONDS"},
        {{"--for", "soon"}, "--for: 'soon' is not a number of seconds"},
        {{"--for=-1"}, "--for: '-1' is outside 0 to 100 seconds"},
        {{"--for", "inf"}, "--for: 'inf' is not a number of seconds"},
        {{"--for="}, "--for: '' is not a number of seconds"},
        {{"--count", "10"}, "--count: '10' is outside 1 to 9"},
        {{"--count", "2.0"}, "--count: '2.0' is not a whole number"},
        {{"--quiet=yes"}, "--quiet: takes no value"},
        {{"--count", "2", "--count", "3"}, "--count: given twice"},
        {{"--loud"}, "--loud: no such option"},
        {{"stray"}, "'stray': not an option (options start with --)"},
    };
    for (const auto& c : cases) {
        // A fresh Line for each case, because the options already given are remembered and would
        // turn a later case into "given twice".
        Line l;
        const auto problems = l.line.parse(c.args);
        ASSERT_EQ(problems.size(), 1u) << c.args[0];
        EXPECT_EQ(problems[0], c.problem);
    }
    Line all;
    // The bad values x and 0 are consumed with their options, so they are not reported again as
    // stray arguments, and --quiet after them still takes effect.
    EXPECT_EQ(all.line.parse({"--for", "x", "--count", "0", "--quiet"}).size(), 2u) << "reading goes on";
    EXPECT_TRUE(all.quiet);
}

TEST(CommandLine, UsageListsEveryOptionAligned)
{
    const std::string usage = Line().line.usage();
    // Help texts start two spaces after the longest entry, "--for SECONDS": 13 characters plus 2
    // puts them in the same column on every line.
    EXPECT_EQ(usage, "usage: prog [OPTION]...\n"
                     "  --quiet        say less\n"
                     "  --for SECONDS  how long\n"
                     "  --count N      how many\n"
                     "  --name NAME    one more name\n");
}

} // namespace
} // namespace platform
