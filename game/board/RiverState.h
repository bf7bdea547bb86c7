#pragma once
// The river stage: the river's own drop table and its entry and exit cells. Each move every cell
// of the river path moves one cell downstream from each entry; what stood on an exit leaves the
// board and each entry gets a new element from the river's table. Held by the level state,
// which forwards trigger_river, onRiverMoveEnd and createRiverNewGird here; a value, copied with
// the board.
#include <optional>
#include <utility>
#include <vector>

#include "game/board/SpawnState.h"
#include "game/board/grid.h"

namespace board {

class eliminateData;

class RiverState {
public:
    using Cells = std::vector<std::pair<int, int>>;

    /// The stage row's river table: element ids and their rates.
    void setDropTable(std::vector<int> elems, std::vector<double> rates);
    const std::vector<int>& getRiverElem() const { return riverElem; }
    const std::vector<double>& getRiverElemRate() const { return riverElemRate; }
    /// The cumulative chances the river's new elements are drawn from (empty off a river stage).
    void setChance(std::vector<ChanceEntry> chance) { _chance_river = std::move(chance); }
    /// An entry or an exit of the map's river marks.
    void addEntry(int x, int y) { addTo(river_in, x, y); }
    void addExit(int x, int y) { addTo(river_out, x, y); }
    const std::optional<Cells>& getRiverIn() const { return river_in; }
    const std::optional<Cells>& getRiverOut() const { return river_out; }
    /// Entries and exits both marked: the river moves.
    bool flows() const { return river_in && river_out; }

    /// The stage step: shifts the river and, after the animation, settles it, in one
    /// "changeGameState" bracket; the cat balls, dogs and oil tanks wait for its end.
    void shift(eliminateData& board);
    /// One shift from every entry (no cell), or the chain's next step from `at`: the cells that
    /// moved go into `moved`.
    bool trigger(eliminateData& board, std::vector<CellRef>& moved, std::optional<std::pair<int, int>> at, int lastDir);
    /// The shift's end: the moved cells take their new slots, the entries new elements.
    void onMoveEnd(eliminateData& board, const std::vector<CellRef>& moved);
    /// A new element from the river's table (nullptr without one).
    GridPtr newCell(eliminateData& board) const;
    bool isWaiting() const { return _waitRiverAction; }

private:
    static void addTo(std::optional<Cells>& cells, int x, int y)
    {
        if (!cells)
            cells.emplace();
        cells->emplace_back(x, y);
    }

    std::vector<int> riverElem;
    std::vector<double> riverElemRate;
    std::vector<ChanceEntry> _chance_river;
    std::optional<Cells> river_in;
    std::optional<Cells> river_out;
    bool _waitRiverAction = false;
};

} // namespace board
