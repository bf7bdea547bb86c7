#pragma once
// The server's log: one line per call to a replaceable sink (stderr by default), filtered by
// level. Lines carry message ids, player ids and reasons, never a password or a login body.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace server {

enum class LogLevel { Error = 0, Warn = 1, Info = 2, Debug = 3 };

using LogSink = std::function<void(LogLevel, std::string_view)>;

/// Replaces the sink; an empty function restores stderr. Returns the old sink.
LogSink setLogSink(LogSink sink);
void setLogLevel(LogLevel level);
[[nodiscard]] std::optional<LogLevel> parseLogLevel(std::string_view name);

void logLine(LogLevel level, std::string_view message);
/// True when lines of this level are written; lets a caller skip building a line no one sees.
[[nodiscard]] bool isLogged(LogLevel level);
inline void logError(std::string_view m) { logLine(LogLevel::Error, m); }
inline void logWarn(std::string_view m) { logLine(LogLevel::Warn, m); }
inline void logInfo(std::string_view m) { logLine(LogLevel::Info, m); }
inline void logDebug(std::string_view m) { logLine(LogLevel::Debug, m); }

} // namespace server
