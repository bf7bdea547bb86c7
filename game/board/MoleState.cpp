/*
 * Keeps the countdowns and burrow handles of the mole stage and plays out one move at a time.
 * Set-up and the burrows come first, then trigger either brings one mole up or, once the counts
 * are equal, clears the burrows and passes the saved gids to hopDown. Placement runs in delayed
 * callbacks that look their cells up again, and the game state stays at moving until they finish.
 */
#include "game/board/MoleState.h"

#include <algorithm>
#include <memory>

#include "game/board/detail/MechanicsHelpers.h"
#include "game/board/eliminateData.h"
#include "platform/core/Log.h"

namespace board {

using detail::holdsSomething;

void MoleState::configure(int monster, int holes, int moles, int upCd, int outStep)
{
    monsterId = monster;
    holeNum = holes;
    monsterNum = moles;
    // curMonUpCd is left alone and starts at 0, so the first mole waits only for monsOutSetp.
    monsUpCd = upCd;
    monsOutSetp = outStep;
}

bool MoleState::fitHolesToBurrows()
{
    if (int(burrowList.size()) == holeNum)
        return false;
    holeNum = int(burrowList.size());
    return true;
}

void MoleState::moleCollected()
{
    // Both counts fall together, so the moles still to appear stay the same: 2 of 5 becomes 1 of
    // 4, three to come either way.
    curMonsterNum -= 1;
    monsterNum -= 1;
}

void MoleState::becomeMole(eliminateData& board, grid& cell, int gid)
{
    TileLayer* obj = board.objLayer();
    cell.setGid(gid, obj);
    cell.initType(board.elemLayerFirsId, gid);
    cell.setState(elmeState::nor);
    cell.setCfg(&board);
    cell._isGophers = true;
    cell._backUpsCfgId = 303001;
    cell._btAtkName = "byatk";
    cell.createActionNode("wait", board);
}

void MoleState::sortBurrows(const eliminateData& board)
{
    std::stable_sort(burrowList.begin(), burrowList.end(),
        [&board](CellRef a, CellRef b) { return board.findCell(a)->_sort < board.findCell(b)->_sort; });
}

void MoleState::trigger(eliminateData& board)
{
    if (platform::logWrites(platform::LogLevel::Debug))
        platform::logDebug("moles: out " + std::to_string(monsOutSetp) + " up " + std::to_string(curMonUpCd) + " on board "
            + std::to_string(curMonsterNum) + "/" + std::to_string(monsterNum));
    // Must precede the sort and the loops below, which dereference findCell without a null test.
    board.pruneCells(burrowList);
    if (burrowList.empty())
        return;
    BattleServices& scene = board.env().scene;
    const double seconds = board.frameAnimSeconds();
    if (curMonsterNum < monsterNum) {
        // Reaching 0 falls through in the same call: with 2, the first call returns and the second
        // goes on.
        if (monsOutSetp > 0)
            monsOutSetp -= 1;
        if (monsOutSetp > 0)
            return;
        curMonUpCd -= 1;
        if (curMonUpCd > 0)
            return;
        // Puts the free burrows (_sort 1) ahead of the taken ones (2), so an index below free hits
        // a free one: for 1, 1, 2 the draw is 0 or 1.
        sortBurrows(board);
        int free = 0;
        for (CellRef b : burrowList)
            free += board.findCell(b)->_sort == 1;
        // Every burrow taken: the mole waits for a free one.
        if (free == 0)
            return;
        const CellRef burrow = burrowList[std::size_t(board.env().random.uniform(0, free - 1))];
        scene.changeGameState(gameState::moving);
        scene.playEffById("303003-show");
        board.findCell(burrow)->_sort = 2;
        scene.delay(seconds, [&board, burrow] {
            MoleState& moles = board.moles;
            const grid* b = board.liveCell(burrow, "a mole coming up");
            if (grid* e = b ? board.elemList.get(b->getX(), b->getY()) : nullptr; e && !e->empty())
                becomeMole(board, *e, board.elemLayerFirsId.value_or(0) + moles.monsterId);
            moles.curMonsterNum += 1;
            moles.curMonUpCd = moles.monsUpCd;
            board.env().scene.changeGameState(gameState::nor);
        });
        return;
    }
    // Every mole has appeared: they all hop to random burrows.
    std::vector<int> gids;
    TileLayer* obj = board.objLayer();
    for (CellRef r : burrowList) {
        grid* b = board.findCell(r);
        grid* e = board.elemList.get(b->getX(), b->getY());
        if (holdsSomething(e)) {
            if (gids.empty())
                scene.changeGameState(gameState::moving);
            gids.push_back(e->getGid());
            e->clearEnd(obj);
        }
        // Reuses _sort as the random draw that hopDown sorts by; empty burrows draw too, so a mole
        // can land in them.
        b->_sort = board.env().random.uniform(1, 100);
    }
    if (gids.empty())
        return;
    scene.delay(seconds, [&board, gids, seconds] { board.moles.hopDown(board, gids, seconds); });
}

void MoleState::hopDown(eliminateData& board, const std::vector<int>& gids, double seconds)
{
    BattleServices& scene = board.env().scene;
    board.pruneCells(burrowList);
    sortBurrows(board);
    // Starts at 1 for hopDown's own hold, released after the loop, so no callback can close the
    // bracket early. Two moles raise it to 3, and the third done brings it to 0.
    auto pending = std::make_shared<int>(1);
    auto done = [&board, pending] {
        if (--*pending == 0)
            board.env().scene.changeGameState(gameState::nor);
    };
    bool any = false;
    // The clamp keeps a negative count from turning into a huge size_t. With 2 moles, 5 burrows
    // and 3 gids, two are placed.
    const std::size_t n
        = std::min<std::size_t>({std::size_t(std::max(curMonsterNum, 0)), burrowList.size(), gids.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const CellRef burrow = burrowList[i];
        const int gid = gids[i];
        any = true;
        ++*pending;
        scene.delay(seconds, [&board, burrow, gid, done] {
            const grid* b = board.liveCell(burrow, "a mole hopping");
            if (grid* e = b ? board.elemList.get(b->getX(), b->getY()) : nullptr; e && !e->empty())
                becomeMole(board, *e, gid);
            done();
        });
    }
    if (any)
        scene.playEffById("303003-show");
    // Also when what stood on the burrows was no counted mole: the bracket closes.
    if (any)
        done();
    else
        scene.delay(0.5, done);
}

} // namespace board
