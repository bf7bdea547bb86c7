/*
 * Installs a log sink that appends to lines and puts the former sink back on destruction, so
 * nested captures must end in reverse order.
 */
#pragma once
// Collects the platform log lines of a test instead of printing them.
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace game::testing {

class LogCapture {
public:
    LogCapture()
    {
        m_old = platform::setLogSink([this](platform::LogLevel, std::string_view line) {
            lines.emplace_back(line);
        });
    }
    ~LogCapture() { platform::setLogSink(std::move(m_old)); }
    // The installed sink holds a pointer to this object, so it can be neither copied nor moved.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool contains(std::string_view part) const
    {
        for (const auto& l : lines) {
            if (l.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    std::vector<std::string> lines;

private:
    platform::LogSink m_old;
};

} // namespace game::testing
