#pragma once
// The conveyor belts: the floor cells that carry what stands on them, in board order.
// Held by the level state; the mechanic's functions there change it.
#include <vector>

#include "game/board/grid.h"

namespace board {

struct BeltState {
    std::vector<CellRef> portalBeltList;
};

} // namespace board
