#pragma once
// A player for headless runs, tests and the soak: picks a move on the battle's board and makes
// it the way a finger does, through the board view's touch (a drag from a cell onto its
// neighbour, or two taps on a special). The board's move picker chooses, with the view's own
// swap test; the level state is left as found.
#include <optional>
#include <vector>

#include "game/board/MovePicker.h"
#include "platform/core/Random.h"

namespace battle {

class eliminateGmaeScene;

using board::BotMode;
using board::botModeFromName;
using board::BotMove;

/// Every swap that clears something, in board order, and every tap on a special.
std::vector<BotMove> legalMoves(eliminateGmaeScene& scene);
std::optional<BotMove> pickMove(eliminateGmaeScene& scene, BotMode mode, platform::Random& random);
/// Queues the move's touches on the director: they run at the next frame's input step.
void queueMove(const eliminateGmaeScene& scene, const BotMove& move);

} // namespace battle
