#include "game/board/PortalState.h"

#include "game/board/grid.h"

namespace board {

void PortalState::addPortal(const Portal& p) { portalList[cellKey(p.ix, p.iy)] = p; }

// The fall pass asks these for nearly every cell it looks at; a board has a handful of portals,
// so comparing their cells beats making a key for each question.
const Portal* PortalState::entryAt(int x, int y) const
{
    for (const auto& [key, p] : portalList)
        if (p.ix == x && p.iy == y)
            return &p;
    return nullptr;
}

const Portal* PortalState::exitAt(int x, int y, bool anyKind) const
{
    for (const auto& [key, p] : portalList)
        if (p.x == x && p.y == y && (anyKind || p.isDrop))
            return &p;
    return nullptr;
}

} // namespace board
