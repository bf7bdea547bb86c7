#include "game/shell/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/Log.h"

namespace game {

void assertFailed(const char* condition, const char* reason, std::source_location where) noexcept
{
    std::string line = "assertion failed: ";
    line += condition;
    line += " (";
    line += reason;
    line += ") at ";
    line += where.file_name();
    line += ":" + std::to_string(where.line());
    platform::logLine(platform::LogLevel::Error, line);
    // The log sink may be buffered or captured by a test; stderr shows it whatever happens.
    std::fprintf(stderr, "%s\n", line.c_str());
    std::abort();
}

} // namespace game
