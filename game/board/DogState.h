#pragma once
// The dogs on the top object layer, in board order.
// Held by the level state; the mechanic's functions there change it.
#include <vector>

#include "game/board/grid.h"

namespace board {

struct DogState {
    std::vector<CellRef> dogList;
};

} // namespace board
