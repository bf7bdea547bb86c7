#pragma once
// The board model alone under the stand-in scene, falls settled at once: the benchmark's move
// (the hinted swap or tap, a reshuffle when the board is dead) on a stage with no step limit.
// The replay set plays the same moves, so what the benchmark times is what the replay checks.
#include <cstdint>
#include <memory>

#include "game/board/BoardRandom.h"
#include "game/board/BoardTables.h"
#include "game/board/eliminateData.h"
#include "game/board/testing/HeadlessBattle.h"

namespace board {

/// The benchmark's move on a level state and its stand-in scene: the hinted swap or tap, or a
/// reshuffle when the board is dead; then frames until it has settled.
void playHintedMove(eliminateData& data, HeadlessBattle& scene);

class ModelGame {
public:
    /// Builds the stage and settles its first board; tables outlive the game.
    ModelGame(const BoardTables& tables, int stageId, std::uint64_t seed, const std::string& resRoot);

    /// The hinted move, or a reshuffle when the board is dead; then frames until it has settled.
    void move();
    std::uint64_t boardHash() const;

    eliminateData& data() { return *m_data; }
    HeadlessBattle& scene() { return m_scene; }
    SeededRandom& random() { return m_random; }

private:
    HeadlessBattle m_scene;
    SeededRandom m_random;
    std::unique_ptr<eliminateData> m_data;
    std::unique_ptr<BoardTiles> m_map;
};

} // namespace board
