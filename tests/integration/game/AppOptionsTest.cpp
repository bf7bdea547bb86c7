// The game's command line and its settings file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/AppOptions.h"
#include "platform/testing/LogCapture.h"

namespace game::run {
namespace {

TEST(AppOptions, ReadsEveryFlag)
{
    const auto o = parseAppOptions({"--headless", "--run-for", "20", "--tap", "login_btn@3.5", "--tap",
                                    "a@b@6", "--server", "[::1]:9000", "--seed", "42", "--screenshot", "/tmp/x.png"});
    ASSERT_EQ(o.error, "");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.runFor, 20.0);
    ASSERT_EQ(o.taps.size(), 2u);
    EXPECT_EQ(o.taps[0].name, "login_btn");
    EXPECT_DOUBLE_EQ(o.taps[0].seconds, 3.5);
    EXPECT_EQ(o.taps[1].name, "a@b") << "the time follows the last @";
    EXPECT_EQ(o.server, "[::1]:9000");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.screenshot, "/tmp/x.png");
}

TEST(AppOptions, RefusesMalformedArguments)
{
    const std::vector<std::vector<std::string>> bad = {
        {"--run-for"}, {"--run-for", "soon"}, {"--run-for", "-1"}, {"--tap", "login_btn"}, {"--tap", "@3"},
        {"--tap", "x@later"}, {"--seed", "1.5"}, {"--seed", "-3"}, {"--bogus"},
    };
    for (const auto& args : bad)
        EXPECT_NE(parseAppOptions(args).error, "") << args[0] << (args.size() > 1 ? " " + args[1] : "");
}

TEST(AppOptions, TheSettingsFileGivesTheServer)
{
    platform::testing::LogCapture log;
    EXPECT_EQ(serverSetting(R"({"server": "10.0.0.2:8100"})"), "10.0.0.2:8100");
    EXPECT_FALSE(serverSetting(R"({"other": 1})"));
    log.expectError("settings");
    EXPECT_FALSE(serverSetting("not json"));
    EXPECT_FALSE(serverSetting(R"({"server": 8100})"));
    EXPECT_EQ(log.count(platform::LogLevel::Error, "settings"), 2u);
}

} // namespace
} // namespace game::run
