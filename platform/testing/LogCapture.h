#pragma once
// Collects platform log lines for the length of its life (it installs itself as the log sink
// and restores the previous sink when destroyed). Nothing captured is printed, except errors
// no expectError() matched: those go to stderr when the capture ends, so an unexpected error is
// still seen while an expected one stays quiet.
#include "platform/core/Log.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::testing {

struct LogEntry {
    LogLevel level;
    std::string text;
};

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& lines() const { return m_lines; }
    /// Lines at `level` containing `part` (empty: every line at the level).
    std::size_t count(LogLevel level, std::string_view part = {}) const;
    bool contains(std::string_view part) const;
    bool hasError(std::string_view part = {}) const { return count(LogLevel::Error, part) > 0; }
    /// Marks errors containing `part` as expected (past and future ones): they are not printed.
    void expectError(std::string part);
    /// Errors no expectation matched.
    std::vector<std::string> unexpectedErrors() const;
    void clear();
    /// Everything captured, one line each, for failure messages.
    std::string dump() const;

private:
    std::vector<LogEntry> m_lines;
    std::vector<std::string> m_expected;
    LogSink m_previous;
};

} // namespace platform::testing
