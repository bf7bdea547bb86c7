// The game's command line and its settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/app/AppOptions.h"
#include "game/app/ScriptedTap.h"
#include "platform/testing/Harness.h"
#include "platform/ui/ScrollView.h"
#include "platform/testing/LogCapture.h"

namespace game::run {
namespace {

// Flags are given in both spellings, with the value as the next argument or joined by "=". The
// problem list is asserted empty first, because the field checks after it mean little once an
// argument has been refused.
TEST(AppOptions, ReadsEveryFlag)
{
    // Of the three taps, "a@b@6" splits at its last @ into the name "a@b" and 6 seconds, and
    // "exit_bt@20+" becomes 20 seconds with the wait mark set.
    const auto o = parseAppOptions({"--headless", "--run-for", "20", "--tap", "login_btn@3.5", "--tap", "a@b@6",
                                    "--tap", "exit_bt@20+", "--server", "[::1]:9000", "--seed", "42", "--log-level=debug"});
    ASSERT_EQ(o.problems, std::vector<std::string>{});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.runFor, 20.0);
    // Asserted rather than expected, since the indexing below would read past the end of a shorter
    // list.
    ASSERT_EQ(o.taps.size(), 3u);
    EXPECT_EQ(o.taps[0].name, "login_btn");
    EXPECT_DOUBLE_EQ(o.taps[0].seconds, 3.5);
    EXPECT_EQ(o.taps[1].name, "a@b") << "the time follows the last @";
    EXPECT_FALSE(o.taps[1].wait);
    EXPECT_EQ(o.taps[2].name, "exit_bt");
    EXPECT_DOUBLE_EQ(o.taps[2].seconds, 20.0);
    EXPECT_TRUE(o.taps[2].wait) << "+: waits from then until the widget shows";
    EXPECT_EQ(o.server, "[::1]:9000");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.logLevel, LogLevel::Debug);

    // A second parse covers the picture flags. --run-for is accepted here without --headless
    // because --screenshot also permits it, and the upper-case .PNG shows that the ending is
    // matched without regard to case.
    const auto shot = parseAppOptions({"--screenshot=out/x.PNG", "--run-for=1.5", "--size=800x600"});
    ASSERT_EQ(shot.problems, std::vector<std::string>{});
    EXPECT_EQ(shot.screenshot, "out/x.PNG");
    EXPECT_EQ(shot.width, 800);
    EXPECT_EQ(shot.height, 600);
}

TEST(AppOptions, ReadsTheDebugStageFlags)
{
    const auto o = parseAppOptions({"--headless", "--stage", "3", "--moves=1", "--bot", "avoid", "--swap",
                                    "1,2,2,2@1.5", "--swap", "4,4,4,5@2", "--tap", "rightBg/item_bg203001@4"});
    ASSERT_EQ(o.problems, std::vector<std::string>{});
    EXPECT_EQ(o.stage, 3);
    EXPECT_EQ(o.moves, 1);
    EXPECT_EQ(o.bot, "avoid");
    ASSERT_EQ(o.swaps.size(), 2u);
    EXPECT_EQ(o.swaps[0].x1, 1);
    EXPECT_EQ(o.swaps[0].y1, 2);
    EXPECT_EQ(o.swaps[0].x2, 2);
    EXPECT_EQ(o.swaps[0].y2, 2);
    EXPECT_DOUBLE_EQ(o.swaps[0].seconds, 1.5);
    // In "4,4,4,5" the last number alone differs, so a mix-up of y2 with another coordinate would
    // show here.
    EXPECT_EQ(o.swaps[1].y2, 5);
    // The slash stays part of the tap's name; the parser does not split the path.
    EXPECT_EQ(o.taps[0].name, "rightBg/item_bg203001");
}

TEST(AppOptions, JoinedAndSeparateServerGiveTheSameRun)
{
    const auto joined = parseAppOptions({"--headless", "--server=game.example.org:9100"});
    const auto separate = parseAppOptions({"--headless", "--server", "game.example.org:9100"});
    EXPECT_TRUE(joined.problems.empty());
    EXPECT_EQ(joined.server, separate.server);
    EXPECT_EQ(joined.server, "game.example.org:9100");
}

