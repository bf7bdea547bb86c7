/*
 * Counts the board's moves and, on a spill move, animates the tanks and lays stains on randomly
 * chosen free cells. trigger drives it: it drops dead tank handles, asks countDown whether this
 * move spills, picks the cells and passes them to layStains, after the tanks' start time if the
 * bracket was opened. Delayed callbacks hold cell handles and look them up again, since a cell may
 * be gone when they fire.
 */
#include "game/board/OilTankState.h"

#include <algorithm>

#include "game/board/detail/MechanicsHelpers.h"
#include "game/board/eliminateData.h"
#include "platform/core/Log.h"

namespace board {

namespace {

using detail::freeCover;
using detail::holdsSomething;

// Lengths of the tank's and a stain's armature starts, in seconds.
constexpr double kTankStartSeconds = 0.5, kStainStartSeconds = 0.3;

} // namespace

void OilTankState::setSpill(
    std::optional<int> startStep, std::optional<int> updateCd, std::optional<int> outMin, std::optional<int> outMax)
{
    oilStartStep = startStep;
    oilUpdateCd = updateCd;
    oilOutMinNum = outMin;
    oilOutMaxNum = outMax;
    // Zero rather than the interval, so the first spill comes on the very move that ends the start
    // count.
    curOilCd = 0;
}

// The move that ends the start count also counts for the interval. With start 3 and interval 2,
// moves 1 and 2 only lower the start; move 3 takes the countdown from 0 to -1, spills and resets
// it to 2, so the next spills come on moves 5 and 7.
bool OilTankState::countDown()
{
    if (platform::logWrites(platform::LogLevel::Debug))
        platform::logDebug("oil: start " + std::to_string(*oilStartStep) + " cd " + std::to_string(*curOilCd));
    if (*oilStartStep > 0)
        *oilStartStep -= 1;
    if (*oilStartStep > 0)
        return false;
    *curOilCd -= 1;
    if (*curOilCd > 0)
        return false;
    curOilCd = oilUpdateCd.value_or(1);
    return true;
}

void OilTankState::trigger(eliminateData& board)
{
    board.pruneCells(oilTank);
    // countDown comes last because it changes the counters: while no tank stands, the count
    // pauses.
    if (oilTank.empty() || !oilStartStep || !curOilCd || !countDown())
        return;
    const CellGrid& elems = board.elemList;
    std::vector<std::pair<int, int>> cands;
    for (int x = 1; x <= elems.width(); ++x)
        for (int y = 1; y <= elems.height(); ++y) {
            const grid* e = elems.get(x, y);
            if (board.judgeIsBoss(x, y) || !freeCover(board.topList.get(x, y)))
                continue;
            if (!holdsSomething(e) || !e->canClear())
                continue;
            cands.emplace_back(x, y);
        }
    BoardRandom& random = board.env().random;
    BattleServices& scene = board.env().scene;
    const int n = int(cands.size());
    for (int i = 0; i < n; ++i)
        std::swap(cands[size_t(i)], cands[size_t(random.uniform(0, n - 1))]);
    // One draw serves all the tanks: a draw of 2 with 3 tanks asks for 6 stains, and 4 candidates
    // would cut that to 4.
    const int stains = random.uniform(oilOutMinNum.value_or(0), oilOutMaxNum.value_or(0)) * int(oilTank.size());
    if (platform::logWrites(platform::LogLevel::Debug))
        platform::logDebug("oil stains " + std::to_string(stains));
    // The minimum keeps resize from adding (0, 0) cells, and the clamp keeps a negative count from
    // becoming a huge size.
    cands.resize(std::min<std::size_t>(cands.size(), std::size_t(std::max(stains, 0))));

    bool bracketed = false;
    for (std::size_t i = 0; i < oilTank.size(); ++i) {
        const CellRef ref = oilTank[i];
        grid* tank = board.findCell(ref);
        if (!tank->createActionNode("start", board))
            continue;
        if (i == 0) {
            bracketed = true;
            scene.changeGameState(gameState::moving);
            scene.playEffById(std::to_string(tank->getCfgId()) + "-hide");
        }
        scene.delay(kTankStartSeconds, [&board, ref] {
            grid* tank = board.liveCell(ref, "an oil tank's spill");
            if (!tank)
                return;
            tank->removeActionNode();
            if (TileLayer* obj = board.objLayer())
                obj->setTileVisible(tank->getX() - 1, tank->getY() - 1, true);
        });
    }
    if (!bracketed) {
        layStains(board, cands, false);
        return;
    }
    scene.delay(kTankStartSeconds, [&board, cands] { layStains(board, cands, true); });
}

void OilTankState::layStains(eliminateData& board, const std::vector<std::pair<int, int>>& cells, bool bracketed)
{
    BoardTiles* map = board.getTileMap();
    TileLayer* top = map ? map->getLayer(tileLayerName::top) : nullptr;
    BattleServices& scene = board.env().scene;
    // Starts at 1 for the loop itself, so no landing can close the bracket while stains are still
    // being laid. The last done() gives that share back, and closes the bracket when nothing was
    // animated.
    auto pending = std::make_shared<int>(1);
    auto done = [&scene, pending, bracketed] {
        if (--*pending == 0 && bracketed)
            scene.changeGameState(gameState::nor);
    };
    bool first = true;
    for (auto [x, y] : cells) {
        GridPtr stain = board.layTopCell(x, y, 0, top);
        if (first)
            scene.playEffById(std::to_string(stain->getCfgId()) + "-hide");
        first = false;
        if (stain->createActionNode("start", board, tileLayerName::top)) {
            ++*pending;
            scene.delay(kStainStartSeconds, [&board, ref = stain->ref(), done] {
                if (grid* stain = board.liveCell(ref, "an oil stain's landing")) {
                    stain->removeActionNode();
                    BoardTiles* map = board.getTileMap();
                    if (TileLayer* t = map ? map->getLayer(tileLayerName::top) : nullptr)
                        t->setTileVisible(stain->getX() - 1, stain->getY() - 1, true);
                }
                done();
            });
        }
    }
    done();
}

} // namespace board
