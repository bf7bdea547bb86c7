/*
 * Sets each least level in turn, logs one line per level through a capturing sink, and checks
 * which lines arrive and whether logWrites() agrees.
 */
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(Log, LinesBelowTheLeastLevelNeverReachTheSinkAndLogWritesSaysSo)
{
    std::vector<std::string> seen;
    // The sink copies the text because it only receives a view. It refers to the local seen, so
    // the old sink has to be restored before the test ends.
    LogSink old = setLogSink([&](LogLevel level, std::string_view text) {
        seen.push_back(std::string(logLevelName(level)) + " " + std::string(text));
    });
    const struct {
        LogLevel least;
        std::vector<std::string> written;
        bool debugWrites, errorWrites;
    } cases[] = {
        {LogLevel::Debug, {"DEBUG d", "INFO i", "WARN w", "ERR e"}, true, true},
        {LogLevel::Warn, {"WARN w", "ERR e"}, false, true},
        {LogLevel::Error, {"ERR e"}, false, true},
    };
    for (const auto& c : cases) {
        // Emptied for each case so that the comparison covers the four lines logged in this round
        // only.
        seen.clear();
        setLogLevel(c.least);
        logDebug("d");
        logInfo("i");
        logWarn("w");
        logError("e");
        EXPECT_EQ(seen, c.written) << "least " << logLevelName(c.least);
        EXPECT_EQ(logWrites(LogLevel::Debug), c.debugWrites) << "least " << logLevelName(c.least);
        EXPECT_EQ(logWrites(LogLevel::Error), c.errorWrites) << "least " << logLevelName(c.least);
    }
    setLogLevel(LogLevel::Debug);
    setLogSink(std::move(old));
}

} // namespace
} // namespace platform
