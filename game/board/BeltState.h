#pragma once
// The conveyor belts: the floor cells that carry what stands on them, in board order. Each move
// every belt with its plate carries the plate and what stands on it (element, cover, collectable,
// top object) one cell along, through a portal where the belt runs into one. Held by the level
// state, which forwards trigger_conveyorBelt here; the belts are named by handle, so the state
// copies as a value.
#include <optional>
#include <vector>

#include "game/board/CellRef.h"

namespace board {

class eliminateData;

class BeltState {
public:
    void addBelt(CellRef floor) { portalBeltList.push_back(floor); }
    const std::vector<CellRef>& getPortalBeltList() const { return portalBeltList; }

    /// The move's belts: true when at least one moved (one "changeGameState" bracket, closed
    /// after the loads took their new slots), absent when the level has no belt.
    std::optional<bool> trigger(eliminateData& board) const;

private:
    std::vector<CellRef> portalBeltList;
};

} // namespace board
