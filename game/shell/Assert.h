#pragma once
// LUMBROOK_ASSERT(cond, reason): a broken invariant of the game's own code, never bad outside
// input. In the test builds (LUMBROOK_VALIDATE, or a build without NDEBUG) a failure logs the
// reason and aborts; in a release build it logs the reason as an error and play goes on. cond is
// evaluated once in every build, so it must have no effect of its own.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/Log.h"

namespace game::detail {

[[gnu::cold]] inline void assertFailed(const char* cond, std::string_view reason, std::string_view file, int line)
{
    const auto slash = file.find_last_of('/');
    const std::string line_ = "assert failed: " + std::string(reason) + " (" + cond + ", "
        + std::string(slash == std::string_view::npos ? file : file.substr(slash + 1)) + ":" + std::to_string(line)
        + ")";
    platform::logError(line_);
#if defined(LUMBROOK_VALIDATE) || !defined(NDEBUG)
    // The log may be captured by a test; the reason of a fatal stop is always shown.
    std::fprintf(stderr, "%s\n", line_.c_str());
    std::abort();
#endif
}

} // namespace game::detail

#define LUMBROOK_ASSERT(cond, reason) \
    ((cond) ? void(0) : ::game::detail::assertFailed(#cond, (reason), __FILE__, __LINE__))
