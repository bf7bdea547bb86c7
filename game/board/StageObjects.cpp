// The stage objects that act on their own at the end of a move (cat balls, dogs, oil tanks: their
// states do the work), and the step-end triggers of cells: a cleared honey source spreads honey,
// number beams raise counts in their line. Each animated batch opens one "changeGameState"
// bracket and closes it once.
#include <algorithm>

#include "game/board/eliminateData.h"
#include "game/board/detail/MechanicsHelpers.h"
#include "game/board/eliminateLogic.h"
#include "platform/core/Log.h"

namespace board {

namespace {

using detail::freeCover;
using detail::holdsSomething;

// Length of a number beam's start, in seconds.
constexpr double kBeamStartSeconds = 0.5;

} // namespace

void eliminateData::lastThreeSteps()
{
    trigger_catBall();
    trigger_dog();
    trigger_oilTank();
}

void eliminateData::trigger_catBall() { catBalls.trigger(*this); }

void eliminateData::trigger_dog() { dogs.trigger(*this); }

void eliminateData::trigger_oilTank() { oil.trigger(*this); }

GridPtr eliminateData::layTopCell(int x, int y, int offset, TileLayer* top)
{
    GridPtr cell = createElemByGidAndName(offset, tileLayerName::top);
    auto [px, py] = cellPosition(x, y);
    cell->changPosUpdate(x, y, px, py);
    cell->setState(elmeState::nor);
    cell->setCfg(this);
    topList.set(x, y, cell);
    if (top)
        top->setGid(x - 1, y - 1, cell->getGid());
    return cell;
}

// --- Honey and number beams ---

namespace eliminateLogic {

void triggerSpEff(const TriggerRecord& record, eliminateData& data)
{
    BoardTiles* map = data.getTileMap();
    TileLayer* top = map ? map->getLayer(tileLayerName::top) : nullptr;
    const int x = record.x, y = record.y;
    if (record.typeId == "elem_33") {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const int cx = x + dx, cy = y + dy;
                if (!freeCover(data.topList.get(cx, cy)))
                    continue;
                data.layTopCell(cx, cy, elmeGid::honey, top);
            }
        return;
    }
    int dx = 0, dy = 0;
    if (record.typeId == "elem_29")
        dy = -1;
    else if (record.typeId == "elem_71")
        dx = 1;
    else if (record.typeId == "elem_72")
        dx = -1;
    else
        return;
    GridPtr beam = data.elemList.ptr(x, y);
    if (!beam || beam->empty() || !beam->createActionNode("start", data))
        return;
    data.env().scene.changeGameState(gameState::moving);
    data.env().scene.playEffById("301023");
    data.env().scene.delay(kBeamStartSeconds, [&data, ref = beam->ref(), dx, dy] {
        grid* beam = data.liveCell(ref, "a number beam");
        if (!beam) {
            data.env().scene.changeGameState(gameState::nor);
            return;
        }
        const int bx = beam->getX(), by = beam->getY();
        beam->removeActionNode();
        // The line runs to the board's edge; gaps and cells off the board take no count.
        for (int cx = bx + dx, cy = by + dy;
             cx >= 1 && cy >= 1 && cx <= data.elemList.width() && cy <= data.elemList.height(); cx += dx, cy += dy) {
            grid* e = data.elemList.get(cx, cy);
            if (!holdsSomething(e) || !e->isCanAddNum())
                continue;
            e->setNum(e->getNum() + data.env().random.uniform(1, 3));
        }
        if (TileLayer* obj = data.objLayer())
            obj->setTileVisible(bx - 1, by - 1, true);
        data.env().scene.updateElemNumView();
        data.env().scene.changeGameState(gameState::nor);
    });
}

} // namespace eliminateLogic
} // namespace board
