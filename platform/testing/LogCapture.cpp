/*
 * Stores log lines in arrival order and answers queries by scanning them for substrings. Errors
 * are compared with the expectations only when asked, not when logged, which is why an expectation
 * may be added after its error.
 */
#include "platform/testing/LogCapture.h"

#include <cstdio>

namespace platform::testing {

LogCapture::LogCapture()
{
    // The sink holds this object's address, so captures that overlap must end in reverse order of
    // creation.
    m_previous = setLogSink([this](LogLevel level, std::string_view text) {
        m_lines.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture()
{
    setLogSink(std::move(m_previous));
    for (const std::string& line : unexpectedErrors()) {
        std::fprintf(stderr, "[ERR] %s\n", line.c_str());
    }
}

// An empty part is found at position 0 of any text, so it matches every line of the level.
std::size_t LogCapture::count(LogLevel level, std::string_view part) const
{
    std::size_t n = 0;
    for (const LogEntry& e : m_lines) {
        if (e.level == level && e.text.find(part) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

bool LogCapture::contains(std::string_view part) const
{
    for (const LogEntry& e : m_lines) {
        if (e.text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void LogCapture::expectError(std::string part)
{
    m_expected.push_back(std::move(part));
}

std::vector<std::string> LogCapture::unexpectedErrors() const
{
    std::vector<std::string> out;
    for (const LogEntry& e : m_lines) {
        if (e.level != LogLevel::Error) {
            continue;
        }
        bool expected = false;
        for (const std::string& part : m_expected) {
            if (e.text.find(part) != std::string::npos) {
                expected = true;
                break;
            }
        }
        if (!expected) {
            out.push_back(e.text);
        }
    }
    return out;
}

// Expectations stay in force, but errors dropped here are no longer reported at the end.
void LogCapture::clear()
{
    m_lines.clear();
}

std::string LogCapture::dump() const
{
    std::string out;
    for (const LogEntry& e : m_lines) {
        out += '[';
        out += logLevelName(e.level);
        out += "] ";
        out += e.text;
        out += '\n';
    }
    return out;
}

} // namespace platform::testing
