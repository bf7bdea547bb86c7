#pragma once
// The dogs on the top object layer, in board order. A dog that was hit runs along the dog path
// (right first, then left, down, up, never back nor twice over a cell) until its cover is gone
// or the path ends. Held by the level state, which forwards trigger_dog here; the dogs are named
// by handle, so the state copies as a value.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "game/board/CellRef.h"

namespace board {

class eliminateData;

class DogState {
public:
    void addDog(CellRef dog) { dogList.push_back(dog); }
    /// Drops the dog standing as `dog` (it turned into an element); nothing when none does.
    void removeDog(const eliminateData& board, const grid& dog);
    const std::vector<CellRef>& getDogList() const { return dogList; }

    /// One move of the dogs: every hit dog runs, the batch in one "changeGameState" bracket.
    void trigger(eliminateData& board);

private:
    /// The next cell of a dog's run and its direction in `dir`; absent when it stops.
    static std::optional<std::pair<int, int>> dogNext(
        const eliminateData& board, const grid& dog, int lastDir, int& dir);
    /// One step of a run; the last dog to stop closes the bracket.
    static void dogStep(
        eliminateData& board, CellRef dog, std::pair<int, int> to, int dir, std::shared_ptr<int> running);

    std::vector<CellRef> dogList;
};

} // namespace board
