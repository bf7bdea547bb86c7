// The rules the level state answers: the refill draw, spawn points' own tables, the combo
// counter, targets and their panel, win and loss, the paper plane's target, random elements and
// the single-cell tests; with the hidden objects and the portal queries.
#include <algorithm>

#include "game/board/BoardConstants.h"
#include "game/board/detail/Split.h"
#include "game/board/eliminateData.h"
#include "game/board/eliminateLogic.h"
#include "platform/core/Log.h"

namespace board {

// Looks up the config row and builds a cell of the element layer from it. Without a row or a tile
// offset it logs an error and returns nullptr, which callers must test. The cell has no board
// position yet: refill sets that once it has the element.
GridPtr eliminateData::makeDropElem(int cfgId)
{
    const ElemCfgRow* row = getCfgById(cfgId);
    if (!row || !row->tileOffset) {
        platform::logError("eliminateData: cannot drop config id " + std::to_string(cfgId));
        return nullptr;
    }
    // Tile offsets count from the layer's first id, so a first id of 1 and an offset of 5 give gid
    // 6. With no first id known the offset itself is the gid.
    const int first = elemLayerFirsId.value_or(0);
    GridPtr cell = grid::make(true);
    cell->_layerName = "elem";
    cell->setGid(first + *row->tileOffset);
    cell->initType(first, first + *row->tileOffset);
    cell->setSize(m_cellW, m_cellH);
    cell->setCfg(this);
    // Named before it falls in, so the lists can hold it while it is still queued.
    if (cell->isCat()) {
        m_cellIndex.name(*cell);
        catBalls.addBall(cell->ref());
        cell->_onIdleChangAction = true;
    } else if (cell->getMapId() == elmeGid::oilTank) {
        m_cellIndex.name(*cell);
        oil.addTank(cell->ref());
    }
    return cell;
}

// Draws for one spawn point, avoidId being the config id refill dropped just before. One random
// number is used up on each call, whatever the draw gives. nullptr means that the draw gave
// nothing or that its config id could not be built, and refill then stops filling that cell.
GridPtr eliminateData::updateElme(const SpawnPoint& sp, std::optional<int> avoidId)
{
    const std::optional<int> elem = spawn.draw(sp, avoidId, m_env.random.uniform(0, 100));
    return elem ? makeDropElem(*elem) : nullptr;
}

// Gives a gid only, with no cell made. A draw that gives nothing, or an id whose row has no tile
// offset, falls back to the red element, so the caller gets a gid either way.
int eliminateData::getRandomGid()
{
    if (const std::optional<int> elem = spawn.drawStageTable(m_env.random.uniform(0, 100)))
        if (const ElemCfgRow* row = getCfgById(*elem); row && row->tileOffset)
            return elemLayerFirsId.value_or(0) + *row->tileOffset;
    platform::logInfo("未找到随机元素gid");
    return elemLayerFirsId.value_or(0) + elmeGid::red;
}

void eliminateData::checkSpDownNum() { spawn.checkSpDownNum(); }

std::map<int, int> eliminateData::getAllDownBaseElem() const { return spawn.getAllDownBaseElem(); }

void eliminateData::addContinuation()
{
    continuation += 1;
    // The effect id climbs with the combo and then stays put: the first step plays 10013, the
    // eighth 10020, and the ninth and later ones 10020 again.
    const int id = continuation <= 8 ? 10012 + continuation : 10020;
    m_env.scene.playEffById(std::to_string(id));
}

// A tower stage shows the walker's trigger list in place of the targets. Either way the caller
// gets the live map, so a change made through it changes the level state.
std::map<int, TargetEntry>& eliminateData::getTargetList_show()
{
    if (type != levelType::towerDe)
        return targets.getTarget();
    return walker.getDefTriggerList();
}

// Books n collected elements of config id cid and returns whether a target or a tower trigger took
// them. The running total grows by n, while targets and triggers are charged onBackNum when it is
// given. The win test comes last because it has to see the counts just booked.
bool eliminateData::countCollected(
    int cid, int n, std::optional<int> onBackNum, bool isGophers, std::optional<std::pair<int, int>> at)
{
    if (at && cid >= 301015 && cid <= 301020) {
        catBalls.removeBallAt(*this, at->first, at->second);
    }
    collectElemList[cid] += n;
    const int c = onBackNum ? *onBackNum : n;
    bool counted = false;
    // The collect flight starts half a cell in from the cell's position, or at 0, 0 when the
    // caller gave no cell.
    const double fx = at ? cellPosition(at->first, at->second).first + m_cellW / 2 : 0;
    const double fy = at ? cellPosition(at->first, at->second).second + m_cellH / 2 : 0;
    if (targets.collect(cid, c, m_env.scene, fx, fy)) {
        // Tower triggers are asked only when no target took the id, so one collection is never
        // charged to both.
        counted = true;
    } else if (TargetEntry* def = type == levelType::towerDe ? walker.findDefTrigger(cid) : nullptr) {
        TargetEntry& t = *def;
        if (t.node) {
            // The flight may land after this call has returned, so the callback holds its own
            // share of the node and copies of the numbers. It refers neither to the entry nor to
            // the level state.
            std::shared_ptr<TargetNode> node = t.node;
            const int stepNum = t.num;
            m_env.scene.collectFlight(cid, fx, fy, [node, c, stepNum] {
                // The number is read back from the panel at landing, so flights that landed in
                // between are already taken off. Text that is no number counts as a full step.
                int shown = 0;
                try {
                    shown = std::stoi(node->text);
                } catch (...) {
                    shown = stepNum;
                }
                const int v = shown - c;
                // At zero or below the count starts a new round of stepNum: with stepNum 10, 3
                // shown and 5 collected, v is -2 and 8 is shown, while exactly 0 shows 10. The
                // stepNum > 0 test also keeps the remainder from dividing by zero.
                node->text = std::to_string(v > 0 ? v : stepNum > 0 ? stepNum - (-v % stepNum) : 0);
            });
        }
        counted = true;
    }
    if (type == levelType::gophers && isGophers) {
        platform::logInfo("收集到地鼠");
        moles.moleCollected();
        if (at)
            if (grid* floor = surfaceList.get(at->first, at->second))
                floor->_sort = 1;
    } else if (type == levelType::towerDe) {
        // The walker hears of everything collected on a tower stage, including what a target has
        // already taken.
        walker.collect(cid, c);
    }
    const bool allMet = targets.showMet();
    // A tower stage is won by the walker's arrival, not by its targets: stopping the board's
    // moves before the walker is there would leave the stage with no way on.
    if (allMet && !targets.isNotTargetLimit() && (type != levelType::towerDe || judgeIsWin()))
        m_env.scene.triggerComplete();
    return counted;
}

// A backed-up config id, where 0 means none, takes precedence over the current one. It is wiped
// before counting, so it serves for a single collection.
bool eliminateData::updatetarget(grid& obj)
{
    const int cid = obj._backUpsCfgId ? obj._backUpsCfgId : obj.getCfgId();
    obj._backUpsCfgId = 0;
    obj._backUpImgName.clear();
    const bool r
        = countCollected(cid, obj.getNum(), obj._onBackNum, obj._isGophers, std::make_pair(obj.getX(), obj.getY()));
    return r;
}

bool eliminateData::updatetarget(HideRecord& obj)
{
    const int cid = obj._backUpsCfgId ? obj._backUpsCfgId : obj.id;
    obj._backUpsCfgId = 0;
    return countCollected(cid, 1, std::nullopt, false, std::make_pair(obj.x0, obj.y0));
}

// A stage without a target limit is never won here. A tower stage is won by where the walker
// stands, and with no walker cell the answer is false.
bool eliminateData::judgeIsWin() const
{
    if (targets.isNotTargetLimit())
        return false;
    if (type == levelType::towerDe) {
        const grid* w = walkerCell();
        return w && walker.isGoal(w->getX(), w->getY());
    }
    return targets.allMet();
}

// Looks at the steps alone: a board whose last step met all targets also answers true, so whether
// it is won has to be asked separately.
bool eliminateData::judgeIsDie() const
{
    if (targets.isNotTargetLimit())
        return false;
    return step <= 0;
}

namespace {

// An element a paper plane can aim at. The _onStateTrigger test keeps a second plane off a target
// that one is already flying to.
bool isFree(const grid* c)
{
    return c && !c->empty() && !c->isClear() && !c->isClearing() && !c->isOnMove() && !c->_onStateTrigger;
}

} // namespace

// Chooses the paper plane's target and returns it with the callback to run at landing. What the
// stage wants is tried first, then any free clearable element. When nothing is found both halves
// are empty, so test the target before calling the function.
std::pair<GridPtr, std::function<void()>> eliminateData::getCurStateTrigger()
{
    GridPtr target;
    const int W = elemList.width(), H = elemList.height();
    auto scan = [&](auto&& test) {
        GridPtr found;
        for (int x = 1; x <= W; ++x)
            for (int y = 1; y <= H; ++y)
                if (GridPtr t = test(x, y)) {
                    found = t;
                    break;
                }
        return found;
    };
    if (type == levelType::nor || type == levelType::river || type == levelType::biscuits
        || type == levelType::towerDe) {
        // Config ids the stage still wants. Targets already met are left out, so the plane is not
        // spent on them. Being an ordered map, it has the hidden objects tried from the lowest id
        // up.
        std::map<int, int> wanted;
        if (type == levelType::towerDe) {
            for (int c : walker.getControl())
                wanted[c] = 1;
        } else {
            for (const auto& [cid, t] : targets.getTarget())
                if (t.num > 0)
                    wanted[cid] = t.num;
        }
        auto isWanted = [&](int cid) { return wanted.count(cid) != 0; };
        for (const auto& [cid, n] : wanted) {
            if (!judgeIsOnHideElem(cid) || target)
                continue;
            for (const HideRecord& rec : hideList) {
                if (rec.id != cid)
                    continue;
                for (auto [hx, hy] : rec.posIn) {
                    grid* floor = surfaceList.get(hx, hy);
                    const bool settled = floor && !floor->empty() && (floor->isClear() || floor->isOnMove())
                        && !floor->_onStateTrigger;
                    if (settled)
                        continue;
                    GridPtr e = elemList.ptr(hx, hy);
                    // An element standing on the hidden object's cell is aimed at before the floor
                    // beneath it.
                    target = e && !e->empty() && !e->isClear() ? e : surfaceList.ptr(hx, hy);
                    break;
                }
                if (target)
                    break;
            }
        }
        if (!target) {
            target = scan([&](int x, int y) -> GridPtr {
                GridPtr e = elemList.ptr(x, y);
                if (isFree(e.get())
                    && (isWanted(e->getCfgId()) || (e->getMapId() == 41 && isWanted(301036))
                        || (e->getMapId() == 32 && isWanted(301026))))
                    return e;
                // A wanted cover is aimed at through the element slot under it, not through the
                // cover's own cell.
                grid* t = topList.get(x, y);
                if (t && !t->empty() && !t->isClear() && !t->isClearing() && isWanted(t->getCfgId()))
                    return e;
                if (isWanted(301021)) {
                    grid* d = topObjList.get(x, y);
                    if ((e && e->getGid() != 0 && e->getMapId() == elmeGid::dog)
                        || (d && !d->empty() && !d->isClear() && d->getMapId() == elmeGid::dog && !d->isOnMove())) {
                        if (e && !e->empty() && !e->isClear())
                            return isFree(e.get()) ? e : nullptr;
                        return e;
                    }
                }
                if (isWanted(301301)) {
                    grid* f = surfCollList.get(x, y);
                    if (f && !f->empty() && !f->isClear() && f->getMapId() == 0 && !f->isOnMove()) {
                        // An element lying over the collectable takes the hit in its place, and if
                        // that element is not free the cell is passed over. With nothing on top,
                        // the collectable's own cell is the target.
                        if (e && !e->empty() && !e->isClear())
                            return isFree(e.get()) ? e : nullptr;
                        return surfCollList.ptr(x, y);
                    }
                }
                return nullptr;
            });
        }
        if (!target) {
            // Next best is an element sharing its class with a wanted one, even though its own
            // config id is not asked for.
            std::map<std::string, int> classes;
            for (const auto& [cid, n] : wanted)
                if (const ElemCfgRow* r = getCfgById(cid); r && !r->Class.empty())
                    classes[r->Class] = n;
            target = scan([&](int x, int y) -> GridPtr {
                GridPtr e = elemList.ptr(x, y);
                if (!isFree(e.get()))
                    return nullptr;
                auto cl = e->getClass();
                if (isWanted(e->getCfgId()) || (cl && classes.count(*cl) && classes[*cl] > 0))
                    return e;
                return nullptr;
            });
        }
        if (!target && isWanted(301405)) {
            target = scan([&](int x, int y) -> GridPtr {
                GridPtr e = elemList.ptr(x, y);
                // These are the tests of isFree without the one for movement, so an element on its
                // way may be chosen here.
                if (e && !e->empty() && !e->isClear() && e->getMapId() == 33 && !e->isClearing() && !e->_onStateTrigger)
                    return e;
                return nullptr;
            });
        }
    } else if (type == levelType::boss) {
        if (const grid* b = bossCell(); b && b->getBossHp() > 0)
            target = elemList.ptr(b->getX() + 1, b->getY() + 1);
    } else if (type == levelType::gophers) {
        target = scan([&](int x, int y) -> GridPtr {
            GridPtr e = elemList.ptr(x, y);
            if (!isFree(e.get()))
                return nullptr;
            // An element without a map id becomes -1, which lies outside the range tested next.
            const int m = e->getMapId().value_or(-1);
            return m >= 25 && m <= 27 ? e : nullptr;
        });
    }
    if (!target) {
        std::vector<GridPtr> all;
        for (int x = 1; x <= W; ++x)
            for (int y = 1; y <= H; ++y) {
                GridPtr e = elemList.ptr(x, y);
                if (isFree(e.get()) && e->canClear())
                    all.push_back(e);
            }
        if (!all.empty())
            target = all[size_t(m_env.random.uniform(0, int(all.size()) - 1))];
    }
    if (!target)
        return {nullptr, {}};
    // Set at take-off, so that isFree turns the next plane away from this element while the first
    // is in the air.
    target->_onStateTrigger = true;
    // The callback keeps a handle, not the cell, and looks it up at landing. It also holds this,
    // so the level state has to outlive the flight.
    auto end = [this, ref = target->ref()] {
        // A target emptied or taken off the board during the flight is gone: the plane hits
        // nothing rather than whatever the slot or the emptied cell holds by now.
        grid* t = findCell(ref);
        if (!t) {
            // The flight was counted when it took off; its end is owed even with nothing to hit.
            platform::logInfo("paper plane target gone before landing");
            m_env.scene.gameActionEvent(actionEvent::hide, -1);
            return;
        }
        // The position is read at landing because the target may have fallen to another cell since
        // take-off.
        const int x = t->getX(), y = t->getY();
        grid* e = elemList.get(x, y);
        // With the element slot already cleared, the hit goes to the cover above, and to the
        // target itself only if it belongs to a surface layer. The states are set before
        // executeEliminate is handed the cell.
        if (e && !e->empty() && e->isClear()) {
            grid* cover = topList.get(x, y);
            if (cover && !cover->empty() && !cover->isClear())
                cover->setState(elmeState::clearing);
            if (t->_layerName == "surface" || t->_layerName == "surfacecollect")
                t->setState(elmeState::clearing);
        } else {
            t->setState(elmeState::clearing);
        }
        ClearSet set;
        set[ClearKey(x, y)] = elemList.ptr(x, y);
        executeEliminate(set);
        m_env.scene.gameActionEvent(actionEvent::hide, -1);
    };
    return {target, end};
}

// Picks evenly among the resting elements of the given map id, or among the base elements when
// none is given. Covered elements are left out unless ignoreCovers is set, though honey does not
// count as a cover. Returns nullptr when no element fits.
GridPtr eliminateData::getRandCanElimObj(std::optional<int> mapId, bool ignoreCovers)
{
    std::vector<GridPtr> cands;
    for (int x = 1; x <= elemList.width(); ++x)
        for (int y = 1; y <= elemList.height(); ++y) {
            GridPtr e = elemList.ptr(x, y);
            if (!e || e->empty() || e->isClear() || e->isClearing() || e->isOnMove())
                continue;
            if (!ignoreCovers) {
                grid* t = topList.get(x, y);
                if (t && !t->empty() && !t->isClear() && !t->judgeIsHoney())
                    continue;
            }
            if (mapId ? e->getMapId() != *mapId : !e->judgeIsBaseElem())
                continue;
            cands.push_back(e);
        }
    if (cands.empty())
        return nullptr;
    // While a preview source is set the draw comes from it, and the board's own random source is
    // not asked.
    BoardRandom& random = m_previewRandom ? *m_previewRandom : m_env.random;
    return cands[size_t(random.uniform(0, int(cands.size()) - 1))];
}

// Whether the cell lets an element leave it, judged from its cover and its floor without a look at
// the element. FallPass keeps the answer for a whole pass while elements move, so a test that read
// the element layer here would go stale there.
bool eliminateData::judgeIsCanDropOutByXY(int x, int y) const
{
    grid* t = topList.get(x, y);
    if (t && !t->empty() && !t->isClear() && !t->judgeIsHoney())
        return false;
    grid* f = surfaceList.get(x, y);
    if (f && f->getGid() != 0) {
        auto m = f->getMapId();
        if (m == elmeGid::burrow || m == elmeGid::riverPath)
            return false;
        // A conveyor belt holds its element unless the tile map has a picture named for this cell;
        // with no tile map it holds.
        if (f->isConveyorBelt() && !(m_tileMap && m_tileMap->hasNamedPicture("coveyImg" + cellKey(x, y))))
            return false;
    }
    return true;
}

// The same test as isGapCell in the fall pass; change both together, or the two will disagree on
// which cells are gaps.
bool eliminateData::isCanAfterSpace(int x, int y) const
{
    grid* b = bgList.get(x, y);
    return b && !b->empty() && b->getGid() != 0 && b->getMapId() == 3;
}

// Unlike in judgeIsCanDropOutByXY, honey counts as a cover here.
bool eliminateData::judgeIsTopHaveDou(int x, int y) const
{
    grid* t = topList.get(x, y);
    return t && !t->empty() && !t->isClear();
}

// Collects each hidden object whose floor cells are all cleared; a missing or empty floor cell
// counts as still covered. The search starts over after each find, since the erase shifts the
// list. Each further round has removed a record, so the loop comes to an end.
void eliminateData::trigger_hideLayer()
{
    bool again = true;
    while (again && !hideList.empty()) {
        again = false;
        for (size_t i = 0; i < hideList.size(); ++i) {
            HideRecord& rec = hideList[i];
            bool uncovered = true;
            for (auto [x, y] : rec.posIn) {
                grid* f = surfaceList.get(x, y);
                if (!f || f->empty() || !f->isClear()) {
                    uncovered = false;
                    break;
                }
            }
            if (!uncovered)
                continue;
            rec._backUpsCfgId = rec.id;
            // The record is moved out first because the erase ends the life of what rec refers to.
            // It is off the list before it is counted, so nothing that the counting sets off can
            // find it a second time.
            HideRecord taken = std::move(rec);
            hideList.erase(hideList.begin() + long(i));
            updatetarget(taken);
            again = true;
            break;
        }
    }
}

// The spawn point and portal queries, answered by their states.
bool eliminateData::judgeIsHaveUpdatePos(int x, int y) const { return spawn.isSpawnPoint(x, y); }

bool eliminateData::judgeIsHavePortal(int x, int y, bool dropOnly) const
{
    const Portal* p = portals.entryAt(x, y);
    return p && (!dropOnly || p->isDrop);
}

bool eliminateData::judgeIsHaveOutPortal(int x, int y, bool anyKind) const
{
    return portals.exitAt(x, y, anyKind) != nullptr;
}

// Looks up by entrance: the portal returned carries the exit in x and y, which is where the fall
// pass puts the element. nullptr means no entrance at this cell.
const Portal* eliminateData::getPorperOutPos(int x, int y) const { return portals.entryAt(x, y); }

// The way back, from an exit to its entrance. The fall pass uses it to go on looking for a feeding
// element above the entrance.
std::optional<std::pair<int, int>> eliminateData::getPortalInPos(int x, int y) const
{
    if (const Portal* p = portals.exitAt(x, y, true))
        return std::make_pair(p->ix, p->iy);
    return std::nullopt;
}

namespace eliminateLogic {

ElemImg getElemImgPathById(int cfgId, const eliminateData* data, const BoardTables& tables)
{
    // Asked first so that the text is not built when debug lines are not written.
    if (platform::logWrites(platform::LogLevel::Debug))
        platform::logDebug("创建图标 " + std::to_string(cfgId));
    // These ids have fixed pictures, which win over the name in their config row.
    switch (cfgId) {
    case 301501:
        return {"tileMap_m2/hide/s_1x1.png", false};
    case 301506:
        return {"tileMap_m2/hide/b_1x1.png", false};
    case 301510:
        return {"tileMap_m2/hide/i_1x1.png", false};
    case 301026:
        return {"tileMap_m2/elem/elem_31.png", true};
    case 301036:
        return {"tileMap_m2/elem/elem_45.png", true};
    case 301021:
        return {"tileMap_m2/elem/dog_trigger.png", true};
    case 303008:
        return {"tileMap_m2/elem/elem_53.png", true};
    default:
        break;
    }
    std::string name;
    // With a level state the name comes from its own config lookup, otherwise straight from the
    // tables, so icons can be had without a level.
    if (data) {
        if (const ElemCfgRow* r = data->getCfgById(cfgId))
            name = r->TilemapName;
    } else {
        name = detail::asText(tables.getInfoById(tablePath::elemCfg, Value(cfgId)).value("TilemapName", Value()));
    }
    // An id without a row shows the red element rather than nothing: the panel keeps its slot.
    if (name.empty())
        name = "elem_0";
    return {"tileMap_m2/elem/" + name + ".png", true};
}

} // namespace eliminateLogic

} // namespace board