// Messages are compared whole, so rewording one in the parser means changing its row here too.
TEST(AppOptions, EachBadValueIsOneLineNamingTheFlag)
{
    struct Case {
        std::vector<std::string> args;
        std::string problem;
    };
    // Rows about a bad value also carry the flag it depends on, such as --headless beside
    // "--run-for soon", so that the pairing rule adds no second problem. Rows about the pairing
    // itself leave that flag out.
    const Case cases[] = {
        {{"--server", "host:80x"}, "--server: port '80x' is not a number"},
        {{"--server", "host:99999"}, "--server: port 99999 is outside 1 to 65535"},
        {{"--server", "host:0"}, "--server: port 0 is outside 1 to 65535"},
        {{"--server", "host:"}, "--server: the port after ':' is missing"},
        {{"--server="}, "--server: is empty (expected host, host:port or [v6]:port)"},
        {{"--server", ":8100"}, "--server: the host is missing"},
        {{"--server", "a;b:1"}, "--server: host 'a;b' holds a character outside letters, digits, '.', '-' and ':'"},
        {{"--server"}, "--server: needs HOST:PORT"},
        {{"--headless", "--run-for", "soon"}, "--run-for: 'soon' is not a number of seconds"},
        {{"--run-for", "3"}, "--run-for: goes with --headless or --screenshot"},
        {{"--tap", "login_btn"}, "--tap: 'login_btn' is not NAME@SECONDS"},
        {{"--tap", "@3"}, "--tap: '@3' names no widget before '@'"},
        {{"--seed", "1.5"}, "--seed: '1.5' is not a whole number"},
        {{"--screenshot", "shot.jpg"}, "--screenshot: 'shot.jpg' does not end in .png"},
        {{"--screenshot", "a.png", "--size", "0x0"}, "--size: '0x0' is outside 16 to 8192 pixels a side"},
        {{"--size", "800x600"}, "--size: goes with --screenshot"},
        {{"--log-level", "loud"}, "--log-level: 'loud' is not one of error, warn, info, debug"},
        {{"--headless=1"}, "--headless: takes no value"},
        {{"--bogus"}, "--bogus: no such option"},
        {{"--stage", "1", "--bot", "smart"}, "--bot: 'smart' is not one of hint, best, random, avoid"},
        {{"--stage", "1", "--swap", "1,2,3@1"}, "--swap: '1,2,3@1' is not X1,Y1,X2,Y2@SECONDS with cells from 1"},
        {{"--stage", "1", "--swap", "1,2,3,4"}, "--swap: '1,2,3,4' is not X1,Y1,X2,Y2@SECONDS"},
        {{"--moves", "2"}, "--moves and --swap: go with --stage N or --world-boss N"},
        {{"--stage", "1", "--world-boss", "1"}, "--world-boss: goes without --stage"},
        {{"--world-boss", "0"}, "--world-boss: '0' is outside 1 to 100000"},
        {{"--tap", "exit_bt@x+"}, "--tap: 'exit_bt@x+' is not NAME@SECONDS"},
    };
    for (const auto& c : cases) {
        const auto o = parseAppOptions(c.args);
        // Exactly one problem is required: none would make the index below invalid, and two would
        // mean that one mistake is reported twice.
        ASSERT_EQ(o.problems.size(), 1u) << c.args[0];
        EXPECT_EQ(o.problems[0], c.problem);
    }
}

TEST(AppOptions, TheUsageListsEveryFlag)
{
    const std::string usage = usageText();
    // The two spaces before and one after tie the match to a whole flag at the start of its usage
    // entry; a mention in running text after a single space does not count.
    for (const char* flag : {"--headless", "--run-for", "--tap", "--server", "--seed", "--screenshot", "--size",
                             "--log-level", "--stage", "--world-boss", "--moves", "--bot", "--swap", "--help"})
        EXPECT_NE(usage.find(std::string("  ") + flag + " "), std::string::npos) << flag;
    EXPECT_TRUE(parseAppOptions({"-h"}).help);
}

