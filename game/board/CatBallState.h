#pragma once
// The cat balls on the element layer, in the order they came. Each move every ball that can act
// jumps onto a free element of its colour, which it eats (not collected) and becomes; the handle
// follows it. Held by the level state, which forwards trigger_catBall here; the balls are named
// by handle, so the state copies as a value.
#include <vector>

#include "game/board/CellRef.h"

namespace board {

class eliminateData;

class CatBallState {
public:
    /// A ball that came on the board (built, dropped in, or made by a boss's attack).
    void addBall(CellRef ball) { catBallList.push_back(ball); }
    /// Drops the ball standing at (x, y) (it was collected); nothing when none does.
    void removeBallAt(const eliminateData& board, int x, int y);
    const std::vector<CellRef>& getCatBallList() const { return catBallList; }

    /// The stage step waits for the moving belts to end (`_waitCatBall`); takeWait answers and clears it.
    void waitForBelts() { _waitCatBall = true; }
    bool takeWait()
    {
        const bool wait = _waitCatBall;
        _waitCatBall = false;
        return wait;
    }

    /// One move of the balls, the batch in one "changeGameState" bracket.
    void trigger(eliminateData& board);

private:
    std::vector<CellRef> catBallList;
    bool _waitCatBall = false;
};

} // namespace board
