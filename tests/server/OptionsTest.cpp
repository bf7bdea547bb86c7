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
    EXPECT_NE(error.find("--allow-remote"), std::string::npos) << error;
    EXPECT_TRUE(parseOptions({"--listen", "0.0.0.0:8100", "--allow-remote"}, &error));
}

TEST(Options, FlagsAndTheirErrors)
{
    std::string error;
    const auto o = parseOptions({"--db", "/tmp/x.db", "--log-level", "debug", "--listen", "[::1]:0", "--res", "r"}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->dbPath, "/tmp/x.db");
    EXPECT_EQ(o->resDir, "r");
    EXPECT_EQ(o->logLevel, LogLevel::Debug);
    EXPECT_TRUE(o->listen.ipv6);
    EXPECT_FALSE(o->guideStart);
    EXPECT_EQ(parseOptions({"--guide-start", "-1"}, &error)->guideStart, -1) << "past the tutorial";

    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--db"}, {"--log-level", "loud"}, {"--port", "1"}, {"--listen", "nowhere"},
             {"--guide-start", "x"}, {"--guide-start", "-2"}}) {
        EXPECT_FALSE(parseOptions(args, &error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace server
