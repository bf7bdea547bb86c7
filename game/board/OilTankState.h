#pragma once
// The oil tanks and their spill: after oilStartStep moves, every oilUpdateCd moves each tank lays
// oilOutMinNum to oilOutMaxNum stains on clearable, uncovered elements. Held by the level state,
// which forwards trigger_oilTank here; the tanks are named by handle, so the state copies as a value.
#include <optional>
#include <utility>
#include <vector>

#include "game/board/CellRef.h"

namespace board {

class eliminateData;

class OilTankState {
public:
    /// The stage row's "oil" entry: start, countdown, stains per tank (least, most).
    void setSpill(std::optional<int> startStep, std::optional<int> updateCd, std::optional<int> outMin,
        std::optional<int> outMax);
    /// A tank that came on the board (built or dropped in).
    void addTank(CellRef tank) { oilTank.push_back(tank); }
    const std::vector<CellRef>& getOilTank() const { return oilTank; }
    std::optional<int> getOilStartStep() const { return oilStartStep; }
    std::optional<int> getOilUpdateCd() const { return oilUpdateCd; }
    std::optional<int> getOilOutMinNum() const { return oilOutMinNum; }
    std::optional<int> getOilOutMaxNum() const { return oilOutMaxNum; }
    std::optional<int> getCurOilCd() const { return curOilCd; }

    /// One move of the tanks: counts down, and on a spill's move animates the tanks and lays the
    /// stains, in one "changeGameState" bracket when any tank plays.
    void trigger(eliminateData& board);

private:
    /// Counts the move; true when the tanks spill on it.
    bool countDown();
    static void layStains(eliminateData& board, const std::vector<std::pair<int, int>>& cells, bool bracketed);

    std::vector<CellRef> oilTank;
    std::optional<int> oilStartStep;
    std::optional<int> oilUpdateCd;
    std::optional<int> oilOutMinNum;
    std::optional<int> oilOutMaxNum;
    std::optional<int> curOilCd;
};

} // namespace board
