#pragma once
// The mole stage: which mole comes up, how many holes and moles the stage has, the countdowns
// of its coming up and hopping, and the burrows on the floor layer. One mole comes up per move
// (after monsOutSetp moves, every monsUpCd moves) into a free burrow; once all have, they hop
// between burrows every move. Held by the level state, which forwards trigger_gophers here; the
// burrows are named by handle, so the state copies as a value.
#include <vector>

#include "game/board/CellRef.h"

namespace board {

class eliminateData;

class MoleState {
public:
    /// The stage row: the mole's tile offset, holes, moles, moves between comings up, moves before the first.
    void configure(int monsterId, int holeNum, int monsterNum, int monsUpCd, int monsOutSetp);
    /// A burrow on the floor layer (board order).
    void addBurrow(CellRef floor) { burrowList.push_back(floor); }
    /// The map's burrows override the row's hole count; true when they differ.
    bool fitHolesToBurrows();
    /// A mole was collected: one fewer on the board and to come.
    void moleCollected();
    int getCurMonsterNum() const { return curMonsterNum; }
    int getMonsterNum() const { return monsterNum; }

    /// One move of the moles, in one "changeGameState" bracket when any comes up or hops.
    void trigger(eliminateData& board);

private:
    /// The burrows by their draw (stable): every handle must resolve.
    void sortBurrows(const eliminateData& board);
    /// Hops: the moles that were taken up come down in the burrows of the new draw.
    void hopDown(eliminateData& board, const std::vector<int>& gids, double seconds);
    static void becomeMole(eliminateData& board, grid& cell, int gid);

    int monsterId = 0;
    int holeNum = 0;
    int monsterNum = 0; ///< moles still to come up
    int monsUpCd = 0;
    int monsOutSetp = 0;
    int curMonUpCd = 0;
    int curMonsterNum = 0;           ///< moles on the board
    std::vector<CellRef> burrowList; ///< the floor cells of the burrows, in board order
};

} // namespace board
