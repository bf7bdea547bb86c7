/*
 * Drops lines below the least level, then passes the rest to the installed sink or, without one,
 * to stderr.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <utility>

namespace platform {
namespace {

LogSink& sink()
{
    // Built on first use, so it exists even for logging during static initialization.
    static LogSink s;
    return s;
}

} // namespace

LogSink setLogSink(LogSink next)
{
    return std::exchange(sink(), std::move(next));
}

void setLogLevel(LogLevel least)
{
    detail::g_logLeast.store(int(least), std::memory_order_relaxed);
}

void logLine(LogLevel level, std::string_view message)
{
    if (!logWrites(level))
        return;
    if (auto& s = sink()) {
        s(level, message);
        return;
    }
    // A string_view need not end in a zero, so the length is passed along.
    std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), static_cast<int>(message.size()), message.data());
}

const char* logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Info: return "INFO";
    case LogLevel::Warn: return "WARN";
    case LogLevel::Error: return "ERR";
    }
    return "?";
}

} // namespace platform
