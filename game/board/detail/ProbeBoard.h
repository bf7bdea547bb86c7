#pragma once
// A read-only picture of the board for the move search: the idle hint, the dead-board test and
// the bots' list of legal swaps ask it about trial swaps instead of making them.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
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
        // One block for the three tables, in place for a board that fits the bits: the search
        // runs after every settled board.
        if (n <= kInline) {
            std::fill_n(m_inline, 3 * n, 0);
            m_key = m_inline;
        } else {
            m_store.assign(3 * n, 0);
            m_key = m_store.data();
        }
        m_join = m_key + n;
        m_flags = m_join + n;
        // The whole-board search reads the same picture as bits, gathered here in passing. The
        // loop works on locals: its stores through the tables could otherwise alias the members.
        bool fits = n <= 128;
        std::int8_t colourAt[64];
        std::fill(std::begin(colourAt), std::end(colourAt), std::int8_t(-1));
        Colour colours[kMaxColours];
        int nColours = 0;
        Bits movable = 0, special = 0, river = 0, dog = 0;
        Bits bit = fits ? Bits(1) << idx(1, 1) : 0;
        int* const keys = m_key;
        int* const joins = m_join;
        int* const flags = m_flags;
        const int w = m_w, h = m_h;
        // The layers are read slot by slot, the cover once for the dog's path and the move test.
        const CellGrid& top = data.topList;
        const CellGrid& floor = data.surfaceList;
        const bool topAligned = top.width() == w && top.height() == h;
        const bool floorAligned = floor.width() == w && floor.height() == h;
        size_t slot = 0, i = idx(1, 1);
        for (int x = 1; x <= w; ++x, bit <<= 2, i += 2)
            for (int y = 1; y <= h; ++y, ++slot, ++i, bit <<= 1) {
                const grid* c = list.slot(slot);
                const grid* t = topAligned ? top.slot(slot) : top.get(x, y);
                const grid* f = floorAligned ? floor.slot(slot) : floor.get(x, y);
                int fl = 0;
                if (t && t->getGid() != 0) {
                    const int m = t->getMapId().value_or(-1);
                    if (m >= 7 && m <= 9) {
                        fl |= kDog;
                        dog |= bit;
                    }
                }
                if (f && f->isRiverPath()) {
                    fl |= kRiver;
                    river |= bit;
                }
                int key = 0;
                if (c && !c->empty() && !c->isClear()) {
                    if (c->isCanClick()) {
                        fl |= kSpecial;
                        special |= bit;
                    }
                    // grid::isCanMove, its cover read above.
                    const bool held = t && !t->empty() && !t->isClear() && !t->judgeIsHoney();
                    if (!held && c->canMoveItself()) {
                        fl |= kMovable;
                        movable |= bit;
                    }
                    // The gid a run compares, or 0 when the cell can join no run.
                    if (c->getGid() != 0 && c->isCanClear() && !c->isClearing() && !c->isOnMove())
                        key = c->getGid();
                }
                keys[i] = key;
                flags[i] = fl;
                // What an element standing on this cell offers a run: nothing on a dog's path.
                joins[i] = (fl & kDog) ? 0 : key;
                if (key == 0 || !fits)
                    continue;
                // Nearly every colour is found at its slot by its low bits; a clash searches
                // them all, and a colour past the last slot gives the bits up.
                int k = colourAt[unsigned(key) & 63u];
                if (k < 0 || colours[k].gid != key) {
                    k = 0;
                    while (k < nColours && colours[k].gid != key)
                        ++k;
                    if (k == nColours) {
                        if (k == kMaxColours) {
                            fits = false;
                            continue;
                        }
                        colours[nColours++] = {key, 0, 0};
                    }
                    if (colourAt[unsigned(key) & 63u] < 0)
                        colourAt[unsigned(key) & 63u] = std::int8_t(k);
                }
                colours[k].key |= bit;
                if (!(fl & kDog))
                    colours[k].join |= bit;
            }
        m_fits = fits;
        m_movable = movable;
        m_special = special;
        m_river = river;
        m_dog = dog;
        m_nColours = nColours;
        std::copy_n(colours, nColours, m_colours);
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
        // Once the whole-board bits are worked out they answer every swap of a plain element.
        if (m_candidatesDone && m_fits && !eSpecial)
            return (m_sure[sideOf(at - e)] >> e) & 1;
        const int* join = m_join;
        const std::ptrdiff_t stride = m_h + 2;
        // Most trial swaps have no joining side at all: a look at the three other sides and at
        // the partner's colour answers them before anything else is read (a special's run is
        // judged in full below).
        const std::ptrdiff_t back = e - at;
        bool maybe = m_key[at] == gid;
        for (std::ptrdiff_t step : {stride, -stride, std::ptrdiff_t(1), std::ptrdiff_t(-1)})
            maybe = maybe || (step != back && join[at + step] == gid);
        if (!maybe)
            return false;
        // e's old cell now holds the partner, judged on that cell.
        const bool partnerJoins
            = !(m_flags[e] & kDog) && m_key[at] == gid && !(eSpecial && (m_flags[at] & kSpecial));
        // A special's run takes nothing from another special.
        auto joins = [&](std::ptrdiff_t i) {
            return i == e ? partnerJoins : join[i] == gid && !(eSpecial && (m_flags[i] & kSpecial));
        };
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
        if (const Bits* c = candidates())
            return (*c >> index(x, y)) & 1;
        return mayMoveBySides(x, y);
    }

    /// Calls fn(x, y) for each cell where mayMove holds, in column order (x, then y), until fn
    /// returns true; true when it did.
    template <class Fn>
    bool anyMayMove(Fn&& fn) const
    {
        if (const Bits* c = candidates()) {
            const std::ptrdiff_t S = stride();
            Bits left = *c;
            while (left) {
                const std::uint64_t low = std::uint64_t(left);
                const int i = low ? std::countr_zero(low) : 64 + std::countr_zero(std::uint64_t(left >> 64));
                left &= left - 1;
                if (fn(int(i / S), int(i % S)))
                    return true;
            }
            return false;
        }
        for (int x = 1; x <= m_w; ++x)
            for (int y = 1; y <= m_h; ++y)
                if (mayMoveBySides(x, y) && fn(x, y))
                    return true;
        return false;
    }

