// The move search (idle hint and dead-board test) and the reshuffle of a dead board.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/board/BoardConstants.h"
#include "game/board/detail/ProbeBoard.h"
#include "game/board/eliminateLogic.h"
#include "platform/core/Log.h"

namespace board::eliminateLogic {

namespace {

using detail::onRiver;
using detail::ProbeBoard;

bool hasMove(const ProbeBoard& probe, int x, int y, eliminateData& data)
{
    if (!probe.movable(x, y))
        return false;
    if (probe.special(x, y)) {
        data.recordIdelRemid(x, y, std::nullopt);
        platform::logDebug("点击触发");
        return true;
    }
    struct Dir {
        int dx, dy, dir;
        const char* name;
    };
    static const Dir dirs[] = {{0, 1, elmeChange::down, "下"}, {0, -1, elmeChange::up, "上"},
        {1, 0, elmeChange::right, "右"}, {-1, 0, elmeChange::left, "左"}};
    const std::ptrdiff_t e = probe.index(x, y), stride = probe.stride();
    const bool river = probe.riverAt(e);
    for (const Dir& d : dirs) {
        const std::ptrdiff_t n = e + d.dx * stride + d.dy;
        if (!probe.movableAt(n) || probe.riverAt(n) != river)
            continue;
        if (probe.swapMatchesAt(e, n)) {
            data.recordIdelRemid(x, y, d.dir);
            platform::logDebug(d.name);
            return true;
        }
    }
    return false;
}

} // namespace

bool judgeObjIsEliminateOnDeathMap(const GridPtr& e, CellGrid& list, eliminateData& data)
{
    if (!e || e->empty())
        return false;
    return hasMove(ProbeBoard(list, data), e->getX(), e->getY(), data);
}

bool judgeIsDeathMap(CellGrid& list, eliminateData& data)
{
    const ProbeBoard probe(list, data);
    // hasMove has effects only where it finds a move, so the cells the quick test rules out are
    // skipped with the same answer, the same first move and the same log.
    const bool live = probe.anyMayMove([&](int x, int y) {
        if (!hasMove(probe, x, y, data))
            return false;
        if (platform::logWrites(platform::LogLevel::Debug))
            platform::logDebug("非死地图 " + std::to_string(x) + " " + std::to_string(y));
        return true;
    });
    return !live;
}

bool updateAllMap(CellGrid& list, eliminateData& data, std::function<void(bool)> done)
{
    data.globals.CUR_UPDATE_MAP += 1;
    BattleServices& scene = data.env().scene;
    if (data.globals.CUR_UPDATE_MAP > MAX_UPDATE_MAP) {
        platform::logInfo("游戏无可消除逻辑,退出当前关卡");
        scene.gameStop();
        // Leave through the battle's one exit path, which also pops the scene, never around it.
        scene.exitGame();
        if (done)
            done(false);
        return false;
    }
    struct Taken {
        int x, y;
        double px, py;
    };
    auto taken = std::make_shared<std::vector<Taken>>();
    auto elems = std::make_shared<std::vector<CellRef>>();
    for (int x = 1; x <= list.width(); ++x)
        for (int y = 1; y <= list.height(); ++y) {
            GridPtr e = list.ptr(x, y);
            if (!e || e->empty() || e->isClear() || !e->isCanMove(&data) || onRiver(data, x, y))
                continue;
            e->_isOnPlayIdelAction = false;
            e->setState(elmeState::onAction);
            e->hideNumNode();
            taken->push_back({x, y, e->getPositionX(), e->getPositionY()});
            elems->push_back(e->ref());
        }
    eliminateData* d = &data;
    scene.delay(0.5, [d, taken, elems, done] {
        TileLayer* obj = d->objLayer();
        if (!obj)
            return;
        // Held while they change slots: a cell is out of every slot until its own turn comes. A
        // cell emptied meanwhile (a flight landing on it) still stands in its slot and is dealt
        // out empty; one taken off the board is left out, its slot with it.
        std::vector<GridPtr> held;
        std::vector<Taken> slots;
        for (std::size_t i = 0; i < elems->size(); ++i) {
            if (GridPtr e = sharedCell(d->standingCell((*elems)[i]))) {
                held.push_back(std::move(e));
                slots.push_back((*taken)[i]);
            } else {
                platform::logError("a reshuffled cell left the board before the deal; skipped");
            }
        }
        const int n = int(held.size());
        for (int i = 0; i < n; ++i)
            std::swap(held[size_t(i)], held[size_t(d->env().random.uniform(0, n - 1))]);
        CellGrid& grid = d->getElemList();
        for (int i = 0; i < n; ++i) {
            const GridPtr& e = held[size_t(i)];
            const Taken& t = slots[size_t(i)];
            e->setXY(t.x, t.y);
            grid.set(t.x, t.y, e);
            e->setModeXY(t.x - 1, t.y - 1);
            e->setPosition(t.px, t.py);
            e->updateNumNodeName();
            obj->removeTile(t.x - 1, t.y - 1);
            obj->setGid(t.x - 1, t.y - 1, e->getGid());
        }
        BattleServices& s = d->env().scene;
        s.delay(0.5, [d, elems] {
            for (CellRef r : *elems) {
                auto* e = d->findCell(r);
                if (!e)
                    continue;
                e->setState(elmeState::nor);
                e->showNumNode();
                e->updateNumNodePos();
            }
        });
        s.delay(0.6, [done] {
            platform::logDebug("交换结束");
            if (done)
                done(true);
        });
    });
    return true;
}

} // namespace board::eliminateLogic
