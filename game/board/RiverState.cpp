/*
 * Moves the river one cell downstream and settles the board afterwards. shift opens the game state
 * bracket and has trigger walk the path from each entry; trigger gives the cells their new
 * coordinates but leaves the grid's slots alone. onMoveEnd, run after the slide or at once when
 * nothing moved, writes those slots, refills the entries through newCell, and on its last callback
 * resumes the stage steps and closes the bracket.
 */
#include "game/board/RiverState.h"

#include <algorithm>
#include <memory>
#include <set>

#include "game/board/detail/MechanicsHelpers.h"
#include "game/board/eliminateData.h"
#include "platform/core/Log.h"

namespace board {

namespace {

using detail::holdsSomething;
using detail::stepOf;

// Used for both the slide and the wait before onMoveEnd, so the cells are reseated when their
// slide is due to end.
constexpr double kRiverSeconds = 0.3;

} // namespace

void RiverState::setDropTable(std::vector<int> elems, std::vector<double> rates)
{
    riverElem = std::move(elems);
    riverElemRate = std::move(rates);
}

void RiverState::shift(eliminateData& board)
{
    BattleServices& scene = board.env().scene;
    scene.changeGameState(gameState::moving);
    // Raised before the walk because onMoveEnd can run inside this call, and it continues to the
    // last three steps only when it finds the flag set.
    _waitRiverAction = true;
    std::vector<CellRef> moved;
    board.trigger_river(moved);
    if (moved.empty()) {
        board.onRiverMoveEnd(std::move(moved));
    } else {
        scene.delay(
            kRiverSeconds, [&board, moved = std::move(moved)]() mutable { board.onRiverMoveEnd(std::move(moved)); });
    }
}

// Follows one chain from its entry to its exit, where lastDir 0 means a fresh start. With A at
// (1,3), B at (2,3) and C on the exit (3,3), flowing right, A and B are recorded in moved with new
// coordinates, while C only plays its hiding move and is cleared later in onMoveEnd.
bool RiverState::trigger(
    eliminateData& board, std::vector<CellRef>& moved, std::optional<std::pair<int, int>> at, int lastDir)
{
    if (!at) {
        if (!river_in)
            return true;
        for (auto p : *river_in)
            trigger(board, moved, p, 0);
        return true;
    }
    if (platform::logWrites(platform::LogLevel::Debug))
        platform::logDebug("river from " + cellKey(at->first, at->second));
    auto isOut = [&](int x, int y) {
        return river_out && std::find(river_out->begin(), river_out->end(), std::make_pair(x, y)) != river_out->end();
    };
    auto isRiver = [&](int x, int y) {
        const grid* f = board.surfaceList.get(x, y);
        return f && !f->empty() && f->isRiverPath();
    };
    // Walk the chain; a path that returns to a cell it has passed would shift for ever.
    std::set<std::pair<int, int>> seen;
    std::pair<int, int> c = *at;
    int last = lastDir;
    const bool continued = lastDir != 0;
    for (bool first = true;; first = false) {
        if (!seen.insert(c).second) {
            platform::logError("river path loops back at " + cellKey(c.first, c.second));
            return true;
        }
        // A fresh walk does not test its first cell as an exit, so an entry that is also marked as
        // an exit still flows.
        if ((continued || !first) && isOut(c.first, c.second)) {
            if (grid* e = board.elemList.get(c.first, c.second); holdsSomething(e))
                e->move_river_hide(board);
            return true;
        }
        const auto [x, y] = c;
        const int d = detail::nextPathDir(x, y, last, isRiver);
        if (d == 0)
            return true;
        auto [dx, dy] = stepOf(d);
        grid* e = board.elemList.get(x, y);
        // An empty slot has nothing to shift, but the walk goes on past it to the cells
        // downstream.
        if (e && !e->empty()) {
            auto to = board.getPosByDis(d, e->getPositionX(), e->getPositionY());
            if (holdsSomething(e)) {
                e->_nodePos = std::make_pair(e->getPositionX(), e->getPositionY());
                e->runAction(board, kRiverSeconds, to);
            }
            // Only the cell's own coordinates change here. Writing the slot now would make the
            // next step read this cell again instead of the one that stood there.
            e->changPosUpdate(x + dx, y + dy, to.first, to.second);
            moved.push_back(e->ref());
        }
        c = {x + dx, y + dy};
        last = d;
    }
}

void RiverState::onMoveEnd(eliminateData& board, const std::vector<CellRef>& movedRefs)
{
    BattleServices& scene = board.env().scene;
    CellGrid& elems = board.elemList;
    TileLayer* obj = board.objLayer();
    // Held while the cells change slots: a cell is out of every slot for a moment. A cell emptied
    // during the shift (a flight landing on it) still stands in its slot and flows on empty.
    std::vector<GridPtr> moved;
    for (CellRef r : movedRefs) {
        if (GridPtr m = sharedCell(board.standingCell(r)))
            moved.push_back(std::move(m));
        else
            platform::logError("a river cell left the board during its shift; skipped");
    }
    // What stood on an exit is overwritten by its upstream neighbour: it leaves the board and
    // every list, so no badge, armature or trigger of it stays behind.
    std::set<const grid*> movedSet;
    for (const GridPtr& m : moved)
        movedSet.insert(m.get());
    // This needs its own pass before any slot is written, while the old occupants can still be
    // found. An occupant that is itself in moved is only passing on and must not be cleared.
    for (const GridPtr& m : moved) {
        grid* old = elems.get(m->getX(), m->getY());
        if (old && !movedSet.count(old))
            old->clearEnd(nullptr);
    }
    for (const GridPtr& m : moved) {
        elems.set(m->getX(), m->getY(), m);
        m->_nodePos.reset();
        if (m->getState() == elmeState::onAction)
            m->setState(elmeState::nor);
        scene.claerElem(m->getX(), m->getY());
        if (obj) {
            obj->setGid(m->getX() - 1, m->getY() - 1, m->getGid());
            obj->setTileVisible(m->getX() - 1, m->getY() - 1, !m->judgeIsHaveAction());
        }
    }
    // The count starts at 1 for this function, so a new element that finishes early cannot end the
    // step while other entries are still being filled.
    auto pending = std::make_shared<int>(1);
    auto finish = [&board, pending] {
        if (--*pending > 0)
            return;
        platform::logInfo("河道元素移动结束");
        RiverState& river = board.river;
        if (river._waitRiverAction) {
            river._waitRiverAction = false;
            board.lastThreeSteps();
        }
        board.env().scene.changeGameState(gameState::nor);
    };
    if (river_in)
        for (auto [x, y] : *river_in) {
            GridPtr n = board.createRiverNewGird();
            if (!n)
                continue;
            auto [px, py] = board.cellPosition(x, y);
            n->changPosUpdate(x, y, px, py);
            n->setState(elmeState::nor);
            elems.set(x, y, n);
            scene.claerElem(x, y);
            if (obj)
                obj->setGid(x - 1, y - 1, n->getGid());
            // Counted before the call, so the total is right even if finish were to run at once.
            ++*pending;
            n->move_river_show(board, finish);
        }
    finish();
}

// Takes the first entry whose cumulative chance reaches the draw, so the entries must be in rising
// order. With chances 30, 70 and 100, a draw of 30 gives the first and 31 the second.
GridPtr RiverState::newCell(eliminateData& board) const
{
    if (_chance_river.empty())
        return nullptr;
    const int r = board.env().random.uniform(0, 100);
    const ChanceEntry* pick = &_chance_river.back(); // rates short of 1: the last entry
    for (const ChanceEntry& c : _chance_river)
        if (c.chan >= r) {
            pick = &c;
            break;
        }
    return board.makeDropElem(pick->elem);
}

} // namespace board