private:
    /// The side-mask form of mayMove, for a board too large for one word of bits.
    bool mayMoveBySides(int x, int y) const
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

    static constexpr int kDog = 1, kRiver = 2, kSpecial = 4, kMovable = 8;
    enum : int { kR, kL, kD, kU };

    /// A colour's bit in a side mask; colours that share a bit only cost a full look.
    static std::uint64_t colourBit(int gid) { return std::uint64_t(1) << (unsigned(gid) & 63u); }

    /// For each board cell and each of its sides, the colours (as bits) of the shapes through the
    /// cell that do not use the cell on that side: a line of three or a square whose other cells
    /// all offer the colour. A swap brings e's colour in from one side and leaves that side's
    /// cell to the partner, which joins only when it has e's colour too. Read through m_join,
    /// which offers every colour a special's run does.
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

    /// One bit a padded cell, by index; a board whose padded cells do not fit falls back to the
    /// side masks.
    using Bits = unsigned __int128;
    static constexpr int kMaxColours = 16;
    /// A colour's cells, and those of them that offer it to a run.
    struct Colour {
        int gid;
        Bits key, join;
    };

    /// The side of a neighbour d steps away, in candidates' order: right, left, down, up.
    int sideOf(std::ptrdiff_t d) const { return d == m_h + 2 ? 0 : d == -(m_h + 2) ? 1 : d == 1 ? 2 : 3; }

    /// The cells of index i + d, as bits over i: what a cell d steps away holds.
    static Bits at(Bits b, std::ptrdiff_t d) { return d >= 0 ? b >> d : b << -d; }

    /// mayMove for every cell at once, worked out on first use; null when the board does not fit
    /// (too many cells or colours). The same shapes as sideMasks, a bit a cell and a word a
    /// colour, so colours never share a bit here.
    const Bits* candidates() const
    {
        if (!m_fits)
            return nullptr;
        if (m_candidatesDone)
            return &m_candidates;
        m_candidatesDone = true;
        const std::ptrdiff_t S = m_h + 2;
        // The partner k steps away: movable, on no dog's path, and on the river exactly when e is.
        const std::ptrdiff_t step[4] = {S, -S, 1, -1};
        const Bits partner = m_movable & ~m_dog;
        Bits partnerOk[4];
        for (int k = 0; k < 4; ++k)
            partnerOk[k] = at(partner, step[k]) & ~(m_river ^ at(m_river, step[k]));
        for (int c = 0; c < m_nColours; ++c) {
            const Bits j = m_colours[c].join;
            const Bits r = at(j, S), l = at(j, -S), d = at(j, 1), u = at(j, -1);
            const Bits lineR = r & at(j, 2 * S), lineL = l & at(j, -2 * S);
            const Bits lineD = d & at(j, 2), lineU = u & at(j, -2);
            const Bits lineLR = l & r, lineUD = u & d;
            const Bits sqDR = d & r & at(j, 1 + S), sqDL = d & l & at(j, 1 - S);
            const Bits sqUL = u & l & at(j, -1 - S), sqUR = u & r & at(j, -1 + S);
            // The shapes at the partner's cell that do not use the side e comes from.
            const Bits fromL = lineR | lineD | lineUD | lineU | sqDR | sqUR;
            const Bits fromR = lineL | lineD | lineUD | lineU | sqDL | sqUL;
            const Bits fromU = lineR | lineLR | lineL | lineD | sqDR | sqDL;
            const Bits fromD = lineR | lineLR | lineL | lineU | sqUL | sqUR;
            const Bits key = m_colours[c].key;
            // A swap of plain e with a partner of another colour matches when e's colour makes a
            // shape at the partner's cell that leaves out e's side; with a partner of its own
            // colour the board is as it was, so when the partner's cell is in a shape already.
            const Bits any = fromL | fromR | fromU;
            const Bits from[4] = {fromL, fromR, fromU, fromD};
            for (int k = 0; k < 4; ++k)
                m_sure[k] |= key & at(((from[k] & ~key) | (any & key)) & ~m_dog, step[k]);
        }
        Bits found = 0;
        for (int k = 0; k < 4; ++k)
            found |= partnerOk[k] & m_sure[k];
        m_candidates = (m_movable & m_special) | (found & m_movable & ~m_special);
        return &m_candidates;
    }

    bool contains(int x, int y) const { return x >= 1 && y >= 1 && x <= m_w && y <= m_h; }
    size_t idx(int x, int y) const { return size_t(x) * size_t(m_h + 2) + size_t(y); }
    int m_w, m_h;
    static constexpr size_t kInline = 128;
    int m_inline[3 * kInline];
    std::vector<int> m_store;
    int* m_key;
    int* m_join; ///< m_key, 0 on a dog's path
    int* m_flags;
    /// Four a board cell, worked out column by column as mayMove reaches them: see sideMasks.
    mutable std::unique_ptr<std::uint64_t[]> m_sides;
    mutable int m_sidesDone = 0; ///< the columns worked out, from the first
    /// The picture as bits (see candidates), while m_fits.
    bool m_fits = false;
    Bits m_movable = 0, m_special = 0, m_river = 0, m_dog = 0;
    Colour m_colours[kMaxColours];
    int m_nColours = 0;
    mutable Bits m_candidates = 0;
    /// By side (as step in candidates): the plain elements whose swap with the partner on that
    /// side matches (swapMatchesAt, the partner's movability aside).
    mutable Bits m_sure[4] = {};
    mutable bool m_candidatesDone = false;
};

} // namespace board::detail
