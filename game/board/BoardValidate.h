#pragma once
// The board's invariants, checked after a move has settled (tests, soaks, and every settle of
// the headless driver when built with LUMBROOK_VALIDATE): every cell's coordinates name its slot,
// the element tile layer shows the model, nothing rests in a gap, and every list of cells
// (cat balls, oil tanks, dogs, special triggers, spawn queues) names only cells of its grid.
#include <string>
#include <vector>

#include "game/board/eliminateData.h"

namespace board {

/// One line per broken invariant; empty when the board is sound.
std::vector<std::string> validateBoard(const eliminateData& data);

} // namespace board
