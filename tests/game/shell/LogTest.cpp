/*
 * Pins down the shell's logging: filtering by DEBUG, printf-style formatting of typed values,
 * table dumps, and the passing of errors to a crash reporter. The level, source-place switch,
 * clock, player id and services are global, so the fixture fixes the time at 14:03:07 before each
 * test and resets them afterwards. Printed lines are read back from the log capture, and reports
 * from a recording reporter that a test registers before it causes the error.
 */
#include "game/shell/Log.h"

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "game/shell/Utils.h"
#include "platform/core/Clock.h"
#include "platform/core/Guard.h"
#include "platform/services/RecordingCrashReporter.h"
#include "platform/services/Services.h"

namespace game {
namespace {

// Outside text can never become a format: only literals convert to one.
static_assert(!std::is_constructible_v<LogFormat<>, std::string>);
// A bare pointer is refused too, since its type does not show whether it points at a literal. A
// five-letter literal with its terminator is a const char[6] and is accepted.
static_assert(!std::is_constructible_v<LogFormat<>, const char*>);
static_assert(std::is_constructible_v<LogFormat<>, const char (&)[6]>);

class LogLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::setTimeSource([] { return TimeOfDay{14, 3, 7}; });
    }
    void TearDown() override
    {
        Log::setTimeSource({});
        setPlayerIdSource({});
        platform::services::Services::reset();
        DEBUG = 2;
        SHOW_SRC_LINE_NO = false;
    }
    testing::LogCapture log;
};

TEST_F(LogLines, EachLevelPrintsFromItsDebugLevel)
{
    struct Case {
        int debug;
        bool d, i;
    };
    // Level 2 prints all three lines, 1 drops the debug line and 0 leaves only the error, which no
    // level here silences.
    for (const Case c : {Case{2, true, true}, Case{1, false, true}, Case{0, false, false}}) {
        SCOPED_TRACE(c.debug);
        log.lines.clear();
        DEBUG = c.debug;
        Log::d("debug %d", 1);
        Log::i("info %s", "two");
        Log::e("error");
        std::vector<std::string> expected;
        if (c.d)
            expected.push_back("[14:03:07][DEBUG] debug 1");
        if (c.i)
            expected.push_back("[14:03:07][INFO] info two");
        expected.push_back("[14:03:07][ERR] error");
        // Log::e adds its stack trace as one more line.
        ASSERT_EQ(log.lines.size(), expected.size() + 1);
        EXPECT_EQ(std::vector<std::string>(log.lines.begin(), log.lines.end() - 1), expected);
        // rfind with position 0 can match only at the start, so this is a prefix test. The rest of
        // the trace depends on the call stack and is not compared.
        EXPECT_EQ(log.lines.back().rfind("stack traceback:", 0), 0u);
    }
}

TEST_F(LogLines, OutsideTextIsInsertedNeverFormatted)
{
    // If the inserted text went through formatting again, its %s and %d would ask for values that
    // were never passed.
    const std::string reply = "100% %s %d %n";
    Log::i("reply: %s", reply);
    EXPECT_EQ(log.lines.back(), "[14:03:07][INFO] reply: 100% %s %d %n");
}

