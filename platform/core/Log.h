#pragma once
// The platform's text log: one line per call, handed to the installed sink (stderr by default).
// The platform logs bad outside input here (a missing file, a malformed map) and goes on.
// Messages are plain text; nothing here formats, so outside text is never used as a format.
// Lines below the least level are dropped before the sink: a caller whose line costs something
// to build asks logWrites first.
#include <atomic>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Debug, Info, Warn, Error };

using LogSink = std::function<void(LogLevel, std::string_view)>;

/// Replaces the sink; an empty function restores the default (stderr). Returns the old sink.
LogSink setLogSink(LogSink sink);

/// Lines below `least` are dropped before they reach the sink. Debug (every line) by default.
void setLogLevel(LogLevel least);

namespace detail {
inline std::atomic<int> g_logLeast{int(LogLevel::Debug)};
}

/// Would a line of this level be written? One relaxed load, for lines built only when needed.
inline bool logWrites(LogLevel level)
{
    return int(level) >= detail::g_logLeast.load(std::memory_order_relaxed);
}

void logLine(LogLevel level, std::string_view message);

inline void logDebug(std::string_view message) { logLine(LogLevel::Debug, message); }
inline void logInfo(std::string_view message) { logLine(LogLevel::Info, message); }
inline void logWarn(std::string_view message) { logLine(LogLevel::Warn, message); }
inline void logError(std::string_view message) { logLine(LogLevel::Error, message); }

const char* logLevelName(LogLevel level);

} // namespace platform
