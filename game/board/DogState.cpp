/*
 * Runs the dogs that were hit, one cell at a time. The trigger picks every runner's first cell,
 * opens the state bracket and starts the steps; each step moves the dog in the model at once,
 * animates it, and after the delay updates the tile layer and looks for the next cell. All runs of
 * a batch share one counter, and the run that brings it to zero sets the state back to normal.
 */
#include "game/board/DogState.h"

#include <algorithm>
#include <memory>
#include <tuple>

#include "game/board/detail/MechanicsHelpers.h"
#include "game/board/eliminateData.h"
#include "platform/core/Log.h"

namespace board {

namespace {

using detail::freeCover;
using detail::stepOf;

// Length of one step of a dog's run, in seconds.
constexpr double kDogStepSeconds = 0.3;

} // namespace

// Compares resolved cells, so a handle whose cell is gone matches nothing.
void DogState::removeDog(const eliminateData& board, const grid& dog)
{
    auto it = std::find_if(dogList.begin(), dogList.end(), [&](CellRef d) { return board.findCell(d) == &dog; });
    if (it != dogList.end())
        dogList.erase(it);
}

// `dir` is written only when a cell is found. A cell already walked, off the dog path or holding
// another object with a gid is refused.
std::optional<std::pair<int, int>> DogState::dogNext(const eliminateData& board, const grid& dog, int lastDir, int& dir)
{
    const int x = dog.getX(), y = dog.getY();
    if (freeCover(board.topList.get(x, y)))
        return std::nullopt; // its cover is gone: it stays
    const int d = detail::nextPathDir(x, y, lastDir, [&](int nx, int ny) {
        if (dog.alrWalkPath.count(cellKey(nx, ny)))
            return false;
        const grid* t = board.topList.get(nx, ny);
        if (!t || t->empty() || !t->isDogPath())
            return false;
        const grid* other = board.topObjList.get(nx, ny);
        return !(other && !other->empty() && other->getGid() != 0);
    });
    if (d == 0)
        return std::nullopt;
    dir = d;
    const auto [dx, dy] = stepOf(d);
    return std::make_pair(x + dx, y + dy);
}

void DogState::dogStep(
    eliminateData& board, CellRef dogRef, std::pair<int, int> to, int dir, std::shared_ptr<int> running)
{
    BattleServices& scene = board.env().scene;
    GridPtr dog = sharedCell(board.liveCell(dogRef, "a running dog"));
    if (!dog) {
        // A dog that died between steps must still be counted off, or the bracket would never
        // close.
        if (--*running == 0)
            scene.changeGameState(gameState::nor);
        return;
    }
    auto [nx, ny] = to;
    dog->alrWalkPath.insert(cellKey(nx, ny));
    // The old place is read before changPosUpdate overwrites it; the displaced cell and the
    // animation both need it.
    const int ox = dog->getX(), oy = dog->getY();
    const auto op = std::make_pair(dog->getPositionX(), dog->getPositionY());
    auto np = board.cellPosition(nx, ny);
    GridPtr other = board.topObjList.ptr(nx, ny);
    dog->changPosUpdate(nx, ny, np.first, np.second);
    board.topObjList.set(nx, ny, dog);
    if (other) {
        other->changPosUpdate(ox, oy, op.first, op.second);
        board.topObjList.set(ox, oy, other);
    }
    scene.playEffById(std::to_string(dog->getCfgId()) + "-go");
    dog->_nodePos = op;
    dog->runAction(board, kDogStepSeconds, np, [] {});
    // The delayed call holds the handle and looks the dog up again, since the cell may be gone by
    // then.
    scene.delay(kDogStepSeconds, [&board, dogRef, ox, oy, dir, running] {
        BattleServices& scene = board.env().scene;
        grid* dog = board.liveCell(dogRef, "a running dog");
        if (!dog) {
            if (--*running == 0)
                scene.changeGameState(gameState::nor);
            return;
        }
        BoardTiles* map = board.getTileMap();
        TileLayer* layer = map ? map->getLayer(tileLayerName::topObj) : nullptr;
        dog->_nodePos.reset();
        if (layer) {
            // Tiles count from 0 and cells from 1, so cell (4,3) is tile (3,2).
            layer->removeTile(ox - 1, oy - 1);
            layer->setGid(dog->getX() - 1, dog->getY() - 1, dog->getGid());
            layer->setTileVisible(dog->getX() - 1, dog->getY() - 1, !dog->judgeIsHaveAction());
        }
        int nextDir = 0;
        if (auto next = dogNext(board, *dog, dir, nextDir)) {
            // The same dog runs on, so the counter stays as it is.
            dogStep(board, dogRef, *next, nextDir, running);
            return;
        }
        dog->setState(elmeState::nor);
        dog->alrWalkPath.clear();
        if (--*running == 0)
            scene.changeGameState(gameState::nor);
    });
}

void DogState::trigger(eliminateData& board)
{
    board.pruneCells(dogList);
    if (dogList.empty())
        return;
    platform::logInfo("触发顽皮狗移动");
    auto running = std::make_shared<int>(0);
    // Starts are collected first so that the counter is complete before any step can lower it, and
    // every first cell is chosen before a dog has moved.
    std::vector<std::tuple<CellRef, std::pair<int, int>, int>> starts;
    for (CellRef ref : dogList) {
        // Used without a null test, which relies on pruneCells having just run.
        grid* dog = board.findCell(ref);
        if (!dog->isHit)
            continue;
        dog->alrWalkPath = {cellKey(dog->getX(), dog->getY())};
        int dir = 0;
        if (auto first = dogNext(board, *dog, 0, dir)) {
            dog->setState(elmeState::moving);
            ++*running;
            starts.emplace_back(ref, *first, dir);
        } else {
            dog->alrWalkPath.clear();
        }
    }
    // The hit is spent even for a dog that found no way to go.
    for (CellRef ref : dogList)
        board.findCell(ref)->isHit = false;
    if (*running == 0)
        return;
    board.env().scene.changeGameState(gameState::moving);
    for (auto& [dog, to, dir] : starts)
        dogStep(board, dog, to, dir, running);
}

} // namespace board
