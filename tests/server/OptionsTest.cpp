/*
 * Checks how command-line arguments and listen addresses become settings, by plain calls that open
 * no socket. Both parsers return an empty result on bad input and put the reason in the string
 * passed to them. The tests pin the exact wording of many of these messages, so rewording one
 * means changing its row here. The usage text is checked against a list of flags kept by hand.
 */
#include "server/Options.h"

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(Options, DefaultsToLoopbackPort8100)
{
    std::string error;
    const auto o = parseOptions({}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->listen.text(), "127.0.0.1:8100");
    EXPECT_TRUE(o->listen.isLoopback());
    EXPECT_EQ(o->logLevel, LogLevel::Info);
}

TEST(Options, ListenAddresses)
{
    struct Case {
        const char* text;
        const char* parsed; // nullptr: refused
        // Compared only for addresses that parse; refused rows return to the loop before it is
        // read.
        bool loopback;
    };
    const Case cases[] = {
        {"127.0.0.1:8100", "127.0.0.1:8100", true},
        {"[::1]:8100", "[::1]:8100", true},
        {"localhost:0", "127.0.0.1:0", true},
        {"127.8.9.10:1", "127.8.9.10:1", true},
        {"0.0.0.0:8100", "0.0.0.0:8100", false},
        {"[::]:8100", "[::]:8100", false},
        {"192.168.1.2:80", "192.168.1.2:80", false},
        {"::1:8100", nullptr, false},
        {"[::1]8100", nullptr, false},
        {"127.0.0.1", nullptr, false},
        {"127.0.0.1:65536", nullptr, false},
        {"127.0.0.1:-1", nullptr, false},
        {"127.0.0.1:", nullptr, false},
        {"example.com:8100", nullptr, false},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so a message left by an earlier refusal can't pass for this one's.
        std::string error;
        const auto a = parseListenAddress(c.text, &error);
        if (!c.parsed) {
            EXPECT_FALSE(a) << c.text;
            EXPECT_FALSE(error.empty()) << c.text;
            continue;
        }
        ASSERT_TRUE(a) << c.text << ": " << error;
        EXPECT_EQ(a->text(), c.parsed);
        EXPECT_EQ(a->isLoopback(), c.loopback) << c.text;
    }
}

TEST(Options, BindsBeyondLoopbackOnlyWhenTold)
{
    std::string error;
    EXPECT_FALSE(parseOptions({"--listen", "0.0.0.0:8100"}, &error));
    // The message has to name the flag that would permit the address.
    EXPECT_NE(error.find("--allow-remote"), std::string::npos) << error;
    EXPECT_TRUE(parseOptions({"--listen", "0.0.0.0:8100", "--allow-remote"}, &error));
}

TEST(Options, FlagsAndTheirErrors)
{
    std::string error;
    // [::1] is loopback, so this needs no --allow-remote.
    const auto o = parseOptions({"--db", "/tmp/x.db", "--log-level", "debug", "--listen", "[::1]:0", "--res", "r"}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->dbPath, "/tmp/x.db");
    EXPECT_EQ(o->resDir, "r");
    EXPECT_EQ(o->logLevel, LogLevel::Debug);
    EXPECT_TRUE(o->listen.ipv6);
    EXPECT_FALSE(o->guideStart);
    // The value starts with a dash but must still be taken as the flag's value, not as another
    // option.
    EXPECT_EQ(parseOptions({"--guide-start", "-1"}, &error)->guideStart, -1) << "past the tutorial";

    // Covers the --flag=value form, and that -h does not stop the other flags from being read.
    EXPECT_EQ(parseOptions({"--db=y.db", "-h"}, &error)->dbPath, "y.db");
    EXPECT_TRUE(parseOptions({"-h"}, &error)->help);

    struct Case {
        std::vector<std::string> args;
        const char* problem;
    };
    // Problems are gathered rather than stopping at the first: --port and its stray 1 give one
    // line each.
    const Case cases[] = {
        {{"--db"}, "--db: needs PATH"},
        {{"--log-level", "loud"}, "--log-level: 'loud' is not one of error, warn, info, debug"},
        {{"--port", "1"}, "--port: no such option\n'1': not an option (options start with --)"},
        {{"--listen", "nowhere"}, "--listen: 'nowhere': expected address:port"},
        {{"--guide-start", "x"}, "--guide-start: 'x' is not a tutorial step number or -1"},
        {{"--guide-start", "-2"}, "--guide-start: '-2' is not a tutorial step number or -1"},
        {{"--allow-remote=yes"}, "--allow-remote: takes no value"},
        {{"--res", "a", "--res", "b"}, "--res: given twice"},
    };
    for (const Case& c : cases) {
        error.clear();
        // Prints the first argument on failure, so each row needs at least one.
        EXPECT_FALSE(parseOptions(c.args, &error)) << c.args[0];
        EXPECT_EQ(error, c.problem);
    }
}

TEST(Options, TheUsageListsEveryFlag)
{
    const std::string usage = usageText();
    // Two spaces before and one after match a flag's own entry, not a mention within a sentence or
    // a longer name.
    for (const char* flag : {"--listen", "--db", "--res", "--log-level", "--guide-start", "--allow-remote", "--help"})
        EXPECT_NE(usage.find(std::string("  ") + flag + " "), std::string::npos) << flag;
}

} // namespace
} // namespace server
