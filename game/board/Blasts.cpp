// The blast patterns of the specials and the blast rule for one cell: what a blast marks on the
// element, cover and floors of a cell, specials caught in a blast chaining, the boss noted once.
#include "game/board/BoardConstants.h"
#include "game/board/eliminateLogic.h"

namespace board::eliminateLogic {

namespace {

bool openElem(const grid* e)
{
    return e && !e->empty() && !e->isClear() && !e->isClearing() && e->isCanEffClear() && !e->isOnMove();
}

bool openLayer(const grid* c) { return c && !c->empty() && !c->isClear() && !c->isClearing() && c->isCanEffClear(); }

// Keyed by position, so a cell reached twice stands in the set once; a null cell is passed over.
void put(ClearSet& set, const GridPtr& c)
{
    if (c)
        set[ClearKey(c->getX(), c->getY())] = c;
}

void merge(ClearSet& into, const ClearSet& from)
{
    for (auto& [k, c] : from)
        into[k] = c;
}

/// One blast over a list of cells, in order; boss hits counted once per blast.
class Blast {
public:
    Blast(const GridPtr& source, eliminateData& data) : m_src(source), m_data(data) {}

    // Marks one layer of a cell, the first open one of element, cover, collectable and floor; the
    // last two need a cover cell that is present and cleared. Positions off the board are skipped,
    // so a pattern may overhang the edge.
    void cell(int cx, int cy)
    {
        CellGrid& list = m_data.getElemList();
        if (!list.contains(cx, cy))
            return;
        GridPtr e = list.ptr(cx, cy);
        grid* top = m_data.getGridByXYAndLayer(cx, cy, tileLayerName::top);
        const bool topOpen = !top || top->empty() || top->isClear() || top->judgeIsHoney();
        const bool topBare = top && !top->empty() && top->isClear();
        if (openElem(e.get())) {
            if (e->isBoss()) {
                // The boss is neither marked nor put in the set; finish() records the hit once,
                // even when the blast meets a boss on several cells.
                m_hitBoss = true;
                return;
            }
            // Marked before the chain below starts: openElem() then refuses this element, so two
            // specials in each other's range do not set each other off without end.
            e->setState(elmeState::clearing);
            put(set, e);
            const bool ownCell = m_src && cx == m_src->getX() && cy == m_src->getY();
            // The source does not set itself off again, and a special under a cover other than
            // honey is marked but does not chain.
            if (e->isCanClick() && !ownCell && topOpen)
                merge(set, m_data.triggerSpecEff(cx, cy, false));
        } else if (openLayer(top)) {
            top->setState(elmeState::clearing);
            // The set takes the element's cell although the mark is on the cover; the two floor
            // cases do the same.
            put(set, e);
        } else if (topBare && openLayer(m_data.getGridByXYAndLayer(cx, cy, tileLayerName::surColl))) {
            m_data.getGridByXYAndLayer(cx, cy, tileLayerName::surColl)->setState(elmeState::clearing);
            put(set, e);
        } else if (topBare && openLayer(m_data.getGridByXYAndLayer(cx, cy, tileLayerName::surface))) {
            m_data.getGridByXYAndLayer(cx, cy, tileLayerName::surface)->setState(elmeState::clearing);
            put(set, e);
        }
    }

    ClearSet finish()
    {
        if (m_hitBoss) {
            m_data.recordHitBossNum();
            if (m_src)
                m_src->_isHitBoss = true;
        }
        return std::move(set);
    }

