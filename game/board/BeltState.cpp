/*
 * Carries what stands on the conveyor belts one cell along, in two stages. First each live belt
 * works out its goal cell and starts the movement of its loads, while the board's slots stay as
 * they were. A delayed call then puts the loads into their new slots and tiles, fills the slots
 * left behind and renames the plates after their new cells. Both stages share the lists of loads
 * and plate names, and the game state is set to moving between them.
 */
#include "game/board/BeltState.h"

#include <cmath>
#include <memory>
#include <string>

#include "game/board/detail/MechanicsHelpers.h"
#include "game/board/eliminateData.h"
#include "game/board/eliminateLogic.h"
#include "platform/core/Log.h"

namespace board {

namespace {

using detail::holdsSomething;
using detail::stepOf;

constexpr double kBeltSeconds = 0.5;

} // namespace

std::optional<bool> BeltState::trigger(eliminateData& board) const
{
    if (portalBeltList.empty())
        return std::nullopt;
    struct Carried {
        CellRef cell;
        CellGrid* list;
        const char* layer;
    };
    // Shared with the delayed call, which runs after this function has returned. Loads are kept as
    // handles because cells can change during the carry.
    auto carried = std::make_shared<std::vector<Carried>>();
    auto plates = std::make_shared<std::vector<std::string>>();
    BoardTiles* map = board.getTileMap();
    const double cellW = board.elemWidth(), cellH = board.elemHeight();
    for (CellRef ref : portalBeltList) {
        const grid* belt = board.findCell(ref);
        if (!belt || belt->empty() || belt->getGid() == 0 || !belt->isConveyorBelt())
            continue;
        const int x = belt->getX(), y = belt->getY();
        const std::string plateName = "coveyImg" + cellKey(x, y);
        if (!map || !map->hasNamedPicture(plateName))
            continue;
        const int d = belt->getConveryBDis();
        auto [dx, dy] = stepOf(d);
        int nx = x + dx, ny = y + dy;
        bool viaPortal = false;
        // A portal is looked for when the next cell cannot be entered, and not for a belt running
        // up. A belt running down needs a drop portal; a sideways one needs a portal that is no
        // drop and has the belt's own direction.
        if (d != elmeChange::up && !eliminateLogic::judgeIsCanAfter(nx, ny, board)) {
            if (const Portal* p = board.getPorperOutPos(x, y)) {
                const bool fits = d == elmeChange::down ? p->isDrop : (!p->isDrop && p->dis == d);
                if (fits) {
                    viaPortal = true;
                    nx = p->x;
                    ny = p->y;
                }
            }
        }
        auto [npx, npy] = board.cellPosition(nx, ny);
        // The plate's picture is moved at the belts' end; the model only renames it then.
        if (MapPicture* plate = map->getNamedPicture(plateName)) {
            plate->x = npx + cellW / 2;
            plate->y = npy + cellH / 2;
        }
        plates->push_back(plateName);
        struct LayerRef {
            CellGrid* list;
            const char* layer;
            bool present;
        };
        const LayerRef layers[] = {
            {&board.elemList, tileLayerName::object, true},
            {&board.topList, tileLayerName::top, map->getLayer(tileLayerName::top) != nullptr},
            {&board.surfCollList, tileLayerName::surColl, map->getLayer(tileLayerName::surColl) != nullptr},
            {&board.topObjList, tileLayerName::topObj, map->getLayer(tileLayerName::topObj) != nullptr},
        };
        for (const LayerRef& l : layers) {
            if (!l.present)
                continue;
            grid* c = l.list->get(x, y);
            if (!holdsSomething(c))
                continue;
            // Notes the goal on the load; its list slot and tile change later, in the delayed
            // call.
            c->setMoveEndXYPos(nx, ny, npx, npy);
            c->_onConveyorBeltAc = true;
            if (l.list == &board.topObjList)
                c->isTopObj = true;
            c->_nodePos = std::make_pair(c->getPositionX(), c->getPositionY());
            if (viaPortal)
                c->move_portal(board, false, d == elmeChange::down ? elmeChange::down : d);
            else
                c->runAction(board, kBeltSeconds, {npx, npy});
            carried->push_back({c->ref(), l.list, l.layer});
        }
    }
    // No belt had a plate to move, so no moving state is opened; false differs from the absent
    // result of a level without belts.
    if (plates->empty())
        return false;
    board.env().scene.changeGameState(gameState::moving);
    // 0.5 + 0.1 = 0.6 seconds, so the 0.5 second movements can end before the slots change.
    board.env().scene.delay(kBeltSeconds + 0.1, [&board, carried, plates] {
        BoardTiles* map = board.getTileMap();
        const double cellW = board.elemWidth(), cellH = board.elemHeight();
        // Held while they change slots: a load is out of every slot until its own turn comes. A
        // load emptied during the carry (a flight landing on it) still stands in its slot and
        // moves on empty.
        std::vector<GridPtr> held;
        // Null entries are kept, so held[i] and (*carried)[i] stay in step. With loads going 1 to
        // 2 and 2 to 3, the first overwrites slot 2 before the second has moved, and held keeps
        // the second alive.
        for (const Carried& k : *carried) {
            held.push_back(sharedCell(board.standingCell(k.cell)));
            if (!held.back())
                platform::logError("a belt's load left the board during its carry; skipped");
        }
        for (std::size_t i = 0; i < carried->size(); ++i) {
            const Carried& k = (*carried)[i];
            const GridPtr& cell = held[i];
            if (!cell)
                continue;
            grid& c = *cell;
            if (!c._moveEnd)
                continue;
            const int ox = c.getX(), oy = c.getY();
            const double opx = c.getPositionX(), opy = c.getPositionY();
            const auto end = *c._moveEnd;
            TileLayer* layer = map ? map->getLayer(k.layer) : nullptr;
            c.changPosUpdate(end.x, end.y, end.px, end.py);
            k.list->set(end.x, end.y, cell);
            c._nodePos.reset();
            if (c.getState() == elmeState::onAction)
                c.setState(elmeState::nor);
            c._onConveyorBeltAc = false;
            c.isTopObj = false;
            if (layer) {
                layer->setGid(end.x - 1, end.y - 1, c.getGid());
                layer->setTileVisible(end.x - 1, end.y - 1, !c.judgeIsHaveAction());
            }
            // The slot left behind gets an empty cell unless something has already arrived there;
            // a load that was emptied on the way still stands in it too.
            grid* left = k.list->get(ox, oy);
            // An arrived load has had its goal cleared, so _moveEnd tells it from one still
            // waiting to leave. With loads going 1 to 2 and then 2 to 3, slot 2 holds the first
            // without a goal when the second leaves, and no empty cell is put over it.
            if (left && left->_moveEnd && (left == &c || holdsSomething(left))) {
                GridPtr hole = board.cerateSpace(ox, oy, opx, opy, tileLayerName::object);
                hole->_layerName = c._layerName;
                k.list->set(ox, oy, hole);
                if (layer)
                    layer->removeTile(ox - 1, oy - 1);
            }
            c.clearMoveEnd();
        }
        // Plates of a loop take each other's names: take them all off before renaming.
        std::vector<std::pair<std::string, MapPicture>> renamed;
        for (const std::string& name : *plates) {
            MapPicture* p = map ? map->getNamedPicture(name) : nullptr;
            if (!p)
                continue;
            // Takes off the half cell added at the start. With a width of 80, an x of 200 gives
            // (200 - 40) / 80 = 2, so column 3. Rows count from the other end: the same figures
            // with a board height of 9 give row 9 - 2 = 7.
            const int col = int(std::ceil((p->x - cellW / 2) / cellW)) + 1;
            const int row = board.elemList.height() - int(std::ceil((p->y - cellH / 2) / cellH));
            renamed.emplace_back("coveyImg" + cellKey(col, row), *p);
            map->removeNamedPicture(name);
        }
        for (auto& [name, pic] : renamed)
            map->addNamedPicture(name, std::move(pic));
        if (board.catBalls.takeWait())
            board.trigger_stagePro();
        board.env().scene.changeGameState(gameState::nor);
    });
    return true;
}

} // namespace board
