#pragma once
// The mole stage: which mole comes up, how many holes and moles the stage has, the countdowns
// of its coming up and hopping, and the burrows on the floor layer.
// Held by the level state; the mechanic's functions there change it.
#include <vector>

#include "game/board/grid.h"

namespace board {

struct MoleState {
    int monsterId = 0;
    int holeNum = 0;
    int monsterNum = 0; ///< moles still to come up
    int monsUpCd = 0;
    int monsOutSetp = 0;
    int curMonUpCd = 0;
    int curMonsterNum = 0;           ///< moles on the board
    std::vector<CellRef> burrowList; ///< the floor cells of the burrows, in board order
};

} // namespace board
