// The level types' own creatures, one step per move: moles come up out of burrows and later hop
// between them, the tower walker advances one cell per so many collected control elements, and
// the boss attacks every few moves. Each opens one "changeGameState" bracket and closes it once;
// an animation that cannot be shown (no armature) still ends, on a later frame.
#include <algorithm>

#include "game/board/eliminateData.h"
#include "game/board/detail/MechanicsHelpers.h"
#include "game/board/eliminateLogic.h"
#include "platform/core/Log.h"

namespace board {

namespace {

using detail::holdsSomething;
using detail::stepOf;

constexpr double kWalkSeconds = 0.3;

} // namespace

double eliminateData::frameAnimSeconds() const
{
    if (const Value* rec = m_env.tables.getInfoByIndex("app/config/actionCfg.json", Value(1002)))
        if (auto s = rec->find("speed"); s != rec->end())
            if (auto v = readNumber(*s))
                return *v;
    return 0.1;
}

void eliminateData::becomeMole(grid& cell, int gid)
{
    TileLayer* obj = objLayer();
    cell.setGid(gid, obj);
    cell.initType(elemLayerFirsId, gid);
    cell.setState(elmeState::nor);
    cell.setCfg(this);
    cell._isGophers = true;
    cell._backUpsCfgId = 303001;
    cell._btAtkName = "byatk";
    cell.createActionNode("wait", *this);
}

// --- Moles ---

void eliminateData::sortBurrows()
{
    std::stable_sort(moles.burrowList.begin(), moles.burrowList.end(),
        [this](CellRef a, CellRef b) { return findCell(a)->_sort < findCell(b)->_sort; });
}

void eliminateData::trigger_gophers()
{
    platform::logDebug("moles: out " + std::to_string(moles.monsOutSetp) + " up " + std::to_string(moles.curMonUpCd)
        + " on board " + std::to_string(moles.curMonsterNum) + "/" + std::to_string(moles.monsterNum));
    pruneCells(moles.burrowList);
    if (moles.burrowList.empty())
        return;
    const double seconds = frameAnimSeconds();
    if (moles.curMonsterNum < moles.monsterNum) {
        if (moles.monsOutSetp > 0)
            moles.monsOutSetp -= 1;
        if (moles.monsOutSetp > 0)
            return;
        moles.curMonUpCd -= 1;
        if (moles.curMonUpCd > 0)
            return;
        sortBurrows();
        int free = 0;
        for (CellRef b : moles.burrowList)
            free += findCell(b)->_sort == 1;
        // Every burrow taken: the mole waits for a free one.
        if (free == 0)
            return;
        const CellRef burrow = moles.burrowList[std::size_t(m_env.random.uniform(0, free - 1))];
        m_env.scene.changeGameState(gameState::moving);
        m_env.scene.playEffById("303003-show");
        findCell(burrow)->_sort = 2;
        m_env.scene.delay(seconds, [this, burrow] {
            const grid* b = liveCell(burrow, "a mole coming up");
            if (grid* e = b ? elemList.get(b->getX(), b->getY()) : nullptr; e && !e->empty())
                becomeMole(*e, elemLayerFirsId.value_or(0) + moles.monsterId);
            moles.curMonsterNum += 1;
            moles.curMonUpCd = moles.monsUpCd;
            m_env.scene.changeGameState(gameState::nor);
        });
        return;
    }
    // Every mole has appeared: they all hop to random burrows.
    std::vector<int> gids;
    TileLayer* obj = objLayer();
    for (CellRef r : moles.burrowList) {
        grid* b = findCell(r);
        grid* e = elemList.get(b->getX(), b->getY());
        if (holdsSomething(e)) {
            if (gids.empty())
                m_env.scene.changeGameState(gameState::moving);
            gids.push_back(e->getGid());
            e->clearEnd(obj);
        }
        b->_sort = m_env.random.uniform(1, 100);
    }
    if (gids.empty())
        return;
    m_env.scene.delay(seconds, [this, gids, seconds] {
        pruneCells(moles.burrowList);
        sortBurrows();
        auto pending = std::make_shared<int>(1);
        auto done = [this, pending] {
            if (--*pending == 0)
                m_env.scene.changeGameState(gameState::nor);
        };
        bool any = false;
        const std::size_t n = std::min<std::size_t>(
            {std::size_t(std::max(moles.curMonsterNum, 0)), moles.burrowList.size(), gids.size()});
        for (std::size_t i = 0; i < n; ++i) {
            const CellRef burrow = moles.burrowList[i];
            const int gid = gids[i];
            any = true;
            ++*pending;
            m_env.scene.delay(seconds, [this, burrow, gid, done] {
                const grid* b = liveCell(burrow, "a mole hopping");
                if (grid* e = b ? elemList.get(b->getX(), b->getY()) : nullptr; e && !e->empty())
                    becomeMole(*e, gid);
                done();
            });
        }
        if (any)
            m_env.scene.playEffById("303003-show");
        // Also when what stood on the burrows was no counted mole: the bracket closes.
        if (any)
            done();
        else
            m_env.scene.delay(0.5, done);
    });
}

// --- Tower walker ---

std::optional<bool> eliminateData::trigger_def(std::optional<int> steps)
{
    grid* const w = walkerCell();
    if (!w)
        return std::nullopt;
    int n = 0;
    if (steps) {
        n = *steps;
    } else {
        for (std::size_t i = 0; i < walker.control.size() && i < walker.controlNum.size(); ++i) {
            const int need = walker.controlNum[i];
            auto it = walker.collectList.find(walker.control[i]);
            if (need <= 0 || it == walker.collectList.end() || it->second < need)
                continue;
            n += it->second / need;
            it->second %= need;
        }
    }
    platform::logDebug("walker steps " + std::to_string(n) + " at " + cellKey(w->getX(), w->getY()));
    if (n <= 0)
        return std::nullopt;
    const int x = w->getX(), y = w->getY();
    const int last = w->getCurDefDis();
    auto open = [&](int cx, int cy) {
        const grid* f = surfaceList.get(cx, cy);
        if (!f || f->empty() || !f->isDefPath())
            return false;
        const grid* t = topList.get(cx, cy);
        return !(t && !t->empty() && t->getGid() != 0 && !t->judgeIsHoney());
    };
    int d = 0;
    if (last != elmeChange::left && open(x + 1, y))
        d = elmeChange::right;
    else if (last != elmeChange::right && open(x - 1, y))
        d = elmeChange::left;
    else if (last != elmeChange::up && open(x, y + 1))
        d = elmeChange::down;
    else if (last != elmeChange::down && open(x, y - 1))
        d = elmeChange::up;
    const bool onGoal = walker.defObjEndPos && x == walker.defObjEndPos->first && y == walker.defObjEndPos->second;
    if (d == 0) {
        if (steps && !onGoal) {
            platform::logInfo("遇到障礙物");
            endWalk(false);
            return true;
        }
        platform::logInfo("获取胜利 到达终点");
        return false;
    }
    w->setCurDefDis(d);
    auto [dx, dy] = stepOf(d);
    walkStep(x + dx, y + dy, n);
    return true;
}

void eliminateData::walkStep(int nx, int ny, int steps)
{
    grid* mover = walkerCell();
    grid* there = elemList.get(nx, ny);
    if (!there || there->empty())
        platform::logInfo("塔防移动异常");
    m_env.scene.updateScore(mover->getSocre());
    m_env.scene.playEffById(std::to_string(mover->getCfgId()) + "-go");
    const bool goal = walker.defObjEndPos && nx == walker.defObjEndPos->first && ny == walker.defObjEndPos->second;
    auto to = cellPosition(nx, ny);
    if (there && holdsSomething(there)) {
        if (goal) {
            m_env.scene.claerElem(nx, ny);
            there->stopIdleAction(*this);
            // The goal goes whole, its armature with it: the emptied cell is swapped behind the
            // walker and must not carry the goal's picture there.
            there->clearEnd(objLayer());
        } else {
            there->_nodePos = std::make_pair(there->getPositionX(), there->getPositionY());
            there->runAction(*this, kWalkSeconds, {mover->getPositionX(), mover->getPositionY()});
        }
    }
    mover->_nodePos = std::make_pair(mover->getPositionX(), mover->getPositionY());
    mover->runAction(*this, kWalkSeconds, to, [] {});
    // The arrival runs from the scheduler, whatever becomes of the tiles' own animations. Taken
    // after the goal was emptied: the emptied cell is what goes behind the walker.
    const CellRef moverRef = walker.defObj, thereRef = there ? there->ref() : CellRef{};
    m_env.scene.delay(kWalkSeconds, [this, moverRef, thereRef, nx, ny, steps] {
        GridPtr mover = sharedCell(liveCell(moverRef, "the walker's step"));
        if (!mover) {
            endWalk(false);
            return;
        }
        GridPtr there = sharedCell(liveCell(thereRef, "the cell the walker steps on"));
        const int ox = mover->getX(), oy = mover->getY();
        const auto op = std::make_pair(mover->getPositionX(), mover->getPositionY());
        auto np = cellPosition(nx, ny);
        mover->setState(elmeState::nor);
        mover->_nodePos.reset();
        mover->removeActionNode();
        mover->changPosUpdate(nx, ny, np.first, np.second);
        elemList.set(nx, ny, mover);
        // The old tiles of both cells go before either cell's new tile is written, so the
        // element swapped behind the walker keeps its picture.
        m_env.scene.claerElem(ox, oy);
        m_env.scene.claerElem(nx, ny);
        TileLayer* obj = objLayer();
        if (there && !there->empty()) {
            there->setState(elmeState::nor);
            there->_nodePos.reset();
            there->changPosUpdate(ox, oy, op.first, op.second);
            elemList.set(ox, oy, there);
            if (obj)
                obj->setGid(ox - 1, oy - 1, there->getGid());
        } else {
            GridPtr hole = cerateSpace(ox, oy, op.first, op.second, tileLayerName::object);
            hole->_layerName = "elem";
            elemList.set(ox, oy, hole);
            if (obj)
                obj->removeTile(ox - 1, oy - 1);
        }
        if (obj)
            obj->setGid(nx - 1, ny - 1, mover->getGid());
        mover->createActionNode("wait", *this);
        const int left = steps - 1;
        const bool onGoal
            = walker.defObjEndPos && nx == walker.defObjEndPos->first && ny == walker.defObjEndPos->second;
        if (left > 0 && !onGoal) {
            if (trigger_def(left) != true)
                endWalk(false);
            return;
        }
        endWalk(onGoal);
    });
}

void eliminateData::endWalk(bool onGoal)
{
    if (walker._waitDefAction) {
        walker._waitDefAction = false;
        lastThreeSteps();
    }
    m_env.scene.changeGameState(gameState::nor);
    if (grid* w = walkerCell(); onGoal && w) {
        m_env.scene.playEffById(std::to_string(w->getCfgId()) + "-end");
        if (w->_actionNode)
            w->_actionNode->playing = "happy";
        // The walker's arrival is the tower stage's win: only now does the board stop taking moves.
        if (judgeIsWin())
            m_env.scene.triggerComplete();
    }
}

// --- Boss ---

std::optional<bool> eliminateData::trigger_boss()
{
    platform::logDebug(
        "boss: first " + std::to_string(boss.bossFirstCd) + " next " + std::to_string(boss.curBossInterCd));
    grid* const b = bossCell();
    if (boss.atkData.empty() || !b || b->getBossHp() <= 0)
        return std::nullopt;
    if (boss.bossFirstCd > 0)
        boss.bossFirstCd -= 1;
    if (boss.bossFirstCd > 0)
        return false;
    boss.curBossInterCd -= 1;
    if (boss.curBossInterCd > 0)
        return false;
    boss.curBossInterCd = boss.bossInterCd;
    m_env.scene.changeGameState(gameState::moving);
    auto attack = [this] { bossAttack(); };
    // Without an armature the attack animation cannot play; the attack still runs, next frame.
    if (b->judgeIsHaveAction())
        m_env.scene.bossAtkAction(attack);
    else
        m_env.scene.delay(0, attack);
    return true;
}

void eliminateData::bossAttack()
{
    if (boss.atkData.empty()) {
        m_env.scene.changeGameState(gameState::nor);
        return;
    }
    const std::vector<AtkEntry> group = boss.atkData.front();
    std::vector<std::pair<int, GridPtr>> candidates;
    for (int x = 1; x <= elemList.width(); ++x)
        for (int y = 1; y <= elemList.height(); ++y) {
            const grid* t = topList.get(x, y);
            GridPtr e = elemList.ptr(x, y);
            if (!t || t->empty() || t->getGid() != 0)
                continue;
            if (!e || e->empty() || !holdsSomething(e.get()) || !e->judgeIsBaseElem() || e->isCat())
                continue;
            candidates.emplace_back(m_env.random.uniform(1, 100), e);
        }
    std::stable_sort(
        candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t next = 0;
    TileLayer* obj = objLayer();
    TileLayer* top = m_tileMap ? m_tileMap->getLayer(tileLayerName::top) : nullptr;
    for (const AtkEntry& a : group)
        for (int k = 0; k < a.num && next < candidates.size(); ++k) {
            GridPtr e = candidates[next++].second;
            if (a.type == "elem") {
                const int gid = elemLayerFirsId.value_or(0) + a.id;
                e->stopIdleAction(*this);
                // The obstacle takes an emptied cell: no count, badge or mark of the colour survives.
                e->clearEnd(obj);
                e->setGid(gid, obj);
                e->initType(elemLayerFirsId, gid);
                e->setCfg(this);
                if (e->isCat()) {
                    e->createActionNode("wait", *this);
                    catBalls.catBallList.push_back(e->ref());
                }
            } else if (a.type == "top") {
                grid* t = topList.get(e->getX(), e->getY());
                const int gid = topLayerFirstId.value_or(0) + a.id;
                t->setGid(gid, top);
                t->initType(topLayerFirstId, gid);
                t->setCfg(this);
            }
        }
    if (boss.atkData.size() > 1)
        boss.atkData.erase(boss.atkData.begin());
    if (boss._waitBossAction) {
        boss._waitBossAction = false;
        lastThreeSteps();
    }
    m_env.scene.changeGameState(gameState::nor);
}

void eliminateData::trigger_hitBoss(int hits)
{
    grid* const b = bossCell();
    if (!b)
        return;
    platform::logDebug("trigger_hitBoss " + std::to_string(hits));
    b->addHitNum(hits);
    b->hitBoss();
    if (b->getBossHp() <= 0 && !b->_isDie) {
        b->_isDie = true;
        m_env.scene.playEffById("bossdragondie");
        const CellRef boss = bossObj;
        // The death is waited for: the turn settles (and judges the win) only after the boss
        // has been counted toward its target.
        m_env.scene.changeGameState(gameState::moving);
        m_env.scene.gameActionEvent(actionEvent::hide, 1);
        m_env.scene.bossDeathAction([this, boss] {
            if (grid* dead = liveCell(boss, "the boss's death")) {
                updatetarget(*dead);
                dead->hideHpImg();
                dead->removeActionNode();
            }
            m_env.scene.gameActionEvent(actionEvent::hide, -1);
            m_env.scene.changeGameState(gameState::nor);
        });
    } else if (hits > 0) {
        m_env.scene.beHitAction_boss();
    }
}

} // namespace board
