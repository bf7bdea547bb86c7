/*
 * Filters log lines against one process-wide level, then hands those that pass to a replaceable
 * sink, or to stderr while none is set. The level is atomic and read without the lock, so a
 * suppressed line never waits for another thread's write.
 */
#include "server/ServerLog.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

namespace server {
namespace {

// Tests run the server on a thread of its own and swap sinks from theirs, hence the lock.
std::mutex g_mutex;
LogSink g_sink;
std::atomic<int> g_level{static_cast<int>(LogLevel::Info)};

const char* name(LogLevel level)
{
    switch (level) {
    case LogLevel::Error: return "error";
    case LogLevel::Warn: return "warn";
    case LogLevel::Info: return "info";
    case LogLevel::Debug: return "debug";
    }
    return "?";
}

} // namespace

LogSink setLogSink(LogSink sink)
{
    std::lock_guard lock(g_mutex);
    return std::exchange(g_sink, std::move(sink));
}

void setLogLevel(LogLevel level) { g_level = static_cast<int>(level); }

bool isLogged(LogLevel level) { return static_cast<int>(level) <= g_level; }

std::optional<LogLevel> parseLogLevel(std::string_view text)
{
    for (LogLevel l : {LogLevel::Error, LogLevel::Warn, LogLevel::Info, LogLevel::Debug})
        if (text == name(l))
            return l;
    return std::nullopt;
}

void logLine(LogLevel level, std::string_view message)
{
    if (static_cast<int>(level) > g_level)
        return;
    // Held through the sink call, so lines from several threads do not interleave. The mutex is
    // not recursive: a sink must not call logLine or setLogSink itself.
    std::lock_guard lock(g_mutex);
    if (g_sink) {
        g_sink(level, message);
        return;
    }
    // A string_view need not end in a zero byte, so its length goes along as the precision.
    std::fprintf(stderr, "[server][%s] %.*s\n", name(level), static_cast<int>(message.size()), message.data());
}

} // namespace server
