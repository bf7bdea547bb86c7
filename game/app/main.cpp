// lumbrook: the game.
#include <cstdio>
#include <string>
#include <vector>

#include "game/app/AppOptions.h"
#include "game/app/Resources.h"
#include "game/app/Run.h"
#include "platform/files/Files.h"

// Each early exit has its own status: 2 for bad options, 0 for help, 1 when no resources are
// found. Problems are tested first, so a bad option next to the help option still gives 2. The
// resource root is set before either run begins, since both share it.
int main(int argc, char** argv)
{
    const auto options = game::run::parseAppOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.problems.empty()) {
        for (const auto& line : options.problems)
            std::fprintf(stderr, "lumbrook: %s\n", line.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(game::run::usageText().c_str(), stdout);
        return 0;
    }
    const auto resources = game::run::findGameResources();
    if (resources.root.empty()) {
        std::fprintf(stderr, "lumbrook: %s\n", resources.problem.c_str());
        return 1;
    }
    platform::Files::setResourceRoot(resources.root);
    if (options.headless)
        return game::run::runHeadless(options);
    return game::run::runWindowed(options);
}
