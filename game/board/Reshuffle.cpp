// The move search (idle hint and dead-board test) and the reshuffle of a dead board.
#include <memory>

#include "game/board/BoardConstants.h"
#include "game/board/eliminateLogic.h"
#include "platform/core/Log.h"

namespace board::eliminateLogic {

namespace {

int runLength(const grid* e, const CellGrid& list, const eliminateData& data, int dx, int dy) {
    int n = 0;
    int x = e->getX() + dx, y = e->getY() + dy;
    while (grid* c = list.get(x, y)) {
        if (c->empty() || c->isClear() || !canMatch(e, c, &data)) break;
        ++n;
        x += dx;
        y += dy;
    }
    return n;
}

/// judgeObjIsEliminate without marking, answered without building the set: the move search
/// asks it for every cell and direction.
bool matchesAt(const grid* e, const CellGrid& list, const eliminateData& data) {
    if (!e || e->empty() || e->isClear() || !e->isCanClear()) return false;
    if (1 + runLength(e, list, data, 1, 0) + runLength(e, list, data, -1, 0) >= 3) return true;
    if (1 + runLength(e, list, data, 0, 1) + runLength(e, list, data, 0, -1) >= 3) return true;
    const int x = e->getX(), y = e->getY();
    const int squares[4][3][2] = {
        {{0, 1}, {1, 0}, {1, 1}}, {{0, 1}, {-1, 0}, {-1, 1}}, {{0, -1}, {-1, 0}, {-1, -1}}, {{0, -1}, {1, 0}, {1, -1}}};
    for (const auto& sq : squares) {
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i) {
            grid* c = list.get(x + sq[i][0], y + sq[i][1]);
            ok = c && !c->isClear() && canMatch(e, c, &data);
        }
        if (ok) return true;
    }
    return false;
}

bool onRiver(const eliminateData& data, int x, int y) {
    grid* f = data.surfaceList.get(x, y);
    return f && f->isRiverPath();
}

} // namespace

bool judgeObjIsEliminateOnDeathMap(const GridPtr& e, CellGrid& list, eliminateData& data) {
    if (!e || e->empty() || e->isClear() || !e->isCanMove(&data)) return false;
    const int x = e->getX(), y = e->getY();
    if (e->isCanClick()) {
        data.recordIdelRemid(x, y, std::nullopt);
        platform::logDebug("点击触发");
        return true;
    }
    struct Dir { int dx, dy, dir; const char* name; };
    static const Dir dirs[] = {{0, 1, elmeChange::down, "下"}, {0, -1, elmeChange::up, "上"},
                               {1, 0, elmeChange::right, "右"}, {-1, 0, elmeChange::left, "左"}};
    const bool river = onRiver(data, x, y);
    for (const Dir& d : dirs) {
        GridPtr n = list.ptr(x + d.dx, y + d.dy);
        if (!n || n->empty() || n->isClear() || !n->isCanMove(&data)) continue;
        if (onRiver(data, n->getX(), n->getY()) != river) continue;
        changePos(e, n, list, false);
        const bool found = matchesAt(e.get(), list, data);
        changePos(e, n, list, false);
        if (found) {
            data.recordIdelRemid(x, y, d.dir);
            platform::logDebug(d.name);
            return true;
        }
    }
    return false;
}

bool judgeIsDeathMap(CellGrid& list, eliminateData& data) {
    for (int x = 1; x <= list.width(); ++x)
        for (int y = 1; y <= list.height(); ++y)
            if (judgeObjIsEliminateOnDeathMap(list.ptr(x, y), list, data)) {
                platform::logDebug("非死地图 " + std::to_string(x) + " " + std::to_string(y));
                return false;
            }
    return true;
}

bool updateAllMap(CellGrid& list, eliminateData& data, std::function<void(bool)> done) {
    data.globals.CUR_UPDATE_MAP += 1;
    BattleServices& scene = data.env().scene;
    if (data.globals.CUR_UPDATE_MAP > MAX_UPDATE_MAP) {
        platform::logInfo("游戏无可消除逻辑,退出当前关卡");
        scene.gameStop();
        // Leave through the battle's one exit path, which also pops the scene, never around it.
        scene.exitGame();
        if (done) done(false);
        return false;
    }
    struct Taken { int x, y; double px, py; };
    auto taken = std::make_shared<std::vector<Taken>>();
    auto elems = std::make_shared<std::vector<GridPtr>>();
    for (int x = 1; x <= list.width(); ++x)
        for (int y = 1; y <= list.height(); ++y) {
            GridPtr e = list.ptr(x, y);
            if (!e || e->empty() || e->isClear() || !e->isCanMove(&data) || onRiver(data, x, y)) continue;
            e->_isOnPlayIdelAction = false;
            e->setState(elmeState::onAction);
            e->hideNumNode();
            taken->push_back({x, y, e->getPositionX(), e->getPositionY()});
            elems->push_back(e);
        }
    eliminateData* d = &data;
    scene.delay(0.5, [d, taken, elems, done] {
        TileLayer* obj = d->objLayer();
        if (!obj) return;
        const int n = int(elems->size());
        for (int i = 0; i < n; ++i) std::swap((*elems)[size_t(i)], (*elems)[size_t(d->env().random.uniform(0, n - 1))]);
        CellGrid& grid = d->getElemList();
        for (int i = 0; i < n; ++i) {
            const GridPtr& e = (*elems)[size_t(i)];
            const Taken& t = (*taken)[size_t(i)];
            grid.set(t.x, t.y, e);
            e->setXY(t.x, t.y);
            e->setModeXY(t.x - 1, t.y - 1);
            e->setPosition(t.px, t.py);
            e->updateNumNodeName();
            obj->removeTile(t.x - 1, t.y - 1);
            obj->setGid(t.x - 1, t.y - 1, e->getGid());
        }
        BattleServices& s = d->env().scene;
        s.delay(0.5, [elems] {
            for (const GridPtr& e : *elems) {
                e->setState(elmeState::nor);
                e->showNumNode();
                e->updateNumNodePos();
            }
        });
        s.delay(0.6, [done] {
            platform::logDebug("交换结束");
            if (done) done(true);
        });
    });
    return true;
}

} // namespace board::eliminateLogic
