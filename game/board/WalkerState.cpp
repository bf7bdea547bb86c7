/*
 * Turns collected control elements into steps and moves the walker along path cells, one cell at a
 * time. trigger works out the number of steps and the direction, walkStep animates one step, and
 * its delayed arrival writes the swap into the board, then calls trigger again with the steps
 * left. A walk finishes in endWalk, which starts the stage objects that waited for it, frees the
 * game state and announces a win on the goal. Between steps the walker is known only by its handle
 * and looked up again, because the board may change during the delay.
 */
#include "game/board/WalkerState.h"

#include <memory>

#include "game/board/detail/MechanicsHelpers.h"
#include "game/board/eliminateData.h"
#include "platform/core/Log.h"

namespace board {

namespace {

using detail::holdsSomething;
using detail::stepOf;

// Shared by the tile animations and the arrival's delay, so the board is rewritten as the movement
// ends; a walk of 4 steps takes about 1.2 seconds.
constexpr double kWalkSeconds = 0.3;

} // namespace

// The two lists run in parallel: the same index gives an element and its count per step, so they
// must grow together.
void WalkerState::addControl(int cfgId, int num)
{
    control.push_back(cfgId);
    controlNum.push_back(num);
}

// The list is built from the control elements known at the first call; one added later does not
// appear in it.
std::map<int, TargetEntry>& WalkerState::getDefTriggerList()
{
    if (!defTriggerList) {
        defTriggerList.emplace();
        for (size_t i = 0; i < control.size(); ++i)
            (*defTriggerList)[control[i]] = TargetEntry{i < controlNum.size() ? controlNum[i] : 0, nullptr};
    }
    return *defTriggerList;
}

TargetEntry* WalkerState::findDefTrigger(int cfgId)
{
    if (!defTriggerList)
        return nullptr;
    auto it = defTriggerList->find(cfgId);
    return it == defTriggerList->end() ? nullptr : &it->second;
}

// Copying the state copies shared pointers, so both copies would write to the same pictures until
// this gives the copy duplicates with equal content.
void WalkerState::detachPanel()
{
    if (defTriggerList)
        for (auto& [cfgId, entry] : *defTriggerList)
            if (entry.node)
                entry.node = std::make_shared<TargetNode>(*entry.node);
}

std::optional<bool> WalkerState::trigger(eliminateData& board, std::optional<int> steps)
{
    grid* const w = board.walkerCell();
    if (!w)
        return std::nullopt;
    int n = 0;
    if (steps) {
        n = *steps;
    } else {
        // Full counts become steps and the remainder stays for a later move: with 7 collected and
        // 3 needed, 2 steps are added and 1 is kept. A need of zero or less is skipped, which also
        // keeps the division valid.
        for (std::size_t i = 0; i < control.size() && i < controlNum.size(); ++i) {
            const int need = controlNum[i];
            auto it = collectList.find(control[i]);
            if (need <= 0 || it == collectList.end() || it->second < need)
                continue;
            n += it->second / need;
            it->second %= need;
        }
    }
    if (platform::logWrites(platform::LogLevel::Debug))
        platform::logDebug("walker steps " + std::to_string(n) + " at " + cellKey(w->getX(), w->getY()));
    if (n <= 0)
        return std::nullopt;
    const int x = w->getX(), y = w->getY();
    const int last = w->getCurDefDis();
    // A cell can be entered when its floor is a path and its cover is absent, bare or honey; any
    // other cover blocks the way.
    auto open = [&](int cx, int cy) {
        const grid* f = board.surfaceList.get(cx, cy);
        if (!f || f->empty() || !f->isDefPath())
            return false;
        const grid* t = board.topList.get(cx, cy);
        return !(t && !t->empty() && t->getGid() != 0 && !t->judgeIsHoney());
    };
    const int d = detail::nextPathDir(x, y, last, open);
    const bool onGoal = isGoal(x, y);
    // A walk blocked midway is closed here and reported as true, so the arrival that asked for the
    // next step does not end it a second time. A fresh walk with no way on returns false and
    // leaves endWalk uncalled.
    if (d == 0) {
        if (steps && !onGoal) {
            platform::logInfo("遇到障礙物");
            endWalk(board, false);
            return true;
        }
        platform::logInfo("获取胜利 到达终点");
        return false;
    }
    // Remembered so the next search does not turn back: after a step right, left is not tried.
    w->setCurDefDis(d);
    auto [dx, dy] = stepOf(d);
    walkStep(board, x + dx, y + dy, n);
    return true;
}

// Expects a live walker, which trigger has just checked. Apart from emptying a goal, the board's
// cells keep their places until the delayed arrival.
void WalkerState::walkStep(eliminateData& board, int nx, int ny, int steps)
{
    BattleServices& scene = board.env().scene;
    grid* mover = board.walkerCell();
    grid* there = board.elemList.get(nx, ny);
    if (!there || there->empty())
        platform::logInfo("塔防移动异常");
    scene.updateScore(mover->getSocre());
    scene.playEffById(std::to_string(mover->getCfgId()) + "-go");
    const bool goal = board.walker.isGoal(nx, ny);
    auto to = board.cellPosition(nx, ny);
    if (there && holdsSomething(there)) {
        if (goal) {
            scene.claerElem(nx, ny);
            there->stopIdleAction(board);
            // The goal goes whole, its armature with it: the emptied cell is swapped behind the
            // walker and must not carry the goal's picture there.
            there->clearEnd(board.objLayer());
        } else {
            there->_nodePos = std::make_pair(there->getPositionX(), there->getPositionY());
            there->runAction(board, kWalkSeconds, {mover->getPositionX(), mover->getPositionY()});
        }
    }
    mover->_nodePos = std::make_pair(mover->getPositionX(), mover->getPositionY());
    mover->runAction(board, kWalkSeconds, to, [] {});
    // The arrival runs from the scheduler, whatever becomes of the tiles' own animations. Taken
    // after the goal was emptied: the emptied cell is what goes behind the walker.
    const CellRef moverRef = board.walker.defObj, thereRef = there ? there->ref() : CellRef{};
    scene.delay(kWalkSeconds, [&board, moverRef, thereRef, nx, ny, steps] {
        WalkerState& walker = board.walker;
        GridPtr mover = sharedCell(board.liveCell(moverRef, "the walker's step"));
        if (!mover) {
            walker.endWalk(board, false);
            return;
        }
        GridPtr there = sharedCell(board.liveCell(thereRef, "the cell the walker steps on"));
        // The old place is read before the walker is moved, because the other element or an empty
        // cell must be put there.
        const int ox = mover->getX(), oy = mover->getY();
        const auto op = std::make_pair(mover->getPositionX(), mover->getPositionY());
        auto np = board.cellPosition(nx, ny);
        mover->setState(elmeState::nor);
        mover->_nodePos.reset();
        mover->removeActionNode();
        mover->changPosUpdate(nx, ny, np.first, np.second);
        board.elemList.set(nx, ny, mover);
        // The old tiles of both cells go before either cell's new tile is written, so the
        // element swapped behind the walker keeps its picture.
        BattleServices& scene = board.env().scene;
        scene.claerElem(ox, oy);
        scene.claerElem(nx, ny);
        // Tile layer positions count from 0 and board cells from 1, so cell (4, 2) is tile (3, 1).
        TileLayer* obj = board.objLayer();
        if (there && !there->empty()) {
            there->setState(elmeState::nor);
            there->_nodePos.reset();
            there->changPosUpdate(ox, oy, op.first, op.second);
            board.elemList.set(ox, oy, there);
            if (obj)
                obj->setGid(ox - 1, oy - 1, there->getGid());
        } else {
            // With nothing to swap, a new empty cell fills the slot the walker left, so the slot
            // does not keep pointing at the walker.
            GridPtr hole = board.cerateSpace(ox, oy, op.first, op.second, tileLayerName::object);
            hole->_layerName = "elem";
            board.elemList.set(ox, oy, hole);
            if (obj)
                obj->removeTile(ox - 1, oy - 1);
        }
        if (obj)
            obj->setGid(nx - 1, ny - 1, mover->getGid());
        mover->createActionNode("wait", board);
        // Starting with 3 steps, the arrivals see 2, 1 and 0 left. Reaching the goal ends the walk
        // early and drops the rest.
        const int left = steps - 1;
        const bool onGoal = walker.isGoal(nx, ny);
        if (left > 0 && !onGoal) {
            if (walker.trigger(board, left) != true)
                walker.endWalk(board, false);
            return;
        }
        walker.endWalk(board, onGoal);
    });
}

void WalkerState::endWalk(eliminateData& board, bool onGoal)
{
    BattleServices& scene = board.env().scene;
    // The flag is cleared before the waiting objects run, so one wait sets them off once. The
    // walker is looked up after they have acted.
    if (_waitDefAction) {
        _waitDefAction = false;
        board.lastThreeSteps();
    }
    scene.changeGameState(gameState::nor);
    if (grid* w = board.walkerCell(); onGoal && w) {
        scene.playEffById(std::to_string(w->getCfgId()) + "-end");
        if (w->_actionNode)
            w->_actionNode->playing = "happy";
        // The walker's arrival is the tower stage's win: only now does the board stop taking moves.
        if (board.judgeIsWin())
            scene.triggerComplete();
    }
}

} // namespace board
