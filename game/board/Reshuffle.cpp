// The move search (idle hint and dead-board test) and the reshuffle of a dead board.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/board/BoardConstants.h"
#include "game/board/eliminateLogic.h"
#include "platform/core/Log.h"

namespace board::eliminateLogic {

namespace {

bool onDogPath(const eliminateData& data, int x, int y)
{
    grid* t = data.topList.get(x, y);
    if (!t || t->getGid() == 0)
        return false;
    const int m = t->getMapId().value_or(-1);
    return m >= 7 && m <= 9;
}

bool onRiver(const eliminateData& data, int x, int y)
{
    grid* f = data.surfaceList.get(x, y);
    return f && f->isRiverPath();
}

/// What the move search needs of each cell, read once per search. A trial swap is answered by
/// reading through the swap instead of making it; the answer is the one judgeObjIsEliminate
/// gives without marking on the swapped grid, since every cell is probed in both roles and from
/// four sides and the search runs after every settled board.
class ProbeBoard {
public:
    ProbeBoard(const CellGrid& list, const eliminateData& data) : m_w(list.width()), m_h(list.height())
    {
        // One cell of padding round the board: a run stops there with no bounds test.
        const size_t n = size_t(m_w + 2) * size_t(m_h + 2);
        m_key.assign(n, 0);
        m_join.assign(n, 0);
        m_joinPlain.assign(n, 0);
        m_flags.assign(n, 0);
        for (int x = 1; x <= m_w; ++x)
            for (int y = 1; y <= m_h; ++y) {
                const grid* c = list.get(x, y);
                const size_t i = idx(x, y);
                std::uint8_t f = 0;
                if (onDogPath(data, x, y))
                    f |= kDog;
                if (onRiver(data, x, y))
                    f |= kRiver;
                if (c && !c->empty() && !c->isClear()) {
                    if (c->isCanClick())
                        f |= kSpecial;
                    if (c->isCanMove(&data))
                        f |= kMovable;
                    // The gid a run compares, or 0 when the cell can join no run.
                    if (c->getGid() != 0 && c->isCanClear() && !c->isClearing() && !c->isOnMove())
                        m_key[i] = c->getGid();
                }
                m_flags[i] = f;
                // What an element standing on this cell offers a run: nothing on a dog's path,
                // and for a special's run nothing from another special.
                m_join[i] = (f & kDog) ? 0 : m_key[i];
                m_joinPlain[i] = (f & kSpecial) ? 0 : m_join[i];
            }
    }

    bool movable(int x, int y) const { return contains(x, y) && (m_flags[idx(x, y)] & kMovable); }
    bool special(int x, int y) const { return m_flags[idx(x, y)] & kSpecial; }
    bool river(int x, int y) const { return m_flags[idx(x, y)] & kRiver; }

    /// Does the element at (ex, ey) match after swapping with its neighbour at (nx, ny)?
    bool swapMatches(int ex, int ey, int nx, int ny) const
    {
        const std::ptrdiff_t e = std::ptrdiff_t(idx(ex, ey)), at = std::ptrdiff_t(idx(nx, ny));
        const int gid = m_key[size_t(e)];
        if (gid == 0 || (m_flags[size_t(at)] & kDog))
            return false;
        const bool eSpecial = m_flags[size_t(e)] & kSpecial;
        const int* join = eSpecial ? m_joinPlain.data() : m_join.data();
        // e's old cell now holds the partner, judged on that cell.
        const bool partnerJoins = !(m_flags[size_t(e)] & kDog) && m_key[size_t(at)] == gid
            && !(eSpecial && (m_flags[size_t(at)] & kSpecial));
        const std::ptrdiff_t stride = m_h + 2;
        auto joins = [&](std::ptrdiff_t i) { return i == e ? partnerJoins : join[i] == gid; };
        auto run = [&](std::ptrdiff_t step) {
            int n = 0;
            for (std::ptrdiff_t i = at + step; joins(i); i += step)
                ++n;
            return n;
        };
        const bool r = joins(at + stride), l = joins(at - stride), d = joins(at + 1), u = joins(at - 1);
        if (!(r || l || d || u))
            return false;
        if ((r || l) && 1 + run(stride) + run(-stride) >= 3)
            return true;
        if ((d || u) && 1 + run(1) + run(-1) >= 3)
            return true;
        if (!((r || l) && (d || u)))
            return false;
        // A square: two joining sides and the corner between them.
        return (d && r && joins(at + 1 + stride)) || (d && l && joins(at + 1 - stride))
            || (u && l && joins(at - 1 - stride)) || (u && r && joins(at - 1 + stride));
    }

private:
    static constexpr std::uint8_t kDog = 1, kRiver = 2, kSpecial = 4, kMovable = 8;
    bool contains(int x, int y) const { return x >= 1 && y >= 1 && x <= m_w && y <= m_h; }
    size_t idx(int x, int y) const { return size_t(x) * size_t(m_h + 2) + size_t(y); }
    int m_w, m_h;
    std::vector<int> m_key;
    std::vector<int> m_join;      ///< m_key, 0 on a dog's path
    std::vector<int> m_joinPlain; ///< m_join, 0 on a special
    std::vector<std::uint8_t> m_flags;
};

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
    for (const Dir& d : dirs) {
        const int nx = x + d.dx, ny = y + d.dy;
        if (!probe.movable(nx, ny) || probe.river(nx, ny) != probe.river(x, y))
            continue;
        if (probe.swapMatches(x, y, nx, ny)) {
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
    for (int x = 1; x <= list.width(); ++x)
        for (int y = 1; y <= list.height(); ++y)
            if (hasMove(probe, x, y, data)) {
                platform::logDebug("非死地图 " + std::to_string(x) + " " + std::to_string(y));
                return false;
            }
    return true;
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
    auto elems = std::make_shared<std::vector<GridPtr>>();
    for (int x = 1; x <= list.width(); ++x)
        for (int y = 1; y <= list.height(); ++y) {
            GridPtr e = list.ptr(x, y);
            if (!e || e->empty() || e->isClear() || !e->isCanMove(&data) || onRiver(data, x, y))
                continue;
            e->_isOnPlayIdelAction = false;
            e->setState(elmeState::onAction);
            e->hideNumNode();
            taken->push_back({x, y, e->getPositionX(), e->getPositionY()});
            elems->push_back(e);
        }
    eliminateData* d = &data;
    scene.delay(0.5, [d, taken, elems, done] {
        TileLayer* obj = d->objLayer();
        if (!obj)
            return;
        const int n = int(elems->size());
        for (int i = 0; i < n; ++i)
            std::swap((*elems)[size_t(i)], (*elems)[size_t(d->env().random.uniform(0, n - 1))]);
        CellGrid& grid = d->getElemList();
        for (int i = 0; i < n; ++i) {
            const GridPtr& e = (*elems)[size_t(i)];
            const Taken& t = (*taken)[size_t(i)];
            e->setXY(t.x, t.y);
            grid.set(t.x, t.y, e);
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
            if (done)
                done(true);
        });
    });
    return true;
}

} // namespace board::eliminateLogic
