#pragma once
// A read-only picture of the board for the move search: the idle hint, the dead-board test and
// the bots' list of legal swaps ask it about trial swaps instead of making them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/board/CellGrid.h"
#include "game/board/eliminateData.h"

namespace board::detail {

inline bool onDogPath(const eliminateData& data, int x, int y)
{
    grid* t = data.topList.get(x, y);
    if (!t || t->getGid() == 0)
        return false;
    const int m = t->getMapId().value_or(-1);
    return m >= 7 && m <= 9;
}

inline bool onRiver(const eliminateData& data, int x, int y)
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
        // One block for the four tables: the search runs after every settled board.
        m_store.assign(4 * n, 0);
        m_key = m_store.data();
        m_join = m_key + n;
        m_joinPlain = m_join + n;
        m_flags = m_joinPlain + n;
        // The layers are read slot by slot, the cover once for the dog's path and the move test.
        const CellGrid& top = data.topList;
        const CellGrid& floor = data.surfaceList;
        const bool topAligned = top.width() == m_w && top.height() == m_h;
        const bool floorAligned = floor.width() == m_w && floor.height() == m_h;
        size_t slot = 0;
        for (int x = 1; x <= m_w; ++x)
            for (int y = 1; y <= m_h; ++y, ++slot) {
                const grid* c = list.slot(slot);
                const grid* t = topAligned ? top.slot(slot) : top.get(x, y);
                const grid* f = floorAligned ? floor.slot(slot) : floor.get(x, y);
                const size_t i = idx(x, y);
                int fl = 0;
                if (t && t->getGid() != 0) {
                    const int m = t->getMapId().value_or(-1);
                    if (m >= 7 && m <= 9)
                        fl |= kDog;
                }
                if (f && f->isRiverPath())
                    fl |= kRiver;
                if (c && !c->empty() && !c->isClear()) {
                    if (c->isCanClick())
                        fl |= kSpecial;
                    // grid::isCanMove, its cover read above.
                    const bool held = t && !t->empty() && !t->isClear() && !t->judgeIsHoney();
                    if (!held && c->canMoveItself())
                        fl |= kMovable;
                    // The gid a run compares, or 0 when the cell can join no run.
                    if (c->getGid() != 0 && c->isCanClear() && !c->isClearing() && !c->isOnMove())
                        m_key[i] = c->getGid();
                }
                m_flags[i] = fl;
                // What an element standing on this cell offers a run: nothing on a dog's path,
                // and for a special's run nothing from another special.
                m_join[i] = (fl & kDog) ? 0 : m_key[i];
                m_joinPlain[i] = (fl & kSpecial) ? 0 : m_join[i];
            }
    }

    ProbeBoard(const ProbeBoard&) = delete;
    ProbeBoard& operator=(const ProbeBoard&) = delete;

    bool movable(int x, int y) const { return contains(x, y) && (m_flags[idx(x, y)] & kMovable); }
    bool special(int x, int y) const { return m_flags[idx(x, y)] & kSpecial; }
    bool river(int x, int y) const { return m_flags[idx(x, y)] & kRiver; }

    /// Cells by index, for a search that steps through the board: a neighbour's index is one
    /// step away, and the padding makes every neighbour of a board cell a valid index.
    std::ptrdiff_t index(int x, int y) const { return std::ptrdiff_t(idx(x, y)); }
    std::ptrdiff_t stride() const { return m_h + 2; }
    bool movableAt(std::ptrdiff_t i) const { return m_flags[i] & kMovable; }
    bool specialAt(std::ptrdiff_t i) const { return m_flags[i] & kSpecial; }
    bool riverAt(std::ptrdiff_t i) const { return m_flags[i] & kRiver; }

    /// Does the element at (ex, ey) match after swapping with its neighbour at (nx, ny)?
    bool swapMatches(int ex, int ey, int nx, int ny) const { return swapMatchesAt(index(ex, ey), index(nx, ny)); }

    bool swapMatchesAt(std::ptrdiff_t e, std::ptrdiff_t at) const
    {
        const int gid = m_key[e];
        if (gid == 0 || (m_flags[at] & kDog))
            return false;
        const bool eSpecial = m_flags[e] & kSpecial;
        const int* join = eSpecial ? m_joinPlain : m_join;
        const std::ptrdiff_t stride = m_h + 2;
        // Most trial swaps have no joining side at all: a look at the three other sides and at
        // the partner's colour answers them before anything else is read.
        const std::ptrdiff_t back = e - at;
        bool maybe = m_key[at] == gid;
        for (std::ptrdiff_t step : {stride, -stride, std::ptrdiff_t(1), std::ptrdiff_t(-1)})
            maybe = maybe || (step != back && join[at + step] == gid);
        if (!maybe)
            return false;
        // e's old cell now holds the partner, judged on that cell.
        const bool partnerJoins
            = !(m_flags[e] & kDog) && m_key[at] == gid && !(eSpecial && (m_flags[at] & kSpecial));
        auto joins = [&](std::ptrdiff_t i) { return i == e ? partnerJoins : join[i] == gid; };
        const bool r = joins(at + stride), l = joins(at - stride), d = joins(at + 1), u = joins(at - 1);
        if (!(r || l || d || u))
            return false;
        auto run = [&](std::ptrdiff_t step) {
            int n = 0;
            for (std::ptrdiff_t i = at + step; joins(i); i += step)
                ++n;
            return n;
        };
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

    /// False only where swapMatchesAt would be false for every swap hasMove tries from (x, y):
    /// a movable cell that is a special, or has a partner whose cell can make a shape of its
    /// colour, may move. A whole-board search asks this first and tries swaps only where it holds.
    bool mayMove(int x, int y) const
    {
        const std::ptrdiff_t e = index(x, y);
        if (!(m_flags[e] & kMovable))
            return false;
        if (m_flags[e] & kSpecial)
            return true;
        const int gid = m_key[e];
        if (gid == 0)
            return false;
        // The search goes column by column and stops at the first move: work the masks out
        // only as far as the column beyond this one.
        if (m_sidesDone < x + 1)
            sideMasks(std::min(x + 1, m_w));
        const std::uint64_t bit = colourBit(gid);
        const int river = m_flags[e] & kRiver;
        const std::ptrdiff_t S = m_h + 2;
        // Partner to the right, left, below and above; e then stands on its left, right, top.
        const std::ptrdiff_t step[4] = {S, -S, 1, -1};
        const int from[4] = {kL, kR, kU, kD};
        for (int k = 0; k < 4; ++k) {
            const std::ptrdiff_t n = e + step[k];
            const int f = m_flags[n];
            if (!(f & kMovable) || (f & kRiver) != river || (f & kDog))
                continue;
            if (m_key[n] == gid || (m_sides[size_t(n) * 4 + size_t(from[k])] & bit))
                return true;
        }
        return false;
    }

private:
    static constexpr int kDog = 1, kRiver = 2, kSpecial = 4, kMovable = 8;
    enum : int { kR, kL, kD, kU };

    /// A colour's bit in a side mask; colours that share a bit only cost a full look.
    static std::uint64_t colourBit(int gid) { return std::uint64_t(1) << (unsigned(gid) & 63u); }

    /// For each board cell and each of its sides, the colours (as bits) of the shapes through the
    /// cell that do not use the cell on that side: a line of three or a square whose other cells
    /// all offer the colour. A swap brings e's colour in from one side and leaves that side's
    /// cell to the partner, which joins only when it has e's colour too. Read through m_join,
    /// which offers every colour a special's run (m_joinPlain) does.
    void sideMasks(int lastColumn) const
    {
        if (!m_sides)
            m_sides.reset(new std::uint64_t[4 * size_t(m_w + 2) * size_t(m_h + 2)]);
        const std::ptrdiff_t S = m_h + 2;
        const int* j = m_join;
        auto shape = [](bool made, int colour) { return made && colour != 0 ? colourBit(colour) : 0; };
        for (int x = m_sidesDone + 1; x <= lastColumn; ++x)
            for (int y = 1; y <= m_h; ++y) {
                const std::ptrdiff_t i = index(x, y);
                const int r = j[i + S], l = j[i - S], d = j[i + 1], u = j[i - 1];
                // A padding cell offers nothing: a cell two away is read only past a board cell.
                const std::uint64_t lineR = shape(r != 0 && r == j[i + 2 * S], r);
                const std::uint64_t lineLR = shape(l == r, r);
                const std::uint64_t lineL = shape(l != 0 && l == j[i - 2 * S], l);
                const std::uint64_t lineD = shape(d != 0 && d == j[i + 2], d);
                const std::uint64_t lineUD = shape(u == d, d);
                const std::uint64_t lineU = shape(u != 0 && u == j[i - 2], u);
                const std::uint64_t sqDR = shape(d == r && j[i + 1 + S] == r, r);
                const std::uint64_t sqDL = shape(d == l && j[i + 1 - S] == l, l);
                const std::uint64_t sqUL = shape(u == l && j[i - 1 - S] == l, l);
                const std::uint64_t sqUR = shape(u == r && j[i - 1 + S] == r, r);
                std::uint64_t* m = &m_sides[size_t(i) * 4];
                m[kR] = lineL | lineD | lineUD | lineU | sqDL | sqUL;
                m[kL] = lineR | lineD | lineUD | lineU | sqDR | sqUR;
                m[kD] = lineR | lineLR | lineL | lineU | sqUL | sqUR;
                m[kU] = lineR | lineLR | lineL | lineD | sqDR | sqDL;
            }
        m_sidesDone = std::max(m_sidesDone, lastColumn);
    }

    bool contains(int x, int y) const { return x >= 1 && y >= 1 && x <= m_w && y <= m_h; }
    size_t idx(int x, int y) const { return size_t(x) * size_t(m_h + 2) + size_t(y); }
    int m_w, m_h;
    std::vector<int> m_store;
    int* m_key;
    int* m_join;      ///< m_key, 0 on a dog's path
    int* m_joinPlain; ///< m_join, 0 on a special
    int* m_flags;
    /// Four a board cell, worked out column by column as mayMove reaches them: see sideMasks.
    mutable std::unique_ptr<std::uint64_t[]> m_sides;
    mutable int m_sidesDone = 0; ///< the columns worked out, from the first
};

} // namespace board::detail
