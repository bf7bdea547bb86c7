#pragma once
// A player for headless runs, tests and the soak: picks a move on the battle's board and makes
// it the way a finger does, through the board view's touch (a drag from a cell onto its
// neighbour, or two taps on a special). It reads the level state but never changes it.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Random.h"

namespace battle {

class eliminateGmaeScene;

struct BotMove {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool tap = false; ///< two taps on the special at (x1, y1)
    friend bool operator==(const BotMove&, const BotMove&) = default;
};

/// hint: the board's own move hint; best: the most cells cleared; random: any legal move;
/// avoid: the fewest target elements cleared.
enum class BotMode { Hint, Best, Random, Avoid };

std::optional<BotMode> botModeFromName(std::string_view name);

/// Every swap that clears something, in board order, and every tap on a special.
std::vector<BotMove> legalMoves(eliminateGmaeScene& scene);
std::optional<BotMove> pickMove(eliminateGmaeScene& scene, BotMode mode, platform::Random& random);
/// Queues the move's touches on the director: they run at the next frame's input step.
void queueMove(const eliminateGmaeScene& scene, const BotMove& move);

} // namespace battle