    ClearSet set;

private:
    GridPtr m_src;
    eliminateData& m_data;
    bool m_hitBoss = false;
};

} // namespace

ClearSet clearOnceVertical(const GridPtr& e, eliminateData& data)
{
    Blast b(e, data);
    for (int x = 1; x <= data.getElemList().width(); ++x)
        b.cell(x, e->getY());
    return b.finish();
}

ClearSet clearOnceHorizontal(const GridPtr& e, eliminateData& data)
{
    Blast b(e, data);
    for (int y = 1; y <= data.getElemList().height(); ++y)
        b.cell(e->getX(), y);
    return b.finish();
}

ClearSet clearThreeAThree(const GridPtr& e, eliminateData& data) { return clearNAndN(e, data, 3, 3); }

ClearSet tenAndDire(const GridPtr& e, eliminateData& data)
{
    Blast b(e, data);
    // The source is marked and added outright, without the test its four neighbours go through.
    e->setState(elmeState::clearing);
    put(b.set, e);
    const int x = e->getX(), y = e->getY();
    b.cell(x, y - 1);
    b.cell(x, y + 1);
    b.cell(x + 1, y);
    b.cell(x - 1, y);
    return b.finish();
}

ClearSet clearNAndN(const GridPtr& e, eliminateData& data, int n, int m)
{
    // Splits a side into steps before and after the centre: 3 gives 1 and 1, 4 gives 2 and 1, so
    // an even side reaches one cell further toward lower coordinates.
    auto span = [](int k, int& lo, int& hi) {
        if (k % 2 == 1) {
            lo = hi = (k - 1) / 2;
        } else {
            lo = k / 2;
            hi = k / 2 - 1;
        }
    };
    int p, q, r, s;
    span(n, p, q);
    span(m, r, s);
    Blast b(e, data);
    for (int dx = -p; dx <= q; ++dx)
        for (int dy = -r; dy <= s; ++dy)
            b.cell(e->getX() + dx, e->getY() + dy);
    return b.finish();
}

ClearSet clearSixAndSix(const GridPtr& e, eliminateData& data)
{
    Blast b(e, data);
    // Differs from clearNAndN() with 6 and 6, which would run dy from -3 to 2; here the longer
    // reach in y is toward higher coordinates.
    for (int dx = -3; dx <= 2; ++dx)
        for (int dy = -2; dy <= 3; ++dy)
            b.cell(e->getX() + dx, e->getY() + dy);
    return b.finish();
}

ClearSet clearBigTen(const GridPtr& e, eliminateData& data)
{
    ClearSet s = clearOnceVertical(e, data);
    merge(s, clearOnceHorizontal(e, data));
    return s;
}

ClearSet clearAlikeColor(const GridPtr& e, eliminateData& data)
{
    ClearSet set;
    const int first = e->getFirstId().value_or(0);
    // A source of type ANY borrows type and gid from a random element so that canMatch() has a
    // definite type to compare. When none is found it becomes type A with the red gid.
    if (e->getType() == elmeType::ANY) {
        if (GridPtr r = data.getRandCanElimObj(std::nullopt, true)) {
            e->setType(r->getType());
            e->setGid(r->getGid());
        } else {
            e->setType(elmeType::A);
            e->setGid(first + elmeGid::red);
        }
    }
    CellGrid& list = data.getElemList();
    for (int x = 1; x <= list.width(); ++x)
        for (int y = 1; y <= list.height(); ++y) {
            GridPtr c = list.ptr(x, y);
            if (c == e || !openElem(c.get()) || !canMatch(e.get(), c.get(), &data, false))
                continue;
            c->setState(elmeState::clearing);
            put(set, c);
        }
    // Replaces the borrowed gid once the matching loop no longer needs it. The loop passed over
    // the source, so it is added and marked here.
    e->setGid(first + elmeChangeGid::alikeColor);
    put(set, e);
    e->setState(elmeState::clearing);
    return set;
}

ClearSet allObjElimin(eliminateData& data)
{
    ClearSet set;
    CellGrid& list = data.getElemList();
    for (int x = 1; x <= list.width(); ++x)
        for (int y = list.height(); y >= 1; --y) {
            GridPtr e = list.ptr(x, y);
            grid* top = data.getGridByXYAndLayer(x, y, tileLayerName::top);
            const bool topBare = top && !top->empty() && top->isClear();
            // Same order of layers as Blast::cell(), but specials are not set off and the boss has
            // no case of its own. With both element and cover open, the element alone is marked.
            if (openElem(e.get())) {
                e->setState(elmeState::clearing);
                put(set, e);
            } else if (openLayer(top)) {
                top->setState(elmeState::clearing);
                put(set, e);
            } else if (topBare && openLayer(data.getGridByXYAndLayer(x, y, tileLayerName::surColl))) {
                data.getGridByXYAndLayer(x, y, tileLayerName::surColl)->setState(elmeState::clearing);
                put(set, e);
            } else if (topBare && openLayer(data.getGridByXYAndLayer(x, y, tileLayerName::surface))) {
                data.getGridByXYAndLayer(x, y, tileLayerName::surface)->setState(elmeState::clearing);
                put(set, e);
            }
        }
    return set;
}

} // namespace board::eliminateLogic
