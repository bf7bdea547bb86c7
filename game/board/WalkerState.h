#pragma once
// The tower stage: the walker, its goal, and the control elements whose collecting moves it
// (counts collected, counts per step). Each move the walker takes one step along the walker's
// path per full count of a control element collected, swapping what stands in its way behind
// it; reaching the goal wins the stage. Held by the level state, which forwards trigger_def
// here; the walker is named by handle, so the state copies as a value.
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "game/board/CellRef.h"
#include "game/board/TargetState.h"

namespace board {

class eliminateData;

class WalkerState {
public:
    /// A control element of the stage row and how many of it make one step.
    void addControl(int cfgId, int num);
    const std::vector<int>& getControl() const { return control; }
    void setDefObj(CellRef walker) { defObj = walker; }
    CellRef getDefObj() const { return defObj; }
    void setGoal(int x, int y) { defObjEndPos = std::make_pair(x, y); }
    bool isGoal(int x, int y) const { return defObjEndPos && x == defObjEndPos->first && y == defObjEndPos->second; }
    /// n more of a control element collected, walked at the next step.
    void collect(int cfgId, int n) { collectList[cfgId] += n; }
    const std::map<int, int>& getCollectList() const { return collectList; }
    /// The panel's counts per step, by control element (made on first use).
    std::map<int, TargetEntry>& getDefTriggerList();
    /// The panel's entry of a control element; nullptr before the panel was made or for another id.
    TargetEntry* findDefTrigger(int cfgId);
    /// A copy's panel entries get pictures of their own, so its counting never shows on the source's panel.
    void detachPanel();

    /// The walker step: true when a step started (or a walk in progress stopped), false when the
    /// walker cannot move, absent without walker or steps. With `steps`, the walk goes on.
    std::optional<bool> trigger(eliminateData& board, std::optional<int> steps);
    /// The cat balls, dogs and oil tanks wait for the walk to end (`_waitDefAction`).
    void waitForWalk() { _waitDefAction = true; }
    bool isWaiting() const { return _waitDefAction; }

private:
    static void walkStep(eliminateData& board, int nx, int ny, int steps);
    void endWalk(eliminateData& board, bool onGoal);

    std::vector<int> control;       ///< control element ids
    std::vector<int> controlNum;    ///< collected count per step, by control
    std::map<int, int> collectList; ///< control element id -> collected, not yet walked
    std::optional<std::map<int, TargetEntry>> defTriggerList;
    CellRef defObj;                                  ///< the walker
    std::optional<std::pair<int, int>> defObjEndPos; ///< its goal
    bool _waitDefAction = false;
};

} // namespace board
