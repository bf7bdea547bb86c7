// The stage's own mechanics after every move, in their order: conveyor belts carry their plates
// and what stands on them one cell along, then the level type's step (moles, walker, boss, river),
// then the last three steps. Each mechanic's state does its own step; every animated step opens
// one "changeGameState" bracket and closes it exactly once, also when there is nothing to animate.
#include <algorithm>

#include "game/board/eliminateData.h"
#include "game/shell/Assert.h"
#include "platform/core/Log.h"

namespace board {

std::pair<double, double> eliminateData::getPosByDis(int dir, double px, double py) const
{
    switch (dir) {
    case elmeChange::left:
        return {px - m_cellW, py};
    case elmeChange::right:
        return {px + m_cellW, py};
    case elmeChange::up:
        return {px, py + m_cellH};
    case elmeChange::down:
        return {px, py - m_cellH};
    default:
        return {px, py};
    }
}

grid* eliminateData::liveCell(CellRef r, const char* holder) const
{
    grid* c = m_cellIndex.find(r);
    LUMBROOK_ASSERT(c || !r, std::string("a stale cell handle held by ") + holder);
    return c;
}

void eliminateData::pruneCells(std::vector<CellRef>& list) const
{
    list.erase(
        std::remove_if(list.begin(), list.end(), [this](CellRef r) { return !m_cellIndex.find(r); }), list.end());
}

void eliminateData::triggerStageAttri()
{
    auto moved = trigger_conveyorBelt();
    if (moved && *moved) {
        catBalls.waitForBelts();
        return;
    }
    trigger_stagePro();
}

void eliminateData::trigger_stagePro()
{
    platform::logInfo("触发关卡属性");
    if (type == levelType::gophers) {
        trigger_gophers();
    } else if (type == levelType::towerDe) {
        if (trigger_def() == true) {
            m_env.scene.changeGameState(gameState::moving);
            walker.waitForWalk();
        }
    } else if (type == levelType::boss) {
        if (trigger_boss() == true) {
            boss.waitForAttack();
            return;
        }
    } else if (type == levelType::river && river.flows()) {
        river.shift(*this);
    }
    if (!walker.isWaiting() && !boss.isWaiting() && !river.isWaiting())
        lastThreeSteps();
}

std::optional<bool> eliminateData::trigger_conveyorBelt() { return belts.trigger(*this); }

bool eliminateData::trigger_river(std::vector<CellRef>& moved, std::optional<std::pair<int, int>> at, int lastDir)
{
    return river.trigger(*this, moved, at, lastDir);
}

void eliminateData::onRiverMoveEnd(const std::vector<CellRef>& moved) { river.onMoveEnd(*this, moved); }

GridPtr eliminateData::createRiverNewGird() { return river.newCell(*this); }

} // namespace board
