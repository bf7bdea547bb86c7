#pragma once
// A stage goal on its plate: the element's picture at 68 x 68 and the count at the plate's lower
// right. The stage panel shows the goals of the stage to play, the lose panel those still open.
#include <memory>

#include "game/board/BoardTables.h"

namespace platform {
class Node;
}

namespace board {
class eliminateData;
}

namespace battle {

/// The plate of element cfgId with its count, anchored at its centre. data: the running level's
/// state, whose index names the picture; without it the element table does.
std::shared_ptr<platform::Node> goalPlate(int cfgId, long long count, const board::eliminateData* data,
    const board::BoardTables& tables);

/// The game's loaded tables as the board reads them, for a plate drawn outside a battle.
const board::BoardTables& loadedBoardTables();

} // namespace battle
