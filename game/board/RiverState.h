#pragma once
// The river stage: the river's own drop table and its entry and exit cells.
// Held by the level state; the mechanic's functions there change it.
#include <optional>
#include <utility>
#include <vector>

#include "game/board/SpawnState.h"

namespace board {

struct RiverState {
    std::vector<int> riverElem;
    std::vector<double> riverElemRate;
    std::vector<ChanceEntry> _chance_river;
    std::optional<std::vector<std::pair<int, int>>> river_in;
    std::optional<std::vector<std::pair<int, int>>> river_out;
    bool _waitRiverAction = false;
};

} // namespace board
