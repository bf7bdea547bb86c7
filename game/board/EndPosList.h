#pragma once
// The fall driver's step-end lists: a step's end pixel position -> the elements whose current
// step ends there, in the order they were added, the positions in ascending order. The elements
// are named by handle: the list keeps no cell alive, and one that is gone is dropped at the
// driver's next walk of the list. One flat vector sorted by position, kept across frames: a
// step's start and end touch no allocator once the vector has grown to the board's falls.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "game/board/CellRef.h"

namespace board {

class EndPosList {
public:
    using Pos = std::pair<double, double>;
    struct Entry {
        Pos pos;
        CellRef cell;
    };

    /// After every element already listed at pos.
    void add(Pos pos, CellRef cell)
    {
        auto at = std::upper_bound(
            m_entries.begin(), m_entries.end(), pos, [](const Pos& p, const Entry& e) { return p < e.pos; });
        m_entries.insert(at, Entry{pos, cell});
    }
    /// Takes the cell with c's id off the list at pos (its life may have moved on since it was
    /// added); the others keep their order.
    void remove(Pos pos, CellRef c)
    {
        auto [from, to] = range(pos);
        m_entries.erase(std::remove_if(from, to, [c](const Entry& e) { return e.cell.id == c.id; }), to);
    }
    /// Puts in cells the cell of every entry, in order, as find gives it (a handle -> the cell or
    /// nullptr); an entry whose cell is gone is dropped, the others keeping their order.
    template <class Find, class Cell>
    void resolve(Find&& find, std::vector<Cell*>& cells)
    {
        cells.clear();
        std::size_t kept = 0;
        for (const Entry& e : m_entries)
            if (Cell* c = find(e.cell)) {
                m_entries[kept++] = e;
                cells.push_back(c);
            }
        m_entries.resize(kept);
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
