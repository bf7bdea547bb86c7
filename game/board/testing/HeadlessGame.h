#pragma once
// Headless play of a whole stage: the real board code under the stand-in battle scene, the fall
// driver showing every fall at 1/60 s frames, and a bot that picks legal swaps. The same stage,
// seed and moves give the same board hash after every move. Moves come from the one move picker.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/board/BoardRandom.h"
#include "game/board/BoardTables.h"
#include "game/board/MovePicker.h"
#include "game/board/eliminateData.h"
#include "game/board/testing/HeadlessBattle.h"

namespace board {

/// A stage as the battle opens it: its layout id, and subType 7 for a world-boss layout.
struct StageRef {
    int id;
    std::optional<int> subType;
};

/// Every stage of the stage table, then every world-boss stage, in table order.
std::vector<StageRef> authoredStages(const BoardTables& tables);

class HeadlessGame {
public:
    /// Builds the stage (layout id; subType 7 for a world-boss layout) and runs to the first
    /// settle. ok() is false when the stage could not be built.
    HeadlessGame(const BoardTables& tables, int stageId, std::uint64_t seed, std::optional<int> subType = std::nullopt,
        const std::string& resRoot = {});

    bool ok() const { return m_ok; }
    /// Every legal swap that clears something, in board order, plus taps on specials.
    std::vector<BotMove> legalMoves();
    std::optional<BotMove> pickMove(BotMode mode);
    /// Plays one move (a reshuffle when none is legal) and runs frames until the turn has ended;
    /// false when the frames ran out first.
    bool play(const BotMove& move, int maxFrames = 20000);
    /// Picks and plays one move; false when no move could be played or the turn did not end.
    bool step(BotMode mode, int maxFrames = 20000);
    /// Won, lost, or left (the scene's exit was asked).
    bool over() const;
    std::uint64_t boardHash() const;
    /// Broken invariants after a settled move; empty when sound.
    std::vector<std::string> problems() const;

    eliminateData& data() { return *m_data; }
    HeadlessBattle& scene() { return m_scene; }
    SeededRandom& random() { return m_random; }
    long frames() const { return m_scene.frame(); }

private:
    HeadlessBattle m_scene;
    SeededRandom m_random;
    SeededRandom m_botRandom;
    std::unique_ptr<eliminateData> m_data;
    std::unique_ptr<BoardTiles> m_map;
    bool m_ok = false;
};

} // namespace board
