#include <cstdio>

#include "game/app/Run.h"

namespace game::run {

// Built when the platform has no window host: only the headless game runs.
int runWindowed(const AppOptions&)
{
    std::fputs("lumbrook: this build has no window; run with --headless\n", stderr);
    return 1;
}

} // namespace game::run
