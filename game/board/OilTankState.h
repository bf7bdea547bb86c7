#pragma once
// The oil tanks and their spill countdown and amounts.
// Held by the level state; the mechanic's functions there change it.
#include <optional>
#include <vector>

#include "game/board/grid.h"

namespace board {

struct OilTankState {
    std::vector<CellRef> oilTank;
    std::optional<int> oilStartStep;
    std::optional<int> oilUpdateCd;
    std::optional<int> oilOutMinNum;
    std::optional<int> oilOutMaxNum;
    std::optional<int> curOilCd;
};

} // namespace board