// Only a string under "server" gives a value; a missing key, text that is not JSON and a number
// all give none. One log spans the four calls, so the warning count is their total.
TEST(AppOptions, TheSettingsFileGivesTheServer)
{
    platform::testing::LogCapture log;
    EXPECT_EQ(serverSetting(R"({"server": "10.0.0.2:8100"})"), "10.0.0.2:8100");
    EXPECT_FALSE(serverSetting(R"({"other": 1})"));
    EXPECT_FALSE(serverSetting("not json"));
    EXPECT_FALSE(serverSetting(R"({"server": 8100})"));
    EXPECT_EQ(log.count(platform::LogLevel::Warn, "settings"), 2u) << "a user's mistake, without a stack trace";
    EXPECT_FALSE(log.hasError());
}

TEST(AppOptions, OnlyASmallRegularSettingsFileIsRead)
{
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    const fs::path dir = fs::temp_directory_path() / ("lumbrook-settings-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The stream is a temporary, so it is flushed and closed when the statement ends, before
    // anything reads the file.
    const auto write = [](const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; };
    write(dir / "good.json", R"({"server": "10.0.0.2:8100"})");
    // 1 << 20 is 1,048,576 spaces. Leading blanks are legal in JSON and the text after them is
    // valid, so size is the only ground for refusing this file.
    std::string big(1 << 20, ' '); // appended to, not joined: gcc 12 misreads a joined temporary's bounds
    big += R"({"server": "10.0.0.9:1"})";
    write(dir / "big.json", big);
    // Reading this to its end would never finish, so the refusal has to come from the kind of file
    // the link leads to.
    fs::create_symlink("/dev/zero", dir / "zero.json");
    fs::create_directory(dir / "dir.json");

    platform::testing::LogCapture log;
    EXPECT_EQ(readSettingsFile((dir / "good.json").string()), R"({"server": "10.0.0.2:8100"})");
    // Registered ahead of the loop, whose three refusals log at error level.
    log.expectError("settings");
    log.expectError("files");
    for (const char* name : {"big.json", "zero.json", "dir.json"}) {
        EXPECT_FALSE(readSettingsFile((dir / name).string())) << name;
        // The name with its closing quote ties each message to its own file, so one refusal cannot
        // stand in for another.
        EXPECT_TRUE(log.contains(std::string(name) + "' is not")) << name;
    }
    EXPECT_EQ(log.count(platform::LogLevel::Error, "the default server is used"), 3u);
    // This removes the link itself and leaves the device it points to alone.
    fs::remove_all(dir);
}

} // namespace
} // namespace game::run


namespace game {
namespace {

// A scripted tap scrolls its widget into view first.
class ScriptedTap : public platform::testing::HeadlessTest {};

TEST_F(ScriptedTap, AWidgetOutOfItsScrollViewIsScrolledIntoView)
{
    auto scene = startScene();
    auto view = platform::ui::ScrollView::create();
    view->setContentSize({1136.0f, 640.0f});
    // The content is 2000 wide in a view of 1136, so it can scroll by up to 864. That is enough to
    // bring a widget near x 1700 to about 836, inside the view.
    view->setInnerContainerSize({2000.0f, 640.0f});
    view->setDirection(platform::ui::ScrollView::Direction::Horizontal);
    scene->addChild(view);
    auto far = platform::Node::create();
    far->setContentSize({100.0f, 100.0f});
    far->setPosition(1700.0f, 300.0f);
    view->addChild(far);
    // Checks that the widget really starts beyond the right edge; otherwise the test would pass
    // without any scrolling.
    ASSERT_GT(far->getWorldCenter().x, 1136.0f);
    bringIntoView(*far);
    const auto at = far->getWorldCenter();
    // Only the range is checked, so the place within the view where the widget comes to rest is
    // left open.
    EXPECT_GT(at.x, 0.0f);
    EXPECT_LT(at.x, 1136.0f);
}

} // namespace
} // namespace game
