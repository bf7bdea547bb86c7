#pragma once
// The cat balls on the element layer, in the order they came.
// Held by the level state; the mechanic's functions there change it.
#include <vector>

#include "game/board/grid.h"

namespace board {

struct CatBallState {
    std::vector<CellRef> catBallList;
    bool _waitCatBall = false; ///< the stage step waits for the belts to end
};

} // namespace board