TEST(LogFormat, ConversionsFlagsAndMismatchedValues)
{
    struct Case {
        std::string got, expected;
    };
    const Value record = {{"id", 5}};
    // A value need not match its conversion: %d cuts 3.9 to 3 and prints \"abc\" as it is, and %s
    // takes numbers, bools and whole records. Width and precision still apply, so %5s pads \"xy\"
    // with three spaces and %.3s keeps \"abc\".
    const Case cases[] = {
        {Log::format("%d|%5d|%-4d|%03d", 7, 42, 3, 9), "7|   42|3   |009"},
        {Log::format("%.2f|%g|%x|%c", 3.14159, 0.5, 255, 65), "3.14|0.5|ff|A"},
        {Log::format("%s|%s|%s", 12, 2.5, true), "12|2.5|true"},
        {Log::format("%d", 3.9), "3"},
        {Log::format("%d|%5s", "abc", "xy"), "abc|   xy"},
        {Log::format("%s", record), R"({"id":5})"},
        {Log::format("100%% done"), "100% done"},
        {Log::format("%.3s", "abcdef"), "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST_F(LogLines, SourcePlaceGoesFirstWhenAskedFor)
{
    SHOW_SRC_LINE_NO = true;
    Log::i("here");
    // The line number changes with edits to the test, so only the text before and after it is
    // checked.
    EXPECT_EQ(log.lines.back().rfind("LogTest.cpp:", 0), 0u) << log.lines.back();
    EXPECT_NE(log.lines.back().find(" [14:03:07][INFO] here"), std::string::npos);
}

TEST_F(LogLines, DumpSortsNestsAndStopsAtTheDepth)
{
    // cfg, deep and l2 are opened as three levels; l3 would be the fourth and is replaced by the
    // nesting mark. Keys are padded to the longest in their own table, which is why \"a\" is
    // followed by extra spaces next to \"deep\".
    const Value v = Value::parse(R"({"b": 1, "a": "x", "deep": {"l2": {"l3": {"l4": 1}}}})");
    Log::dump(v, "cfg");
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0].rfind("[14:03:07][DUMP] dump from: LogTest.cpp:", 0), 0u) << log.lines[0];
    const std::vector<std::string> body(log.lines.begin() + 1, log.lines.end());
    const std::vector<std::string> expected = {
        "DUMP\t- cfg = {",
        "DUMP\t-     \"a\"    = \"x\"",
        "DUMP\t-     \"b\"    = 1",
        "DUMP\t-     \"deep\" = {",
        "DUMP\t-         \"l2\" = {",
        "DUMP\t-             \"l3\" = *MAX NESTING*",
        "DUMP\t-         }",
        "DUMP\t-     }",
        "DUMP\t- }",
    };
    EXPECT_EQ(body, expected);

    log.lines.clear();
    DEBUG = 0;
    Log::dump(v);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(LogLines, OutputLogPrintsAndReportsWithThePlayersId)
{
    auto reporter = std::make_shared<platform::services::RecordingCrashReporter>();
    platform::services::Services::setCrashReporter(reporter);
    std::optional<std::string> uid;
    // The source captures uid by reference, so each later assignment changes the id that the next
    // report sees.
    setPlayerIdSource([&] { return uid; });

    outputLog(std::nullopt);
    EXPECT_EQ(log.lines.back(), "异常:异常状态，输出消息为空");
    // This refers to the reporter's own list, so later reports show up in it without fetching it
    // again.
    const auto& reports = reporter->getReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.back().message, "异常状态，输出消息为空");
    EXPECT_FALSE(reports.back().trace.empty());

    // \"0\" is a real id and is appended to the message, whereas \"not have account\" is treated
    // like having no id.
    uid = "0";
    outputLog("boom");
    EXPECT_EQ(reports.back().message, "boom UID:0");
    EXPECT_EQ(reports.back().userId, "0");
    uid = "not have account";
    outputLog("boom");
    EXPECT_EQ(reports.back().message, "boom");

    outputLog("quiet", false, false);
    EXPECT_EQ(log.lines.back(), "异常:quiet");
    // The count stays at three, one from the absent message and two from \"boom\": the quiet call
    // was printed but not reported.
    EXPECT_EQ(reports.size(), 3u);
}

TEST_F(LogLines, TopLevelHandlerReportsTheTracebackItReturns)
{
    auto reporter = std::make_shared<platform::services::RecordingCrashReporter>();
    platform::services::Services::setCrashReporter(reporter);
    const std::string traceback = topLevelErrorHandler("bad index");
    EXPECT_EQ(traceback.rfind("bad index\nstack traceback:", 0), 0u);
    ASSERT_EQ(reporter->getReports().size(), 1u);
    EXPECT_EQ(reporter->getReports()[0].message, traceback);
    EXPECT_EQ(log.lines.back(), "异常:" + traceback);

    // No reporter: printed only.
    platform::services::Services::reset();
    topLevelErrorHandler("again");
    EXPECT_EQ(log.lines.back().rfind("异常:again", 0), 0u);
}

TEST_F(LogLines, AnErrorEscapingADispatchIsReportedAndPlayGoesOn)
{
    auto reporter = std::make_shared<platform::services::RecordingCrashReporter>();
    platform::services::Services::setCrashReporter(reporter);
    installTopLevelErrorHandler();
    const bool ok = platform::guard("timer", [] { throw std::runtime_error("bad cell"); });
    // The hook is process-wide and TearDown does not remove it, so it is cleared before any
    // assertion can leave the test.
    platform::setCrashHook({});
    EXPECT_FALSE(ok);
    ASSERT_EQ(reporter->getReports().size(), 1u);
    EXPECT_EQ(reporter->getReports()[0].message.rfind("bad cell (in timer)\nstack traceback:", 0), 0u)
        << reporter->getReports()[0].message;
    EXPECT_TRUE(log.contains("异常:bad cell (in timer)"));
}

TEST_F(LogLines, TheGameClockGivesTheTimeOfDayAndCurtimes)
{
    // Three days plus 09:05:07 in UTC. The offset of 3600 seconds moves the logged time to
    // 10:05:07, but get_curtimes ignores it and gives 291907 seconds as 291907000 milliseconds.
    platform::ManualClock clock(86400.0 * 3 + 3600 * 9 + 60 * 5 + 7);
    clock.setUtcOffset(3600);
    useGameClock(&clock);
    Log::i("tick");
    EXPECT_EQ(log.lines.back(), "[10:05:07][INFO] tick");
    EXPECT_EQ(get_curtimes(), (86400LL * 3 + 3600 * 9 + 60 * 5 + 7) * 1000);
    // The clock is a local variable, so it must be detached before the test returns; without a
    // clock the time reads 0.
    useGameClock(nullptr);
    EXPECT_EQ(get_curtimes(), 0);
}

} // namespace
} // namespace game
