#pragma once
// The tower stage: the walker, its goal, and the control elements whose collecting moves it
// (counts collected, counts per step).
// Held by the level state; the mechanic's functions there change it.
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "game/board/TargetState.h"
#include "game/board/grid.h"

namespace board {

struct WalkerState {
    std::vector<int> control;       ///< control element ids
    std::vector<int> controlNum;    ///< collected count per step, by control
    std::map<int, int> collectList; ///< control element id -> collected, not yet walked
    std::optional<std::map<int, TargetEntry>> defTriggerList;
    CellRef defObj;                                  ///< the walker
    std::optional<std::pair<int, int>> defObjEndPos; ///< its goal
    bool _waitDefAction = false;
};

} // namespace board
