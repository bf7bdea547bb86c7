#pragma once
// One layer's cells over every position of the map, indexed (x, y) from 1. Every position holds
// a cell (a board cell or a placeholder) once the board is built; outside the map gives nullptr.
// The layer owns its cells and tells the board's index which cells stand in it, so a handle to a
// cell resolves exactly while the cell holds a slot.
#include <vector>

#include "game/board/grid.h"
#include "game/shell/Assert.h"

namespace board {

class CellGrid {
public:
    CellGrid() = default;
    CellGrid(int width, int height, CellIndex* index = nullptr)
        : m_w(width), m_h(height), m_cells(size_t(width) * height), m_index(index)
    {
    }
    CellGrid& operator=(const CellGrid&) = delete;
    CellGrid(CellGrid&&) = default;
    /// Only an empty layer is replaced: its cells would otherwise stay in the index.
    CellGrid& operator=(CellGrid&& o) noexcept
    {
        leaveAll();
        m_w = o.m_w;
        m_h = o.m_h;
        m_cells = std::move(o.m_cells);
        m_index = o.m_index;
        o.m_cells.clear();
        o.m_w = o.m_h = 0;
        return *this;
    }
    ~CellGrid() { leaveAll(); }

    int width() const { return m_w; }
    int height() const { return m_h; }
    // Two unsigned compares in place of four: every look-up of every pass starts here.
    bool contains(int x, int y) const { return unsigned(x) - 1u < unsigned(m_w) && unsigned(y) - 1u < unsigned(m_h); }
    /// nullptr outside the map.
    grid* get(int x, int y) const { return contains(x, y) ? m_cells[idx(x, y)].get() : nullptr; }
    /// The cell of slot i, the slots counted column by column from (1, 1) as get() reads them:
    /// for a walk over the whole layer without a bounds test per cell.
    grid* slot(size_t i) const { return m_cells[i].get(); }
    /// The shared cell; an empty pointer outside the map.
    GridPtr ptr(int x, int y) const { return contains(x, y) ? m_cells[idx(x, y)] : GridPtr(); }
    /// For a copy of the level state: every slot holds the clone `to` gives of its cell, and the
    /// copy's index (already naming the clones) stands in for the source's.
    template <class To>
    void pointAt(CellIndex* index, To&& to)
    {
        for (GridPtr& c : m_cells)
            if (c)
                c = to(c.get());
        m_index = index;
    }
    /// The cell must already name (x, y): a slot and its cell's coordinates never disagree.
    void set(int x, int y, GridPtr cell)
    {
        LUMBROOK_ASSERT(contains(x, y), "a cell set outside its layer");
        LUMBROOK_ASSERT(!cell || (cell->getX() == x && cell->getY() == y), "a cell set in a slot it does not name");
        if (!contains(x, y))
            return;
        GridPtr& slot = m_cells[idx(x, y)];
        if (slot == cell)
            return;
        if (m_index && cell)
            m_index->enter(*cell);
        if (m_index && slot)
            m_index->leave(*slot);
        slot = std::move(cell);
    }

private:
    // The level state's copy only: shares the cells and the index until pointAt.
    friend class eliminateData;
    CellGrid(const CellGrid&) = default;

    size_t idx(int x, int y) const { return size_t(x - 1) * m_h + size_t(y - 1); }
    void leaveAll()
    {
        if (m_index)
            for (const GridPtr& c : m_cells)
                if (c)
                    m_index->leave(*c);
    }
    int m_w = 0, m_h = 0;
    std::vector<GridPtr> m_cells;
    CellIndex* m_index = nullptr;
};

} // namespace board
