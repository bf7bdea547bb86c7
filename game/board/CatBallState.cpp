/*
 * Plays the cat balls' move: each ball able to act picks a free element, and when its jump ends
 * that element's cell becomes the ball and the old cell is emptied. trigger starts the whole
 * batch, and a counter shared by the callbacks lets the last landing set the game state back to
 * nor.
 */
#include "game/board/CatBallState.h"

#include <algorithm>
#include <memory>

#include "game/board/detail/MechanicsHelpers.h"
#include "game/board/eliminateData.h"
#include "platform/core/Log.h"

namespace board {

namespace {

using detail::holdsSomething;

// Lengths of a ball's two jumps, in seconds.
constexpr double kCatJump1Seconds = 0.4, kCatJump2Seconds = 0.25;

} // namespace

void CatBallState::removeBallAt(const eliminateData& board, int x, int y)
{
    // Matches by the position of the live cell; a handle whose cell is gone is passed over and
    // left for trigger to prune.
    auto it = std::find_if(catBallList.begin(), catBallList.end(), [&](CellRef r) {
        const grid* c = board.findCell(r);
        return c && c->getX() == x && c->getY() == y;
    });
    if (it != catBallList.end())
        catBallList.erase(it);
}

void CatBallState::trigger(eliminateData& board)
{
    board.pruneCells(catBallList);
    if (catBallList.empty())
        return;
    platform::logInfo("猫球怪吃元素");
    BattleServices& scene = board.env().scene;
    auto running = std::make_shared<int>(0);
    TileLayer* obj = board.objLayer();
    // The loop walks a copy, so a landing that rewrites catBallList cannot disturb it.
    const std::vector<CellRef> balls = catBallList;
    for (CellRef ballRef : balls) {
        grid* ball = board.findCell(ballRef);
        if (!holdsSomething(ball) || !ball->judgeIsHaveAction())
            continue;
        // A map id of 21 asks for 2; a missing id falls back to 19 and asks for 0.
        GridPtr target = board.getRandCanElimObj(ball->getMapId().value_or(19) - 19, false);
        if (!target)
            continue;
        ++*running;
        target->setState(elmeState::onAction);
        ball->_actionNode->playing = "jump1";
        scene.delay(kCatJump1Seconds + kCatJump2Seconds,
            [&board, ballRef, targetRef = target->ref(), cfgId = ball->getCfgId(), running, obj] {
                grid* ball = board.liveCell(ballRef, "a cat ball's jump");
                grid* target = board.liveCell(targetRef, "a cat ball's prey");
                if (ball && target) {
                    // Read first, because clearEnd empties the ball's cell.
                    const int gid = ball->getGid();
                    ball->clearEnd(obj);
                    // Emptied, the prey's old handles die with what it was: it is the cat ball now.
                    target->clearEnd(obj);
                    target->setGid(gid, obj);
                    target->initType(board.elemLayerFirsId, gid);
                    target->setCfg(&board);
                    target->setState(elmeState::nor);
                    std::vector<CellRef>& list = board.catBalls.catBallList;
                    // Replacing in place keeps the ball's turn in the order.
                    std::replace(list.begin(), list.end(), ballRef, target->ref());
                    target->createActionNode("wait", board);
                }
                // Counts down even when the ball or its prey is gone, or the state would stay at
                // moving. With three jumps it goes 2, 1, 0, and the third landing closes the
                // batch.
                if (--*running == 0) {
                    board.env().scene.playEffById(std::to_string(cfgId) + "-landing");
                    board.env().scene.changeGameState(gameState::nor);
                }
            });
    }
    // With no jump started no landing would come to end the moving state, so it is not entered.
    if (*running > 0) {
        scene.playEffById("301015-move");
        scene.changeGameState(gameState::moving);
    }
}

} // namespace board
