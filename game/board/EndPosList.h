#pragma once
// The fall driver's step-end lists: a step's end pixel position -> the elements whose current
// step ends there, in the order they were added, the positions in ascending order. One flat
// vector sorted by position, kept across frames: a step's start and end touch no allocator once
// the vector has grown to the board's falls.
#include <algorithm>
#include <utility>
#include <vector>

#include "game/board/grid.h"

namespace board {

class EndPosList {
public:
    using Pos = std::pair<double, double>;
    struct Entry {
        Pos pos;
        GridPtr cell;
    };

    /// After every element already listed at pos.
    void add(Pos pos, GridPtr cell)
    {
        auto at = std::upper_bound(
            m_entries.begin(), m_entries.end(), pos, [](const Pos& p, const Entry& e) { return p < e.pos; });
        m_entries.insert(at, Entry{pos, std::move(cell)});
    }
    /// Takes c off the list at pos; the others keep their order.
    void remove(Pos pos, const grid* c)
    {
        auto [from, to] = range(pos);
        m_entries.erase(std::remove_if(from, to, [c](const Entry& e) { return e.cell.get() == c; }), to);
    }
    bool empty() const { return m_entries.empty(); }
    void clear() { m_entries.clear(); }

    /// Every entry, by position; those of one position stand together in the order they came.
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    using It = std::vector<Entry>::iterator;
    std::pair<It, It> range(Pos pos)
    {
        It from = std::lower_bound(
            m_entries.begin(), m_entries.end(), pos, [](const Entry& e, const Pos& p) { return e.pos < p; });
        It to = from;
        while (to != m_entries.end() && to->pos == pos)
            ++to;
        return {from, to};
    }

    std::vector<Entry> m_entries;
};

} // namespace board
