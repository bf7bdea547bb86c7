#pragma once
// A cheap hash of what play shows: every layer's tiles and counts, the steps left, the score,
// the targets and the creatures' state. Two runs that agree on it after every move played the
// same game.
#include <cstdint>

#include "game/board/eliminateData.h"

namespace board {

std::uint64_t boardHash(const eliminateData& data, double score);

} // namespace board
