/*
 * Runs the boss's part of a level: counts moves down to an attack, turns random elements into
 * obstacles or covers, and takes hits until the boss dies. trigger sets the game state to moving
 * and hands attack to the scene, and attack sets the state back to nor on every path. hit does the
 * same around the death animation. The callbacks hold the board by reference, so it must outlive
 * them.
 */
#include "game/board/BossState.h"

#include <algorithm>

#include "game/board/detail/MechanicsHelpers.h"
#include "game/board/eliminateData.h"
#include "platform/core/Log.h"

namespace board {

using detail::holdsSomething;

void BossState::configure(int hp, std::vector<std::vector<AtkEntry>> atk, int interCd, int firstCd)
{
    bossHp = hp;
    atkData = std::move(atk);
    bossInterCd = interCd;
    bossFirstCd = firstCd;
}

std::optional<bool> BossState::trigger(eliminateData& board)
{
    if (platform::logWrites(platform::LogLevel::Debug))
        platform::logDebug("boss: first " + std::to_string(bossFirstCd) + " next " + std::to_string(curBossInterCd));
    grid* const b = board.bossCell();
    if (atkData.empty() || !b || b->getBossHp() <= 0)
        return std::nullopt;
    // Both countdowns can end on the same move. With curBossInterCd still 0, a first wait of 3 and
    // an interval of 2, moves 1 and 2 return false, move 3 brings bossFirstCd to 0 and attacks at
    // once, and the next attacks fall on moves 5 and 7.
    if (bossFirstCd > 0)
        bossFirstCd -= 1;
    if (bossFirstCd > 0)
        return false;
    curBossInterCd -= 1;
    if (curBossInterCd > 0)
        return false;
    curBossInterCd = bossInterCd;
    BattleServices& scene = board.env().scene;
    // Set before the attack is handed over, because the attack's last act is to set the state back
    // to nor.
    scene.changeGameState(gameState::moving);
    auto attack = [&board] { board.boss.attack(board); };
    // Without an armature the attack animation cannot play; the attack still runs, next frame.
    if (b->judgeIsHaveAction())
        scene.bossAtkAction(attack);
    else
        scene.delay(0, attack);
    return true;
}

void BossState::attack(eliminateData& board)
{
    BattleServices& scene = board.env().scene;
    if (atkData.empty()) {
        scene.changeGameState(gameState::nor);
        return;
    }
    const CellGrid& elems = board.elemList;
    const std::vector<AtkEntry> group = atkData.front();
    std::vector<std::pair<int, GridPtr>> candidates;
    for (int x = 1; x <= elems.width(); ++x)
        for (int y = 1; y <= elems.height(); ++y) {
            const grid* t = board.topList.get(x, y);
            GridPtr e = elems.ptr(x, y);
            // Only a position whose top cell exists and has GID 0 qualifies, so an existing cover
            // is not replaced. This also lets the "top" branch below use its cell without a null
            // check.
            if (!t || t->empty() || t->getGid() != 0)
                continue;
            if (!e || e->empty() || !holdsSomething(e.get()) || !e->judgeIsBaseElem() || e->isCat())
                continue;
            candidates.emplace_back(board.env().random.uniform(1, 100), e);
        }
    // The shuffle: each candidate drew a number from 1 to 100 and is sorted by it. The sort is
    // stable, so equal draws keep the column-by-column order and the same draws give the same
    // result.
    std::stable_sort(
        candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t next = 0;
    TileLayer* obj = board.objLayer();
    BoardTiles* map = board.getTileMap();
    TileLayer* top = map ? map->getLayer(tileLayerName::top) : nullptr;
    // The position in the candidates carries over between entries, so no element is used twice.
    // With entries of 3 and 2 and only 4 candidates, the first takes three and the second gets
    // one.
    for (const AtkEntry& a : group)
        for (int k = 0; k < a.num && next < candidates.size(); ++k) {
            GridPtr e = candidates[next++].second;
            if (a.type == "elem") {
                const int gid = board.elemLayerFirsId.value_or(0) + a.id;
                e->stopIdleAction(board);
                // The obstacle takes an emptied cell: no count, badge or mark of the colour survives.
                e->clearEnd(obj);
                e->setGid(gid, obj);
                e->initType(board.elemLayerFirsId, gid);
                e->setCfg(&board);
                if (e->isCat()) {
                    e->createActionNode("wait", board);
                    // The handle is taken after clearEnd, since emptying a cell ends its earlier
                    // handles. Without this entry the new ball would get no turn, as the balls'
                    // move walks that list.
                    board.catBalls.addBall(e->ref());
                }
            } else if (a.type == "top") {
                grid* t = board.topList.get(e->getX(), e->getY());
                const int gid = board.topLayerFirstId.value_or(0) + a.id;
                t->setGid(gid, top);
                t->initType(board.topLayerFirstId, gid);
                t->setCfg(&board);
            }
        }
    if (atkData.size() > 1)
        atkData.erase(atkData.begin());
    if (_waitBossAction) {
        // Cleared before the call, so lastThreeSteps runs with isWaiting false and a wait it sets
        // again is kept.
        _waitBossAction = false;
        board.lastThreeSteps();
    }
    scene.changeGameState(gameState::nor);
}

void BossState::hit(eliminateData& board, int hits)
{
    grid* const b = board.bossCell();
    if (!b)
        return;
    if (platform::logWrites(platform::LogLevel::Debug))
        platform::logDebug("trigger_hitBoss " + std::to_string(hits));
    b->addHitNum(hits);
    b->hitBoss();
    BattleServices& scene = board.env().scene;
    if (b->getBossHp() <= 0 && !b->_isDie) {
        // Marked at once, so further hits during the animation cannot start a second death.
        b->_isDie = true;
        scene.playEffById("bossdragondie");
        const CellRef boss = board.bossObj;
        // The death is waited for: the turn settles (and judges the win) only after the boss
        // has been counted toward its target.
        scene.changeGameState(gameState::moving);
        scene.gameActionEvent(actionEvent::hide, 1);
        scene.bossDeathAction([&board, boss] {
            // If the cell is gone by now the count is skipped, but the two calls below still run;
            // otherwise the hide count would stay raised and the state would stay at moving.
            if (grid* dead = board.liveCell(boss, "the boss's death")) {
                board.updatetarget(*dead);
                dead->hideHpImg();
                dead->removeActionNode();
            }
            board.env().scene.gameActionEvent(actionEvent::hide, -1);
            board.env().scene.changeGameState(gameState::nor);
        });
    } else if (hits > 0) {
        scene.beHitAction_boss();
    }
}

} // namespace board
