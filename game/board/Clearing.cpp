// Resolving a move: the player's swap with the combinations of two specials, the cascade entry,
// applying a clear set to the model, and setting a special off.
#include "game/board/BoardConstants.h"
#include "game/board/eliminateLogic.h"
#include "platform/core/Log.h"

namespace board {

using namespace eliminateLogic;

namespace {

// When both sets hold a key, the entry of `from` replaces the one in `into`, so a cell reached by
// two blasts stays a single entry.
void merge(ClearSet& into, const ClearSet& from)
{
    for (auto& [k, c] : from)
        into[k] = c;
}

// The order of the arguments counts: a is the special taken from the swap's first position.
// paperPlane with threeAThree gives 450, but threeAThree with paperPlane already stops at the
// second test with 250. A pair of alikeColor is not priced here, as changeElemEvent gives it 1000
// itself.
int comboBonus(int a, int b)
{
    using namespace elmeChangeGid;
    if (a == threeAThree && b == threeAThree)
        return 800;
    if ((a == paperPlane || a == threeAThree) && b == paperPlane)
        return 250;
    if ((a == paperPlane || a == threeAThree) && b == alikeColor)
        return 250;
    if (a == paperPlane && b == threeAThree)
        return 450;
    if (a == alikeColor && b == threeAThree)
        return 600;
    return 0;
}

} // namespace

// Gathers what both cells' blasts and matches take into one set and applies it with a single
// executeEliminate call. True means a clear was applied; false covers a missing cell, doIt off and
// a swap that takes nothing.
bool eliminateData::changeElemEvent(const SwapPos& pos, bool doIt)
{
    GridPtr a = elemList.ptr(pos.pos1X, pos.pos1Y);
    GridPtr b = elemList.ptr(pos.pos2X, pos.pos2Y);
    if (!a || !b)
        return false;
    changePos(a, b, elemList, doIt);
    if (!doIt)
        return false;
    a->isOnMOve_ = false;
    b->isOnMOve_ = false;
    int bonus = 0;
    ClearSet set;
    bool wholeBoard = false;
    if (a->isCanClick() && b->isCanClick()) {
        if (a->getSpecialType() == elmeChangeGid::alikeColor && b->getSpecialType() == elmeChangeGid::alikeColor) {
            bonus = 1000;
            wholeBoard = true;
            set = triggerSpecEff(pos.pos2X, pos.pos2Y, false, spElimType::all);
            // Both bombs are marked and entered by hand, so they are in the set whatever the
            // whole-board blast returned.
            a->setState(elmeState::clearing);
            b->setState(elmeState::clearing);
            set[ClearKey(a->getX(), a->getY())] = a;
            set[ClearKey(b->getX(), b->getY())] = b;
            m_env.scene.playEffById("302005-hide");
        } else {
            bonus = comboBonus(a->getSpecialType(), b->getSpecialType());
        }
    }
    m_env.scene.updateScore(bonus);
    if (!wholeBoard) {
        for (auto [self, partner] : {std::make_pair(a, b), std::make_pair(b, a)}) {
            ClearSet own;
            if (self->isCanClick()) {
                // The bomb takes over the kind and gid of the plain element it was swapped with.
                // This has to come before triggerSpecEff, which works out the blast from the cell
                // as it then stands.
                if (self->getSpecialType() == elmeChangeGid::alikeColor && partner->judgeIsBaseElem()) {
                    self->setType(partner->getType());
                    self->setGid(partner->getGid());
                }
                own = triggerSpecEff(self->getX(), self->getY(), false);
            }
            merge(own, judgeObjIsEliminate(self, elemList, true, this));
            // triggerSpecEff was asked not to execute, so it has added no continuation itself. It
            // is added here for each of the two cells that takes something, so one swap can add
            // two.
            if (!own.empty())
                addContinuation();
            merge(set, own);
        }
        const bool rowSwap = pos.pos1Y == pos.pos2Y;
        // The specials caught by the swap are set off from a copy of the list, because the loop
        // grows `set`. Cells added by these blasts are therefore not set off in turn here.
        std::vector<GridPtr> before;
        for (auto& [k, c] : set)
            before.push_back(c);
        for (const GridPtr& c : before) {
            // Specials on the swap's own line are left out. After a swap of (3,4) with (4,4), one
            // caught at (7,4) is not set off, while one at (4,6) is.
            const bool onLine = rowSwap ? c->getY() == pos.pos1Y : c->getX() == pos.pos1X;
            if (c->isCanClick() && !c->getChangeObj() && !onLine)
                merge(set, triggerSpecEff(c->getX(), c->getY(), false));
        }
    }
    // Nothing was taken: the moving flags dropped above are raised again before the caller gets
    // its false.
    if (set.empty()) {
        a->isOnMOve_ = true;
        b->isOnMOve_ = true;
        return false;
    }
    a->updateNumNodeName();
    b->updateNumNodeName();
    executeEliminate(set);
    return true;
}

// Tries the swap without clearing anything: the second changePos undoes the first, so it must run
// before every return past the null check. With flag off the answer is false.
bool eliminateData::isChangeElem(const SwapPos& pos, bool flag)
{
    GridPtr a = elemList.ptr(pos.pos1X, pos.pos1Y);
    GridPtr b = elemList.ptr(pos.pos2X, pos.pos2Y);
    if (!a || !b)
        return false;
    changePos(a, b, elemList, flag);
    bool answer = false;
    if (flag) {
        answer = a->isCanClick() || b->isCanClick() || !judgeObjIsEliminate(a, elemList, false, this).empty()
            || !judgeObjIsEliminate(b, elemList, false, this).empty();
    }
    changePos(a, b, elemList, false);
    return answer;
}

// An absent state does not equal onAction, so the check then goes ahead. The empty optional means
// the board was busy and nothing was looked at.
std::optional<bool> eliminateData::checkEliminate(bool askSpace, bool askDead, std::optional<int> state)
{
    if (state == gameState::onAction)
        return std::nullopt;
    ClearSet set = eliminate(elemList, *this);
    return executeEliminate(set, askSpace, askDead);
}

// True means the board changed, by a clear or by a new map. The space and dead-map questions are
// looked at only when the set is empty.
bool eliminateData::executeEliminate(const ClearSet& set, bool askSpace, bool askDead)
{
    if (!set.empty()) {
        m_env.scene.gameActionEvent(actionEvent::eliminate, 0);
        // Two passes: the neighbour rule runs first, while the set's own cells still have their
        // gids to compare, and only then are those gids zeroed.
        for (auto& [key, e] : set) {
            if (!e || e->empty()) {
                platform::logInfo("逻辑异常 " + key.text());
                continue;
            }
            if (e->isClearing() || e->getChangeObj() || e->getGid() == 0) {
                ClearSet hit = checkCanCollide(e, elemList, *this);
                for (auto& [k, n] : hit)
                    if (!set.count(k))
                        n->setGid(0);
            }
        }
        for (auto& [key, e] : set)
            if (e && !e->empty() && !e->getChangeObj())
                e->setGid(0);
        m_env.scene.checkAllElemGid();
        return true;
    }
    // When both questions are asked, only the dead-map one is answered here.
    if (askSpace && !askDead)
        m_env.scene.checkSpace();
    if (askDead) {
        if (judgeIsDeathMap(elemList, *this)) {
            platform::logInfo("死地图");
            m_env.scene.updateAllMap();
            return true;
        }
        globals.CUR_UPDATE_MAP = 0;
        platform::logInfo("非死地图");
    }
    return false;
}

// effType, when given, overrides the cell's own special type. With execute off the caller must
// merge and apply the set itself; a missing, empty or already cleared cell gives an empty set.
ClearSet eliminateData::triggerSpecEff(int x, int y, bool execute, std::optional<int> effType)
{
    ClearSet set;
    GridPtr e = elemList.ptr(x, y);
    if (!e || e->empty() || e->isClear())
        return set;
    if (effType) {
        switch (*effType) {
        case spElimType::all:
            set = allObjElimin(*this);
            break;
        case spElimType::sixAndSix:
            set = clearSixAndSix(e, *this);
            break;
        case spElimType::double_v:
        case spElimType::double_h: {
            const bool rows = *effType == spElimType::double_v;
            set = rows ? clearOnceVertical(e, *this) : clearOnceHorizontal(e, *this);
            // Finds a cell from which to clear the neighbouring line. For double_v at (4,5) it
            // scans row 6 from x = 1 and takes the first cell that is not empty; if there is none,
            // row 4 is tried, and failing that only the first line is cleared.
            auto through = [&](int line) -> GridPtr {
                if (rows) {
                    for (int cx = 1; cx <= elemList.width(); ++cx)
                        if (grid* c = elemList.get(cx, line); c && !c->empty())
                            return elemList.ptr(cx, line);
                } else {
                    for (int cy = 1; cy <= elemList.height(); ++cy)
                        if (grid* c = elemList.get(line, cy); c && !c->empty())
                            return elemList.ptr(line, cy);
                }
                return nullptr;
            };
            GridPtr next = rows ? through(y + 1) : through(x + 1);
            if (!next)
                next = rows ? through(y - 1) : through(x - 1);
            if (next)
                merge(set, rows ? clearOnceVertical(next, *this) : clearOnceHorizontal(next, *this));
            break;
        }
        default:
            break;
        }
    } else {
        switch (e->getSpecialType()) {
        case elmeChangeGid::paperPlane:
            set = tenAndDire(e, *this);
            break;
        case elmeChangeGid::threeAThree:
            set = clearThreeAThree(e, *this);
            break;
        case elmeChangeGid::fiveAFive:
            set = clearNAndN(e, *this, 5, 5);
            break;
        case elmeChangeGid::sevenASeven:
            set = clearNAndN(e, *this, 7, 7);
            break;
        case elmeChangeGid::alikeColor:
            set = clearAlikeColor(e, *this);
            break;
        case elmeChangeGid::fourAFour:
            set = clearNAndN(e, *this, 4, 4);
            break;
        case elmeChangeGid::bigTen:
            set = clearBigTen(e, *this);
            break;
        default:
            break;
        }
    }
    if (execute) {
        if (!set.empty())
            addContinuation();
        executeEliminate(set);
    }
    return set;
}

// Runs the real blast code on the live cells and then undoes its marks, so a blast that comes to
// change another field needs that field in Mark too.
ClearSet eliminateData::previewSpecEff(int x, int y)
{
    // Everything a blast may change: the marks on every layer's cells, the pending boss hits, a
    // colour bomb's colour (kind and gid). Put back whole after the blast is worked out.
    struct Mark {
        grid* cell;
        int state, type, gid;
        bool hitBoss;
    };
    std::vector<Mark> marks;
    for (const CellGrid* layer : {&elemList, &topList, &surfaceList, &bgList, &surfCollList, &topObjList})
        for (int cx = 1; cx <= layer->width(); ++cx)
            for (int cy = 1; cy <= layer->height(); ++cy)
                if (grid* c = layer->get(cx, cy))
                    marks.push_back({c, c->_state, c->_type, c->_gid, c->_isHitBoss});
    grid* const bossNow = bossCell();
    const int bossHits = bossNow ? bossNow->_curHitNum : 0;
    // The seed depends on the cell alone, so repeated previews of one cell draw the same numbers:
    // (3,4) gives 0x5eed + 393 + 4.
    SeededRandom own(0x5eedu + std::uint64_t(x) * 131 + std::uint64_t(y));
    m_previewRandom = &own;
    ClearSet set = triggerSpecEff(x, y, false);
    // `own` is a local, so the pointer must be dropped before the function returns.
    m_previewRandom = nullptr;
    for (const Mark& m : marks) {
        m.cell->_state = m.state;
        m.cell->_type = m.type;
        m.cell->setGid(m.gid);
        m.cell->_isHitBoss = m.hitBoss;
    }
    if (bossNow)
        bossNow->_curHitNum = bossHits;
    return set;
}

void eliminateData::recordHitBossNum()
{
    platform::logDebug("recordHitBossNum");
    if (grid* b = bossCell())
        b->addHitNum(1);
}

bool eliminateData::judgeIsBoss(int x, int y) const
{
    grid* e = elemList.get(x, y);
    return e && e->isBoss();
}

// Absent means cells are falling and the turn goes on; false means the map was dead and is being
// replaced; true means play is back in the normal state. The fall must be asked first, since a
// board with gaps is not yet the one to judge.
std::optional<bool> eliminateData::trigger_hideActionEnd()
{
    std::optional<bool> fell = m_env.scene.checkSpace();
    if (fell && *fell)
        return std::nullopt;
    if (judgeIsDeathMap(elemList, *this)) {
        platform::logInfo("死地图");
        m_env.scene.updateAllMap();
        return false;
    }
    globals.CUR_UPDATE_MAP = 0;
    platform::logInfo("非死地图");
    m_env.scene.changeGameState(gameState::nor);
    return true;
}

} // namespace board
