// lumbrook: the game.
#include <cstdio>
#include <string>
#include <vector>

#include "game/app/AppOptions.h"
#include "game/app/Run.h"

int main(int argc, char** argv)
{
    const auto options = game::app::parseAppOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.error.empty()) {
        std::fprintf(stderr, "lumbrook: %s\n%s", options.error.c_str(), game::app::usageText());
        return 2;
    }
    if (options.help) {
        std::fputs(game::app::usageText(), stdout);
        return 0;
    }
    if (options.headless)
        return game::app::runHeadless(options);
    return game::app::runWindowed(options);
}
