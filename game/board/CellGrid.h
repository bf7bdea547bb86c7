#pragma once
// One layer's cells over every position of the map, indexed (x, y) from 1. Every position holds
// a cell (a board cell or a placeholder) once the board is built; outside the map gives nullptr.
#include <vector>

#include "game/board/grid.h"
#include "game/shell/Assert.h"

namespace board {

class CellGrid {
public:
    CellGrid() = default;
    CellGrid(int width, int height) : m_w(width), m_h(height), m_cells(size_t(width) * height) {}

    int width() const { return m_w; }
    int height() const { return m_h; }
    bool contains(int x, int y) const { return x >= 1 && y >= 1 && x <= m_w && y <= m_h; }
    /// nullptr outside the map.
    grid* get(int x, int y) const { return contains(x, y) ? m_cells[idx(x, y)].get() : nullptr; }
    /// The shared cell; an empty pointer outside the map.
    GridPtr ptr(int x, int y) const { return contains(x, y) ? m_cells[idx(x, y)] : GridPtr(); }
    /// The cell must already name (x, y): a slot and its cell's coordinates never disagree.
    void set(int x, int y, GridPtr cell)
    {
        LUMBROOK_ASSERT(contains(x, y), "a cell set outside its layer");
        LUMBROOK_ASSERT(!cell || (cell->getX() == x && cell->getY() == y), "a cell set in a slot it does not name");
        if (contains(x, y))
            m_cells[idx(x, y)] = std::move(cell);
    }

private:
    size_t idx(int x, int y) const { return size_t(x - 1) * m_h + size_t(y - 1); }
    int m_w = 0, m_h = 0;
    std::vector<GridPtr> m_cells;
};

} // namespace board
