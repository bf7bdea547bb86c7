// The stage's own mechanics after every move: conveyor belts carry their plates and what stands
// on them one cell along, then the level type's step (the river shifts one cell downstream),
// then the last three steps. Every animated step opens one "changeGameState" bracket and closes
// it exactly once, also when there is nothing to animate.
#include <algorithm>
#include <cmath>

#include "game/board/eliminateData.h"
#include "game/board/detail/MechanicsHelpers.h"
#include "game/board/eliminateLogic.h"
#include "game/shell/Assert.h"
#include "platform/core/Log.h"

namespace board {

namespace {

using detail::holdsSomething;
using detail::stepOf;

constexpr double kBeltSeconds = 0.5;
constexpr double kRiverSeconds = 0.3;

} // namespace

std::pair<double, double> eliminateData::getPosByDis(int dir, double px, double py) const
{
    switch (dir) {
    case elmeChange::left:
        return {px - m_cellW, py};
    case elmeChange::right:
        return {px + m_cellW, py};
    case elmeChange::up:
        return {px, py + m_cellH};
    case elmeChange::down:
        return {px, py - m_cellH};
    default:
        return {px, py};
    }
}

grid* eliminateData::liveCell(CellRef r, const char* holder) const
{
    grid* c = m_cellIndex.find(r);
    LUMBROOK_ASSERT(c || !r, std::string("a stale cell handle held by ") + holder);
    return c;
}

void eliminateData::pruneCells(std::vector<CellRef>& list) const
{
    list.erase(
        std::remove_if(list.begin(), list.end(), [this](CellRef r) { return !m_cellIndex.find(r); }), list.end());
}

void eliminateData::triggerStageAttri()
{
    auto moved = trigger_conveyorBelt();
    if (moved && *moved) {
        catBalls._waitCatBall = true;
        return;
    }
    trigger_stagePro();
}

void eliminateData::trigger_stagePro()
{
    platform::logInfo("触发关卡属性");
    if (type == levelType::gophers) {
        trigger_gophers();
    } else if (type == levelType::towerDe) {
        if (trigger_def() == true) {
            m_env.scene.changeGameState(gameState::moving);
            walker._waitDefAction = true;
        }
    } else if (type == levelType::boss) {
        if (trigger_boss() == true) {
            boss._waitBossAction = true;
            return;
        }
    } else if (type == levelType::river && river.river_in && river.river_out) {
        m_env.scene.changeGameState(gameState::moving);
        river._waitRiverAction = true;
        std::vector<CellRef> moved;
        trigger_river(moved);
        if (moved.empty()) {
            onRiverMoveEnd(std::move(moved));
        } else {
            m_env.scene.delay(
                kRiverSeconds, [this, moved = std::move(moved)]() mutable { onRiverMoveEnd(std::move(moved)); });
        }
    }
    if (!walker._waitDefAction && !boss._waitBossAction && !river._waitRiverAction)
        lastThreeSteps();
}

std::optional<bool> eliminateData::trigger_conveyorBelt()
{
    if (belts.portalBeltList.empty())
        return std::nullopt;
    struct Carried {
        CellRef cell;
        CellGrid* list;
        const char* layer;
    };
    auto carried = std::make_shared<std::vector<Carried>>();
    auto plates = std::make_shared<std::vector<std::string>>();
    BoardTiles* map = m_tileMap;
    for (CellRef ref : belts.portalBeltList) {
        const grid* belt = findCell(ref);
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
        if (d != elmeChange::up && !eliminateLogic::judgeIsCanAfter(nx, ny, *this)) {
            if (const Portal* p = getPorperOutPos(x, y)) {
                const bool fits = d == elmeChange::down ? p->isDrop : (!p->isDrop && p->dis == d);
                if (fits) {
                    viaPortal = true;
                    nx = p->x;
                    ny = p->y;
                }
            }
        }
        auto [npx, npy] = cellPosition(nx, ny);
        // The plate's picture is moved at the belts' end; the model only renames it then.
        if (MapPicture* plate = map->getNamedPicture(plateName)) {
            plate->x = npx + m_cellW / 2;
            plate->y = npy + m_cellH / 2;
        }
        plates->push_back(plateName);
        struct LayerRef {
            CellGrid* list;
            const char* layer;
            bool present;
        };
        const LayerRef layers[] = {
            {&elemList, tileLayerName::object, true},
            {&topList, tileLayerName::top, map->getLayer(tileLayerName::top) != nullptr},
            {&surfCollList, tileLayerName::surColl, map->getLayer(tileLayerName::surColl) != nullptr},
            {&topObjList, tileLayerName::topObj, map->getLayer(tileLayerName::topObj) != nullptr},
        };
        for (const LayerRef& l : layers) {
            if (!l.present)
                continue;
            grid* c = l.list->get(x, y);
            if (!holdsSomething(c))
                continue;
            c->setMoveEndXYPos(nx, ny, npx, npy);
            c->_onConveyorBeltAc = true;
            if (l.list == &topObjList)
                c->isTopObj = true;
            c->_nodePos = std::make_pair(c->getPositionX(), c->getPositionY());
            if (viaPortal)
                c->move_portal(*this, false, d == elmeChange::down ? elmeChange::down : d);
            else
                c->runAction(*this, kBeltSeconds, {npx, npy});
            carried->push_back({c->ref(), l.list, l.layer});
        }
    }
    if (plates->empty())
        return false;
    m_env.scene.changeGameState(gameState::moving);
    m_env.scene.delay(kBeltSeconds + 0.1, [this, carried, plates] {
        // Held while they change slots: a load is out of every slot until its own turn comes.
        std::vector<GridPtr> held;
        for (const Carried& k : *carried)
            held.push_back(sharedCell(liveCell(k.cell, "a belt's load")));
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
            TileLayer* layer = m_tileMap ? m_tileMap->getLayer(k.layer) : nullptr;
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
            // The slot left behind gets an empty cell unless something has already arrived there.
            grid* left = k.list->get(ox, oy);
            if (left && holdsSomething(left) && left->_moveEnd) {
                GridPtr hole = cerateSpace(ox, oy, opx, opy, tileLayerName::object);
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
            MapPicture* p = m_tileMap ? m_tileMap->getNamedPicture(name) : nullptr;
            if (!p)
                continue;
            const int col = int(std::ceil((p->x - m_cellW / 2) / m_cellW)) + 1;
            const int row = elemList.height() - int(std::ceil((p->y - m_cellH / 2) / m_cellH));
            renamed.emplace_back("coveyImg" + cellKey(col, row), *p);
            m_tileMap->removeNamedPicture(name);
        }
        for (auto& [name, pic] : renamed)
            m_tileMap->addNamedPicture(name, std::move(pic));
        if (catBalls._waitCatBall) {
            catBalls._waitCatBall = false;
            trigger_stagePro();
        }
        m_env.scene.changeGameState(gameState::nor);
    });
    return true;
}

bool eliminateData::trigger_river(std::vector<CellRef>& moved, std::optional<std::pair<int, int>> at, int lastDir)
{
    if (!at) {
        if (!river.river_in)
            return true;
        for (auto p : *river.river_in)
            trigger_river(moved, p, 0);
        return true;
    }
    platform::logDebug("river from " + cellKey(at->first, at->second));
    auto isOut = [&](int x, int y) {
        return river.river_out
            && std::find(river.river_out->begin(), river.river_out->end(), std::make_pair(x, y))
            != river.river_out->end();
    };
    auto isRiver = [&](int x, int y) {
        const grid* f = surfaceList.get(x, y);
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
        if ((continued || !first) && isOut(c.first, c.second)) {
            if (grid* e = elemList.get(c.first, c.second); holdsSomething(e))
                e->move_river_hide(*this);
            return true;
        }
        const auto [x, y] = c;
        int d = 0;
        if (last != elmeChange::left && isRiver(x + 1, y))
            d = elmeChange::right;
        else if (last != elmeChange::right && isRiver(x - 1, y))
            d = elmeChange::left;
        else if (last != elmeChange::up && isRiver(x, y + 1))
            d = elmeChange::down;
        else if (last != elmeChange::down && isRiver(x, y - 1))
            d = elmeChange::up;
        if (d == 0)
            return true;
        auto [dx, dy] = stepOf(d);
        grid* e = elemList.get(x, y);
        if (e && !e->empty()) {
            auto to = getPosByDis(d, e->getPositionX(), e->getPositionY());
            if (holdsSomething(e)) {
                e->_nodePos = std::make_pair(e->getPositionX(), e->getPositionY());
                e->runAction(*this, kRiverSeconds, to);
            }
            e->changPosUpdate(x + dx, y + dy, to.first, to.second);
            moved.push_back(e->ref());
        }
        c = {x + dx, y + dy};
        last = d;
    }
}

void eliminateData::onRiverMoveEnd(const std::vector<CellRef>& movedRefs)
{
    TileLayer* obj = objLayer();
    // Held while the cells change slots: a cell is out of every slot for a moment. A cell emptied
    // during the shift (a flight landing on it) still stands in its slot and flows on empty.
    std::vector<GridPtr> moved;
    for (CellRef r : movedRefs) {
        if (GridPtr m = sharedCell(m_cellIndex.standing(r)))
            moved.push_back(std::move(m));
        else
            platform::logError("a river cell left the board during its shift; skipped");
    }
    // What stood on an exit is overwritten by its upstream neighbour: it leaves the board and
    // every list, so no badge, armature or trigger of it stays behind.
    std::set<const grid*> movedSet;
    for (const GridPtr& m : moved)
        movedSet.insert(m.get());
    for (const GridPtr& m : moved) {
        grid* old = elemList.get(m->getX(), m->getY());
        if (old && !movedSet.count(old))
            old->clearEnd(nullptr);
    }
    for (const GridPtr& m : moved) {
        elemList.set(m->getX(), m->getY(), m);
        m->_nodePos.reset();
        if (m->getState() == elmeState::onAction)
            m->setState(elmeState::nor);
        m_env.scene.claerElem(m->getX(), m->getY());
        if (obj) {
            obj->setGid(m->getX() - 1, m->getY() - 1, m->getGid());
            obj->setTileVisible(m->getX() - 1, m->getY() - 1, !m->judgeIsHaveAction());
        }
    }
    auto pending = std::make_shared<int>(1);
    auto finish = [this, pending] {
        if (--*pending > 0)
            return;
        platform::logInfo("河道元素移动结束");
        if (river._waitRiverAction) {
            river._waitRiverAction = false;
            lastThreeSteps();
        }
        m_env.scene.changeGameState(gameState::nor);
    };
    if (river.river_in)
        for (auto [x, y] : *river.river_in) {
            GridPtr n = createRiverNewGird();
            if (!n)
                continue;
            auto [px, py] = cellPosition(x, y);
            n->changPosUpdate(x, y, px, py);
            n->setState(elmeState::nor);
            elemList.set(x, y, n);
            m_env.scene.claerElem(x, y);
            if (obj)
                obj->setGid(x - 1, y - 1, n->getGid());
            ++*pending;
            n->move_river_show(*this, finish);
        }
    finish();
}

GridPtr eliminateData::createRiverNewGird()
{
    if (river._chance_river.empty())
        return nullptr;
    const int r = m_env.random.uniform(0, 100);
    const ChanceEntry* pick = &river._chance_river.back(); // rates short of 1: the last entry
    for (const ChanceEntry& c : river._chance_river)
        if (c.chan >= r) {
            pick = &c;
            break;
        }
    return makeDropElem(pick->elem);
}

} // namespace board
