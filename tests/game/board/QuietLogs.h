#pragma once
// Long play logs a great deal nobody reads; the sink the other tests capture with comes back
// when the scope ends.
#include <utility>

#include "platform/core/Log.h"

namespace board::test {

struct QuietLogs {
    QuietLogs() : previous(platform::setLogSink([](platform::LogLevel, std::string_view) {})) {}
    ~QuietLogs() { platform::setLogSink(std::move(previous)); }
    QuietLogs(const QuietLogs&) = delete;
    QuietLogs& operator=(const QuietLogs&) = delete;
    platform::LogSink previous;
};

} // namespace board::test
