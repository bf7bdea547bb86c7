/*
 * Each report is added, in call order, to a list that a test reads back and can compare field by
 * field.
 */
#pragma once
// A crash reporter for tests: keeps every report.
#include "platform/services/CrashReporter.h"

#include <string>
#include <vector>

namespace platform::services {

struct CrashReport {
    std::string message;
    std::string trace;
    std::string userId;
    friend bool operator==(const CrashReport&, const CrashReport&) = default;
};

class RecordingCrashReporter : public CrashReporter {
public:
    void report(std::string_view message, std::string_view trace, std::string_view userId) override
    {
        // The views are copied into strings, since the caller's text may be gone when a test reads
        // the list.
        m_reports.push_back({std::string(message), std::string(trace), std::string(userId)});
    }
    const std::vector<CrashReport>& getReports() const { return m_reports; }

private:
    std::vector<CrashReport> m_reports;
};

} // namespace platform::services
