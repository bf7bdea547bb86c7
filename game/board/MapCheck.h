#pragma once
// The check a level map must pass before the board can play it: the required layers, an
// element-table row for every tile, a whole boss block, portals with both ends, a river that
// runs from each entry to an exit without looping, a walker with a goal. Used by the map test
// over every shipped map; the board itself guards the same faults at run time.
#include <string>
#include <vector>

#include "game/board/BoardTables.h"
#include "game/board/BoardTiles.h"

namespace board {

/// The problems found, one line each; empty when the map is playable.
std::vector<std::string> checkLevelMap(const BoardTiles& map, const BoardTables& tables, int levelType);

} // namespace board
