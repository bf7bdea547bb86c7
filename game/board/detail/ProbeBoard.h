#pragma once
// A read-only picture of the board for the move search: the idle hint, the dead-board test and
// the bots' list of legal swaps ask it about trial swaps instead of making them.
#include <cstddef>
#include <cstdint>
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
        for (int x = 1; x <= m_w; ++x)
            for (int y = 1; y <= m_h; ++y) {
                const grid* c = list.get(x, y);
                const size_t i = idx(x, y);
                int f = 0;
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

private:
    static constexpr int kDog = 1, kRiver = 2, kSpecial = 4, kMovable = 8;
    bool contains(int x, int y) const { return x >= 1 && y >= 1 && x <= m_w && y <= m_h; }
    size_t idx(int x, int y) const { return size_t(x) * size_t(m_h + 2) + size_t(y); }
    int m_w, m_h;
    std::vector<int> m_store;
    int* m_key;
    int* m_join;      ///< m_key, 0 on a dog's path
    int* m_joinPlain; ///< m_join, 0 on a special
    int* m_flags;
};

} // namespace board::detail
