#include "platform/core/Guard.h"

#include "platform/core/Log.h"

namespace platform {
namespace {

CrashHook& hook()
{
    static CrashHook h;
    return h;
}

} // namespace

CrashHook setCrashHook(CrashHook next)
{
    return std::exchange(hook(), std::move(next));
}

void reportEscape(std::string_view what, std::string_view error) noexcept
{
    try {
        std::string line = "error in ";
        line += what;
        line += ": ";
        line += error;
        logError(line);
        if (auto& h = hook()) {
            h(what, error);
        }
    } catch (...) {
        // A failing log sink or hook must not take the frame loop down with it.
    }
}

} // namespace platform
