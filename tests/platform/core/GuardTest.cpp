/*
 * Runs callables that throw and checks that the guard logs the error, tells the crash hook and
 * returns false instead of letting the exception out. The hook is process-wide, so a test that
 * sets one puts the previous one back.
 */
#include "platform/core/Guard.h"

#include "platform/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace platform {
namespace {

TEST(Guard, AnEscapingErrorIsLoggedReportedAndContained)
{
    testing::LogCapture log;
    log.expectError("timer 'tick'");
    log.expectError("key");
    std::string hookWhat, hookError;
    // The hook captures locals by reference, so it must be replaced before this test returns.
    auto previous = setCrashHook([&](std::string_view what, std::string_view error) {
        hookWhat = what;
        hookError = error;
    });
    EXPECT_FALSE(guard("timer 'tick'", [] { throw std::logic_error("bad index"); }));
    EXPECT_EQ(hookWhat, "timer 'tick'");
    EXPECT_EQ(hookError, "bad index");
    EXPECT_EQ(log.count(LogLevel::Error, "error in timer 'tick': bad index"), 1u);

    // A thrown int has no what() text, so a fixed wording stands in for it.
    EXPECT_FALSE(guard("key", [] { throw 7; }));
    EXPECT_EQ(hookError, "unknown exception");
    setCrashHook(std::move(previous));
}

TEST(Guard, NormalCallsPassAndTheLazyDescriptionIsBuiltOnlyOnFailure)
{
    int described = 0;
    int ran = 0;
    // The first callable builds the description and the second is the work. A successful call
    // skips the first, so costly descriptions cost nothing until something fails.
    EXPECT_TRUE(guardLazy([&] { ++described; return std::string("x"); }, [&] { ++ran; }));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(described, 0);

    testing::LogCapture log;
    log.expectError("described");
    EXPECT_FALSE(guardLazy([&] { ++described; return std::string("described"); },
                           [] { throw std::runtime_error("e"); }));
    EXPECT_EQ(described, 1);
}

TEST(Guard, AThrowingCrashHookDoesNotEscape)
{
    testing::LogCapture log;
    log.expectError("frame");
    // The hook throws while the first error is being handled; guard() must swallow that too and
    // still return false.
    auto previous = setCrashHook([](std::string_view, std::string_view) { throw std::runtime_error("hook"); });
    EXPECT_FALSE(guard("frame", [] { throw std::runtime_error("first"); }));
    setCrashHook(std::move(previous));
}

} // namespace
} // namespace platform
