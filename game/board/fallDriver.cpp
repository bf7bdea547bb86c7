/*
 * Moves falling tiles frame by frame until the board is at rest, then settles it. An element
 * already belongs to its destination cell in elemList while its tile is still on the way, so the
 * code tracks two places: that home cell and the cell the tile is over (_onX, _onY). An update
 * gives moving tiles one-cell steps, picks one tile per contested end position, holds those whose
 * way is shut and moves the rest. Steps last across frames in _endPosList, while m_wait is rebuilt
 * each frame. A quiet board is scanned for matches, which ends the turn if none is found; a frame
 * where tiles wait and none moves is reset as a jam.
 */
#include "game/board/fallDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/board/eliminateLogic.h"
#include "platform/core/Log.h"

namespace board {

namespace {

// Null, empty and cleared cells all count as holding nothing, so the result of a cell lookup can
// be passed in unchecked.
bool holdsElem(const grid* c) { return c && !c->empty() && !c->isClear(); }

bool isDiagonal(const grid& E) { return E.getMoveDis() == elmeChange::left || E.getMoveDis() == elmeChange::right; }

} // namespace

fallDriver::fallDriver(eliminateData& data, FallDriverHooks hooks) : m_data(data), m_hooks(std::move(hooks)) {}

// Pixel y grows upward while rows grow downward, hence the subtraction from H. With 70-pixel cells
// and H = 9, px 70 and px 105 both give column 2; py 70 gives row 8 and py 105 gives row 7.
std::pair<int, int> fallDriver::cellUnder(double px, double py) const
{
    const double w = m_data.elemWidth(), h = m_data.elemHeight();
    const int H = m_data.elemList.height();
    // A tile exactly on a cell gives that cell; one part-way gives the cell it is entering.
    return {int(std::ceil(px / w)) + 1 - (std::fmod(px, w) == 0 ? 0 : 1), H - int(std::ceil(py / h))};
}

// The gid is read at the element's home cell, not at the cell its tile is over. Without an object
// layer, having a node is enough.
bool fallDriver::liveNode(const grid& E) const
{
    if (!E.getNode())
        return false;
    TileLayer* obj = m_data.objLayer();
    return !obj || obj->getGid(E.getX() - 1, E.getY() - 1) != 0;
}

// Entries are filed by end position, so the old position is needed to find the one to remove. An
// element with no earlier end is left alone.
void fallDriver::leaveBackEnd(grid& E)
{
    if (E._backEndX && E._backEndY)
        _endPosList.remove({*E._backEndX, *E._backEndY}, E.ref());
}

// Tells whether a tile may step into the cell. A cleared or removed cell is open, and so is one
// whose own element is still on its way; a resting element shuts it.
bool fallDriver::canReceive(int x, int y, bool strict) const
{
    if (!m_data.judgeIsCanDropOutByXY(x, y))
        return false;
    const grid* r = m_data.elemList.get(x, y);
    if (!r || r->empty())
        return false;
    if (r->isClear() || r->getState() == elmeState::reMoved)
        return true;
    if (r->getState() != elmeState::moving)
        return false;
    // The strict form also refuses a cell that the element homed just above it is passing through,
    // so a diagonal step does not push into a column in use.
    if (strict) {
        const grid* above = m_data.elemList.get(x, y - 1);
        if (above && !above->empty() && above->getState() == elmeState::moving && above->_onX == x && above->_onY == y)
            return false;
    }
    if (!r->_needAfterPortal.empty() || r->_isPortal)
        return true;
    // A moving element whose tile already stands at its home position fills the cell, even though
    // its state has not changed yet.
    auto [nx, ny] = r->nodePosition();
    return nx != r->getPositionX() || ny != r->getPositionY();
}

// Chooses the next one-cell step and records it as E's end position, direction and portal flag.
// Leaving the end unset is how it tells stepOrLand that the tile must wait.
void fallDriver::findDropPos(grid& E, int x, int y)
{
    auto stepTo = [&](int tx, int ty, int dir, bool portal) {
        auto [px, py] = m_data.cellPosition(tx, ty);
        E.setEndPos(px, py);
        E.setMoveDis(dir);
        E._isPortal = portal;
    };
    // On a portal entrance the exit is the sole way on: if it is shut the tile waits here and does
    // not fall past. The pending portal is dropped from the list only once the jump is granted.
    if (m_data.judgeIsHavePortal(x, y, true)) {
        const Portal* p = m_data.getPorperOutPos(x, y);
        if (p && canReceive(p->x, p->y, false)) {
            if (!E._needAfterPortal.empty())
                E._needAfterPortal.erase(E._needAfterPortal.begin());
            stepTo(p->x, p->y, elmeChange::down, true);
        }
        return;
    }
    // A tile with only as many rows left as columns to cross takes the diagonal toward its cell
    // now, or waits: once below that row it could never climb back to its cell.
    const int cols = E.getX() - x, rows = E.getY() - y;
    // Example: a tile over (3, 6) with home (5, 8) has cols 2 and rows 2, so it must step to (4,
    // 7) now. A straight step to (3, 7) would leave one row for two columns.
    if (E._needAfterPortal.empty() && cols != 0 && rows <= std::abs(cols)) {
        const int tx = cols < 0 ? x - 1 : x + 1;
        if (canReceive(tx, y + 1, false))
            stepTo(tx, y + 1, cols < 0 ? elmeChange::left : elmeChange::right, false);
        return;
    }
    // One row more than columns: a straight step leaves only the diagonal into (x + s, y + 2).
    // When another element ends there, its tile may get there first and shut the way for good,
    // so take the diagonal now, while it is open.
    if (E._needAfterPortal.empty() && cols != 0 && rows == std::abs(cols) + 1) {
        // Example: a tile over (3, 5) with home (5, 8) has cols 2 and rows 3. After a straight
        // step to (3, 6) its one way on is (4, 7), so that cell's element is checked and (4, 6) is
        // taken instead if open.
        const int s = cols < 0 ? -1 : 1;
        const grid* last = m_data.elemList.get(x + s, y + 2);
        if (holdsElem(last) && last != &E && canReceive(x + s, y + 1, true)) {
            stepTo(x + s, y + 1, cols < 0 ? elmeChange::left : elmeChange::right, false);
            return;
        }
    }
    if (canReceive(x, y + 1, false)) {
        stepTo(x, y + 1, elmeChange::down, false);
        return;
    }
    // The side to try first leans toward the next pending portal, or else toward the home column;
    // a tie goes left.
    bool leftFirst;
    if (!E._needAfterPortal.empty()) {
        leftFirst = E._needAfterPortal.front().first <= x;
    } else {
        leftFirst = E.nodePosition().first >= E.getPositionX();
    }
    const int first = leftFirst ? x - 1 : x + 1, second = leftFirst ? x + 1 : x - 1;
    const int firstDir = leftFirst ? elmeChange::left : elmeChange::right;
    const int secondDir = leftFirst ? elmeChange::right : elmeChange::left;
    // Both sides are tried strictly before the rule is relaxed, and then just for the preferred
    // side. If all three tries fail, no end is set and the tile waits.
    if (canReceive(first, y + 1, true))
        stepTo(first, y + 1, firstDir, false);
    else if (canReceive(second, y + 1, true))
        stepTo(second, y + 1, secondDir, false);
    else if (canReceive(first, y + 1, false))
        stepTo(first, y + 1, firstDir, false);
}

// Handles one moving element per frame: lands it if its tile is home, leaves a step in progress
// alone, or starts the next step. Pending portals must be used up before it can land, even if the
// tile is already at the home position.
void fallDriver::stepOrLand(grid& E)
{
    auto [nx, ny] = E.nodePosition();
    if (E._needAfterPortal.empty() && !E._isPortal
        && eliminateLogic::isToEnd(nx, ny, E.getPositionX(), E.getPositionY())) {
        E.dropEndAction(
            m_data, [this] { isEndUpdateGid = true; }, &_endPosList);
        return;
    }
    if (E._endPosX)
        return;
    // The finished step is taken off the list before a new one is chosen, so the element is not
    // listed under two end positions.
    leaveBackEnd(E);
    auto [cx, cy] = cellUnder(nx, ny);
    E._onX = cx;
    E._onY = cy;
    findDropPos(E, cx, cy);
    // The waiting cell goes into m_wait, which later holds back the tiles that want to step into
    // it.
    if (!E._endPosX) {
        E.setEndPos();
        m_wait.insert({cx, cy});
        return;
    }
    _endPosList.add({*E._endPosX, *E._endPosY}, E.ref());
    E.bingNode();
    E.dropAction();
    // This start position is what pickMovers compares with to see whether the step has visibly
    // begun.
    E.setCurNodePos(nx, ny);
    E.stopIdleAction(m_data);
    E._isOnActivityPoint = true;
}

// Reduces the listed steps to one mover per end position. The losers put their cells into m_wait;
// most keep their step and compete again next frame, but a straight faller beaten by another
// straight faller loses its step.
void fallDriver::pickMovers()
{
    m_movers.clear();
    m_portalFrame = false;
    // A cell emptied or taken off the board since its step began has no step left to show.
    _endPosList.resolve([this](CellRef r) { return m_data.findCell(r); }, m_listed);
    auto waitAt = [&](const grid* c) {
        if (c->_onX && c->_onY)
            m_wait.insert({*c->_onX, *c->_onY});
    };
    // Pixel y shrinks as a tile falls, so a smaller y than at the start means the step is under
    // way. Such a tile is favoured, since stopping it would leave it between two cells.
    auto started
        = [](const grid* c) { return c->getCurNodePosY() && c->nodePosition().second < *c->getCurNodePosY(); };
    // True for a tile directly above its home cell and dropping straight into it. It gives way to
    // a diagonal or portal rival that wants the same end.
    auto lastStep = [](const grid* c) {
        return c->getMoveDis() == elmeChange::down && !c->_isPortal && c->_onX == c->getX() && c->_onY == c->getY() - 1;
    };
    const std::vector<EndPosList::Entry>& entries = _endPosList.entries();
    for (std::size_t next = 0; next < entries.size();) {
        // The elements of one end position: [first, next).
        const std::size_t first = next;
        // Relies on the entries being grouped by position; m_listed runs parallel to them, so the
        // same index serves both.
        while (next < entries.size() && entries[next].pos == entries[first].pos)
            ++next;
        if (next - first == 1) {
            grid* E = m_listed[first];
            if (E->_endPosX && liveNode(*E)) {
                m_movers.push_back(E);
                if (E->_isPortal)
                    m_portalFrame = true;
            }
            continue;
        }
        grid* leader = nullptr;
        bool straight = false;
        std::optional<int> prevRow;
        for (std::size_t i = first; i < next; ++i) {
            grid* c = m_listed[i];
            if (!c->_endPosX || !liveNode(*c))
                continue;
            // Diagonal and portal candidates. A started leader stays, and a started diagonal takes
            // over; otherwise a straight leader yields only on its last step. Between two of this
            // kind, one whose home row is higher up than the previous candidate's waits, so the
            // tile bound deeper goes first.
            if (c->_isPortal || isDiagonal(*c)) {
                const bool portal = c->_isPortal;
                if (portal)
                    m_portalFrame = true;
                if (leader && started(leader))
                    waitAt(c);
                else if (!portal && started(c)) {
                    if (leader)
                        waitAt(leader);
                    leader = c;
                    straight = false;
                } else if (straight && leader && lastStep(leader)) {
                    waitAt(leader);
                    leader = c;
                    straight = false;
                } else if (straight)
                    waitAt(c);
                else if (prevRow && c->getY() < *prevRow)
                    waitAt(c);
                else {
                    if (leader)
                        waitAt(leader);
                    leader = c;
                }
                prevRow = c->getY();
            } else {
                // Of two straight fallers the lower tile leads, being nearer the shared end. The
                // other is cancelled as well as made to wait, so it can choose a new step.
                if (straight && leader) {
                    const bool candLower = c->nodePosition().second < leader->nodePosition().second;
                    grid* loser = candLower ? leader : c;
                    if (candLower)
                        leader = c;
                    waitAt(loser);
                    m_cancelled.push_back(loser);
                } else if (leader && started(leader))
                    waitAt(c);
                else if (started(c)) {
                    if (leader)
                        waitAt(leader);
                    leader = c;
                    straight = false;
                } else if (lastStep(c) && leader)
                    waitAt(c);
                else {
                    if (leader)
                        waitAt(leader);
                    leader = c;
                    straight = true;
                }
            }
        }
        if (leader)
            m_movers.push_back(leader);
    }
    // Done after the walk because leaveBackEnd removes entries from the very list being walked
    // above.
    for (grid* c : m_cancelled) {
        leaveBackEnd(*c);
        c->setEndPos();
        c->_nodeBound = false;
        c->setMoveDis(0);
    }
    m_cancelled.clear();
}

// Works out the cell the step leads to from the current cell and direction, and checks it against
// the waiting cells. From (4, 5) a left step leads to (3, 6), while a portal step leads to the
// portal's exit.
bool fallDriver::blockedByWaiting(const grid& E, const WaitCells& waitSet) const
{
    if (!E._onX || !E._onY)
        return false;
    const int x = *E._onX, y = *E._onY;
    std::pair<int, int> to;
    if (E._isPortal) {
        const Portal* p = m_data.getPorperOutPos(x, y);
        if (!p)
            return false;
        to = {p->x, p->y};
    } else if (E.getMoveDis() == elmeChange::left)
        to = {x - 1, y + 1};
    else if (E.getMoveDis() == elmeChange::right)
        to = {x + 1, y + 1};
    else
        to = {x, y + 1};
    return waitSet.count(to) != 0;
}

// Holds a diagonal step into E's home column when a higher tile on the same side is bound for a
// cell below E's home. If E went first it would come to rest in that tile's way. Example: E over
// (4, 5) heading for (3, 6) waits for a tile over (4, 3) whose home is (3, 8), unless E has
// already started.
bool fallDriver::diagonalCrossing(const grid& E) const
{
    if (!E._onX || !E._onY || E._isPortal || !isDiagonal(E))
        return false;
    const int ox = *E._onX, oy = *E._onY;
    const bool left = E.getMoveDis() == elmeChange::left;
    const int col = left ? ox - 1 : ox + 1;
    if (E.getX() != col)
        return false;
    const int targetRow = oy + 1;
    for (int row = m_data.elemList.height(); row >= 1; --row) {
        if (row == E.getY())
            continue;
        const grid* r = m_data.elemList.get(col, row);
        if (!r || r->empty())
            continue;
        if (r->getState() == elmeState::moving) {
            const bool fromSide = r->_onX && (left ? *r->_onX < ox : *r->_onX > ox);
            if (r->getY() > targetRow && r->getY() > E.getY() && r->_onY && *r->_onY < oy && fromSide)
                return !E.isAlrStartMove();
        } else if (holdsElem(r) && row <= oy) {
            return false;
        }
    }
    return false;
}

void fallDriver::moveMovers()
{
    // Lower tiles come first, so a held tile is already in m_wait when the one above it is
    // checked. Portal steps go last.
    auto before = [](const grid* a, const grid* b) {
        if (a->_isPortal != b->_isPortal)
            return !a->_isPortal;
        return a->_onY.value_or(0) > b->_onY.value_or(0);
    };
    // A frame has few movers: a stable insertion sort, with no buffer to allocate.
    for (std::size_t i = 1; i < m_movers.size(); ++i)
        for (std::size_t j = i; j > 0 && before(m_movers[j], m_movers[j - 1]); --j)
            std::swap(m_movers[j], m_movers[j - 1]);
    m_data.globals.isHavePortAction = false;
    auto held = [&](const grid& E) { return (!m_wait.empty() && blockedByWaiting(E, m_wait)) || diagonalCrossing(E); };
    std::vector<char>& go = m_go;
    go.assign(m_movers.size(), 1);
    if (m_portalFrame) {
        // A portal can link any two rows, so one bottom-up pass is not enough. Held cells are
        // added until a pass adds none; each repeat needs a new cell, so the loop ends.
        for (bool added = true; added;) {
            added = false;
            for (const grid* E : m_movers) {
                if (!E->_onX || !E->_onY || m_wait.count({*E->_onX, *E->_onY}))
                    continue;
                if (blockedByWaiting(*E, m_wait) || diagonalCrossing(*E)) {
                    m_wait.insert({*E->_onX, *E->_onY});
                    added = true;
                }
            }
        }
        for (std::size_t i = 0; i < m_movers.size(); ++i)
            go[i] = !held(*m_movers[i]);
    } else {
        // While tiles still move, a landing must not trigger the settle. The flag therefore stays
        // set only when a landing leaves no movers.
        if (!m_movers.empty())
            isEndUpdateGid = false;
        for (std::size_t i = 0; i < m_movers.size(); ++i) {
            go[i] = !held(*m_movers[i]);
            if (!go[i] && m_movers[i]->_onX && m_movers[i]->_onY)
                m_wait.insert({*m_movers[i]->_onX, *m_movers[i]->_onY});
        }
    }
    m_anyMoved = false;
    TileLayer* obj = m_data.objLayer();
    const bool fast = _triggerComplete || _isOver;
    for (std::size_t i = 0; i < m_movers.size(); ++i) {
        if (!go[i])
            continue;
        grid& E = *m_movers[i];
        m_anyMoved = true;
        if (obj && !E.judgeIsHaveAction() && !obj->isTileVisible(E.getX() - 1, E.getY() - 1))
            obj->setTileVisible(E.getX() - 1, E.getY() - 1, true);
        if (E._isPortal) {
            E.move_portal(m_data);
            m_data.globals.isHavePortAction = true;
        } else {
            E.move(m_data, fast);
        }
    }
}

// Runs once the board is quiet: brings the tile layer into line with the elements, puts landed
// ones at rest, then looks for matches made by the fall.
void fallDriver::settle()
{
    idleTime = 0;
    CellGrid& list = m_data.elemList;
    TileLayer* obj = m_data.objLayer();
    for (int x = 1; x <= list.width(); ++x)
        for (int y = 1; y <= list.height(); ++y) {
            grid* c = list.get(x, y);
            if (!c)
                continue;
            c->_speed = 0;
            if (c->empty())
                continue;
            // Without an object layer the comparison is with the element's own gid, so only the
            // moved state triggers the sync.
            const int tileGid = obj ? obj->getGid(x - 1, y - 1) : c->getGid();
            if (c->getState() == elmeState::moved || tileGid != c->getGid()) {
                if (obj) {
                    obj->setGid(x - 1, y - 1, c->getGid());
                    // An element with its own action node keeps its layer tile hidden, or it would
                    // be drawn twice.
                    obj->setTileVisible(x - 1, y - 1, !c->judgeIsHaveAction());
                }
                c->_nodePos.reset();
                c->setState(elmeState::nor);
                if (c->_onIdleChangAction) {
                    c->createActionNode("wait", m_data);
                    c->_onIdleChangAction = false;
                }
            }
            if (holdsElem(c)) {
                if (m_hooks.updateElemNumView)
                    m_hooks.updateElemNumView(*c);
                c->_isNotPPort.clear();
            }
        }
    isEndUpdateGid = false;
    // If a match is found the state is left as it is and the cascade goes on. An empty or false
    // result ends the turn.
    auto found = m_data.checkEliminate(true, true);
    if (!found || !*found) {
        _state = gameState::nor;
        if (m_hooks.updateGameState)
            m_hooks.updateGameState(_state);
        if (m_hooks.moveEndEvent)
            m_hooks.moveEndEvent();
        // _isInit is set just after this, so the hook runs at the first turn end only.
        if (!_isInit && m_hooks.showTriggerImg_statr)
            m_hooks.showTriggerImg_statr();
        _isInit = true;
    }
}

// One frame: queued releases, steps, choice of movers, movement, then either jam recovery, a busy
// exit, a settle or idle counting. The end timer runs first, so it counts even while the state is
// stop.
void fallDriver::update(double dt)
{
    if (_endAutoTime) {
        *_endAutoTime += dt;
        if (*_endAutoTime >= 30) {
            // Cleared before the hook runs, so the skip fires once per timer.
            _endAutoTime.reset();
            if (m_hooks.skipBattleEndAction)
                m_hooks.skipBattleEndAction(true);
        }
    }
    if (_state == gameState::stop)
        return;

    // The queue is swapped out first, so a release queued during these calls waits for a later
    // frame instead of changing the list being walked.
    if (_state != gameState::onAction && !m_releases.empty()) {
        std::vector<std::pair<double, int>> kept;
        kept.swap(m_releases);
        for (auto [speed, column] : kept)
            eliminateLogic::elemAi(m_data, speed, column);
    }
    const bool recoveredBefore = m_recoveredLastFrame;
    m_recoveredLastFrame = false;
    m_wait.clear();
    CellGrid& list = m_data.elemList;
    const int H = list.height();
    // Rows are walked bottom up, so a lower tile has landed or chosen its step before the one
    // above looks at its cell. Slots run column by column: with H = 9, cell (3, 2) is slot 2 * 9 +
    // 1 = 19.
    for (int x = 1; x <= list.width(); ++x)
        for (int y = H; y >= 1; --y) {
            // Every frame walks the whole board, so its cells are read slot by slot, the state
            // first: most cells are at rest and no special, two reads in all. A special already
            // wobbling (or pulsing) is passed over, as its idle action would.
            grid* E = list.slot(size_t(x - 1) * size_t(H) + size_t(y - 1));
            if (!E)
                continue;
            const int state = E->getState();
            if (state == elmeState::moving) {
                if (!E->empty() && !E->isClear())
                    stepOrLand(*E);
            } else if (state == elmeState::nor && E->isCanClick() && !E->_isOnPlayIdelAction
                && !E->_onPlayMainSynAction && !E->empty() && !E->isClear() && !E->isOnMove() && !E->_isOnPortalAction
                && !E->_onConveyorBeltAc) {
                E->idleAction(m_data);
            }
        }
    pickMovers();
    moveMovers();

    // Tiles that wait on each other with none able to move would stay that way, so the board is
    // reset. repeatedRecoveries counts resets that directly follow another, a sign that the first
    // did not help.
    if (!m_wait.empty() && !m_anyMoved) {
        platform::logInfo("移动异常");
        ++recoveries;
        if (recoveredBefore)
            ++repeatedRecoveries;
        m_recoveredLastFrame = true;
        if (m_hooks.gameErrorDis)
            m_hooks.gameErrorDis();
        else
            gameErrorDis();
        return;
    }
    m_busy = !m_movers.empty() || !m_wait.empty();
    if (m_busy) {
        idleTime = 0;
        _state = gameState::moving;
        if (m_hooks.updateGameState)
            m_hooks.updateGameState(_state);
        if (m_hooks.stopIdleAc)
            m_hooks.stopIdleAc();
    } else if (!_endPosList.empty()) {
        // Steps are still listed although no tile can be moved for them, so the board is not yet
        // quiet and must not settle.
        m_busy = true;
    }
    if (m_busy)
        return;
    // The first settle needs no landing; later ones need a landing flag and the moving state. A
    // true from checkSpace ends the frame, while an empty result or a set needCheckSpace skips the
    // settle and goes on to the idle check.
    if ((!_isInit || (isEndUpdateGid && _state == gameState::moving)) && hideActionNum <= 0
        && _state != gameState::onAction) {
        auto fell = m_hooks.checkSpace ? m_hooks.checkSpace() : std::optional<bool>(false);
        if (fell && !*fell && !m_data.needCheckSpace) {
            settle();
            return;
        }
        if (fell && *fell)
            return;
    }
    if (_state == gameState::nor) {
        // Past 5 the hook is called on each further idle frame, as idleTime is zeroed here only by
        // movement or a settle.
        idleTime += dt;
        if (idleTime > 5 && m_hooks.idleRemindAction)
            m_hooks.idleRemindAction(m_data.getIdleInfo());
    }
}

// Breaks a jam by dropping all steps and putting each element straight into its home cell. This
// works because elemList already holds the final layout; only the tiles lag behind.
void fallDriver::gameErrorDis()
{
    platform::logInfo("游戏逻辑卡死 error");
    _state = gameState::onAction;
    _endPosList.clear();
    CellGrid& list = m_data.elemList;
    TileLayer* obj = m_data.objLayer();
    for (int x = 1; x <= list.width(); ++x)
        for (int y = 1; y <= list.height(); ++y) {
            grid* c = list.get(x, y);
            if (!c || c->empty())
                continue;
            c->errorRecAction();
            const int s = c->getState();
            if (s == elmeState::moving || s == elmeState::reMoved || s == elmeState::moved || s == elmeState::onAction)
                c->setState(elmeState::nor);
            c->_nodePos.reset();
            // The per-cell ends must go along with _endPosList, or stepOrLand would take a
            // leftover end for a step in progress and return early.
            c->setEndPos();
            c->_nodeBound = false;
            c->setMoveDis(0);
            c->_curNodePosX.reset();
            c->_curNodePosY.reset();
            c->isNew = false;
            c->isNewY = 0;
            c->_isPortal = false;
            c->_isOnPortalAction = false;
            c->_needAfterPortal.clear();
            c->_onX.reset();
            c->_onY.reset();
            c->_speed = 0;
            if (obj) {
                obj->setGid(x - 1, y - 1, c->getGid());
                obj->setTileVisible(x - 1, y - 1, !c->judgeIsHaveAction());
            }
        }
    m_data.globals.newElemList.clear();
    m_data.globals.newELemSpeedList.clear();
    // The next quiet frame settles: a fresh fall pass, the cascade scan and the turn end.
    _state = gameState::moving;
    // Together with the moving state, this meets the settle condition in update without any tile
    // having to land.
    isEndUpdateGid = true;
}

} // namespace board
