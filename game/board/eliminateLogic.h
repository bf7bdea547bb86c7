#pragma once
// The board's rules as plain functions (the design's `eliminateLogic` module): matching and
// making specials, blasts, cover damage, the apply pass, falling and refill, the move search and
// the reshuffle. They keep no state of their own; everything lives in the level state and its
// cells. Clear sets are ordered by cell key so every walk over them is the same on every run.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/board/ClearSet.h"
#include "game/board/eliminateData.h"

namespace board {

namespace eliminateLogic {

// --- Matching and making specials ---
bool canMatch(const grid* a, const grid* b, const eliminateData* data, bool dogPathTest = true);
/// e's row run, left to right.
std::vector<GridPtr> checkVertical(const GridPtr& e, const CellGrid& list, const eliminateData* data);
/// e's column run, bottom up.
std::vector<GridPtr> checkHorizontal(const GridPtr& e, const CellGrid& list, const eliminateData* data);
bool judgeIsField(int x, int y, const CellGrid& list, ClearSet& set, bool mark, const eliminateData* data,
    std::vector<GridPtr>* squareCells = nullptr);
/// The swap-time rule on the element a swap has just moved; empty when nothing clears.
ClearSet judgeObjIsEliminate(const GridPtr& e, const CellGrid& list, bool mark, const eliminateData* data);
ClearSet checkBlockGroup(const GridPtr& e, CellGrid& list, eliminateData& data);
ClearSet eliminate(CellGrid& list, eliminateData& data);
void changePos(const GridPtr& a, const GridPtr& b, CellGrid& list, bool moved);
bool judgeIsAdjacent(int px, int py, int qx, int qy);

// --- Blasts ---
ClearSet clearOnceVertical(const GridPtr& e, eliminateData& data);
ClearSet clearOnceHorizontal(const GridPtr& e, eliminateData& data);
ClearSet clearThreeAThree(const GridPtr& e, eliminateData& data);
ClearSet tenAndDire(const GridPtr& e, eliminateData& data);
ClearSet clearNAndN(const GridPtr& e, eliminateData& data, int n, int m);
ClearSet clearSixAndSix(const GridPtr& e, eliminateData& data);
ClearSet clearBigTen(const GridPtr& e, eliminateData& data);
ClearSet clearAlikeColor(const GridPtr& e, eliminateData& data);
ClearSet allObjElimin(eliminateData& data);

// --- Cover damage ---
ClearSet checkCanCollide(const GridPtr& cell, CellGrid& list, eliminateData& data);

// --- Apply pass ---
void synchroGid(eliminateData& data);

// --- Falling and refill ---
std::optional<bool> elemAi(
    eliminateData& data, std::optional<double> speed = std::nullopt, std::optional<int> column = std::nullopt);
bool judgeIsCanAfter(int x, int y, const eliminateData& data);
bool isCanDrop_point(int x, int row, eliminateData& data);
bool judgeIsHaveElemChange(const eliminateData& data);
inline bool isToEnd(double x1, double y1, double x2, double y2) { return x1 == x2 && y1 == y2; }

// --- Stage-object triggers: honey spreads, number beams raise counts ---
void triggerSpEff(const TriggerRecord& record, eliminateData& data);

// --- Icons ---
struct ElemImg {
    std::string path;
    bool sheetFrame = true; ///< a frame of the loaded sprite sheet rather than a file
};
/// The icon of a config id (target panel, collect flights, the boss's death); the level state's
/// index when given, else the element table.
ElemImg getElemImgPathById(int cfgId, const eliminateData* data, const BoardTables& tables);

// --- Hints, dead board and reshuffle ---
bool judgeIsDeathMap(CellGrid& list, eliminateData& data);
bool judgeObjIsEliminateOnDeathMap(const GridPtr& e, CellGrid& list, eliminateData& data);
/// False (after leaving the stage) past the limit; else true, and the reshuffle runs on later
/// frames; done(true) when it has finished.
bool updateAllMap(CellGrid& list, eliminateData& data, std::function<void(bool)> done);

} // namespace eliminateLogic
} // namespace board
