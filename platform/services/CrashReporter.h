#pragma once
// The outside crash reporter: takes an error text, its stack trace and the player's id. Sending
// is the reporter's own business and never fails the caller. Absent on the desktop.
#include <string_view>

namespace platform::services {

class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    virtual void report(std::string_view message, std::string_view trace, std::string_view userId) = 0;
};

} // namespace platform::services
