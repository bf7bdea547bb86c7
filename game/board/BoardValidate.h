#pragma once
// The board's invariants, checked after a move has settled (tests, soaks, and the settlement of
// every move in the builds with LUMBROOK_VALIDATE): every cell's coordinates name its slot,
// the element tile layer shows the model, nothing rests in a gap, and every list of cells
// (cat balls, oil tanks, dogs, special triggers, spawn queues) names only cells of its grid.
#include <string>
#include <vector>

#include "game/board/eliminateData.h"

namespace board {

/// One line per broken invariant; empty when the board is sound.
std::vector<std::string> validateBoard(const eliminateData& data);
/// The check a settled move ends with (the scene's settlement calls it): in the test builds
/// (LUMBROOK_VALIDATE) every broken invariant is a failed assert; otherwise it costs nothing.
void checkSettledBoard(const eliminateData& data);

} // namespace board
