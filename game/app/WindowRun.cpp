#include "game/app/Run.h"

#include "platform/host/Host.h"

namespace game::run {

int runWindowed(const AppOptions& options, int argc, const char* const* argv)
{
    return platform::host::run(argc, argv, [options] { startGame(options); });
}

} // namespace game::run
