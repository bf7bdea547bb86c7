#pragma once
// Small cell tests shared by the per-move mechanics (belts and river, creatures, stage objects and
// the mechanics' own state types).
#include <utility>

#include "game/board/BoardConstants.h"
#include "game/board/grid.h"

namespace board::detail {

/// A cell that holds a real element or object (not empty, not a bare placeholder).
inline bool holdsSomething(const grid* c) { return c && !c->empty() && c->getGid() != 0; }

/// A cover cell that lies bare (no cover on it): where stains, honey and a dog's stop may go.
inline bool freeCover(const grid* t) { return t && !t->empty() && t->getGid() == 0; }

/// The column and row step of an `elmeChange` direction; (0, 0) for anything else.
inline std::pair<int, int> stepOf(int dir)
{
    switch (dir) {
    case elmeChange::up:
        return {0, -1};
    case elmeChange::down:
        return {0, 1};
    case elmeChange::left:
        return {-1, 0};
    case elmeChange::right:
        return {1, 0};
    default:
        return {0, 0};
    }
}

/// The way on along a path from (x, y): the first of right, left, down and up whose neighbour
/// `open` accepts, never back the way `last` came; 0 when there is none.
template <class Open> int nextPathDir(int x, int y, int last, Open&& open)
{
    constexpr std::pair<int, int> tries[] = {{elmeChange::right, elmeChange::left},
        {elmeChange::left, elmeChange::right}, {elmeChange::down, elmeChange::up}, {elmeChange::up, elmeChange::down}};
    for (auto [d, back] : tries) {
        if (last == back)
            continue;
        const auto [dx, dy] = stepOf(d);
        if (open(x + dx, y + dy))
            return d;
    }
    return 0;
}

} // namespace board::detail
