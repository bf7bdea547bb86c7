#pragma once
// The per-frame fall driver of the battle scene: the fall pass gives every element its final cell
// at once; the driver shows the fall. Each frame it moves every falling tile one cell-sized step
// at a time toward its final cell, lets one element at a time move toward any cell, lands the
// ones that arrive, calls the recovery when nothing can move, and settles the board once nothing
// moves. It works on the level state alone; what it needs of the scene and its view are hooks.
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "game/board/EndPosList.h"
#include "game/board/eliminateData.h"

namespace board {

struct FallDriverHooks {
    /// The scene's fall pass; true when anything was set falling or moving.
    std::function<std::optional<bool>()> checkSpace;
    std::function<void()> moveEndEvent;
    std::function<void()> showTriggerImg_statr;
    /// The stuck-board recovery; empty: the driver's own (gameErrorDis below).
    std::function<void()> gameErrorDis;
    std::function<void(int state)> updateGameState;
    std::function<void()> stopIdleAc;
    std::function<void(const IdleHint&)> idleRemindAction;
    std::function<void(bool autoSkip)> skipBattleEndAction;
    std::function<void(grid&)> updateElemNumView;
};

/// The cells whose tiles wait this frame. A frame holds a handful, so a flat list, kept across
/// frames.
class WaitCells {
public:
    void insert(std::pair<int, int> c)
    {
        if (!count(c))
            m_cells.push_back(c);
    }
    bool count(std::pair<int, int> c) const { return std::find(m_cells.begin(), m_cells.end(), c) != m_cells.end(); }
    bool empty() const { return m_cells.empty(); }
    void clear() { m_cells.clear(); }

private:
    std::vector<std::pair<int, int>> m_cells;
};

class fallDriver {
public:
    fallDriver(eliminateData& data, FallDriverHooks hooks);

    /// One frame; dt in seconds.
    void update(double dt);
    /// The next step of E from cell (x, y): end position, direction and portal mark; nothing
    /// when no step is possible.
    void findDropPos(grid& E, int x, int y);
    void setIdleTIme(std::optional<double> t = std::nullopt) { idleTime = t.value_or(0); }
    bool canReceive(int x, int y, bool strict) const;
    bool blockedByWaiting(const grid& E, const WaitCells& waitSet) const;
    bool diagonalCrossing(const grid& E) const;
    /// The cell under a tile at pixel position (px, py).
    std::pair<int, int> cellUnder(double px, double py) const;
    /// Puts every element back on its own cell and drops all fall bookkeeping, then a fresh
    /// fall pass. The level state's cells are final after each fall pass, so the safe place for
    /// a stuck tile is its own cell.
    void gameErrorDis();

    /// A column release asked for while the battle state is onAction: kept and let go in the
    /// first frame out of that state, so the column's queued elements are never stranded.
    void keepRelease(double speed, int column) { m_releases.emplace_back(speed, column); }
    std::size_t keptReleases() const { return m_releases.size(); }

    /// True while something falls, lands or waits.
    bool busy() const { return m_busy; }

    EndPosList _endPosList;
    double idleTime = 0;
    bool isEndUpdateGid = false;
    bool _isInit = false;
    std::optional<double> _endAutoTime;
    int _state = gameState::nor;
    int hideActionNum = 0;
    bool _triggerComplete = false;
    bool _isOver = false;
    /// Frames in which the stuck-board recovery ran (for tests and the soak).
    int recoveries = 0;
    /// Recoveries in the frame right after another one (the recovery must not fire every frame).
    int repeatedRecoveries = 0;

private:
    void stepOrLand(grid& E);
    void pickMovers();
    void moveMovers();
    void settle();
    bool liveNode(const grid& E) const;
    void leaveBackEnd(grid& E);

    eliminateData& m_data;
    FallDriverHooks m_hooks;
    bool m_busy = false;
    bool m_portalFrame = false;
    bool m_anyMoved = false;
    bool m_recoveredLastFrame = false;
    WaitCells m_wait;
    /// The frame's movers, from pickMovers to moveMovers; no cell leaves the board in between.
    std::vector<grid*> m_movers;
    /// moveMovers' per-mover go marks and pickMovers' cancelled steps, kept across frames.
    std::vector<char> m_go;
    std::vector<grid*> m_cancelled;
    /// The cells of the step-end lists' entries, as pickMovers found them.
    std::vector<grid*> m_listed;
    std::vector<std::pair<double, int>> m_releases;
};

} // namespace board
