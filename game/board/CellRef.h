#pragma once
// A handle to a cell of the board: the cell's id and the life it had when the handle was taken.
// Lists and delayed calls hold handles, never the cell, so what they name can die without them
// keeping it alive; the board's CellIndex resolves a handle only while the cell stands in a slot
// of one of its layers and has not been emptied since.
#include <cstdint>
#include <vector>

namespace board {

class grid;
class eliminateData;

struct CellRef {
    std::uint32_t id = 0; ///< 0: no cell
    std::uint32_t life = 0;

    explicit operator bool() const { return id != 0; }
    friend bool operator==(const CellRef&, const CellRef&) = default;
};

/// The cells standing in the board's slots, by id. Ids are handed out once per level state, so a
/// handle to a cell that is gone can never name another.
class CellIndex {
public:
    CellIndex() = default;
    CellIndex& operator=(const CellIndex&) = delete;

    /// Gives c its id before it stands on the board (a queued element a list must hold).
    void name(grid& c);
    /// A slot now holds c (a cell may stand in two slots for the length of a swap).
    void enter(grid& c);
    /// A slot no longer holds c.
    void leave(grid& c);
    /// The cell, or nullptr when it left the board or was emptied after the handle was taken.
    grid* find(CellRef r) const;
    /// The cell while it stands in a slot, emptied since the handle was taken or not.
    grid* standing(CellRef r) const;
    /// For a copy of the level state: every id names the clone `to` gives of its cell.
    template <class To>
    void pointAt(To&& to)
    {
        for (grid*& c : m_cells)
            if (c)
                c = to(c);
    }

private:
    // The level state's copy only, which points it at the clones at once.
    friend class eliminateData;
    CellIndex(const CellIndex&) = default;
    std::vector<grid*> m_cells{nullptr}; ///< by id; id 0 names no cell
};

} // namespace board
