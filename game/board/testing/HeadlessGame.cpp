/*
 * Plays a stage from construction to its end with the fall driver on. The constructor loads the
 * map, attaches the level state to the scene, fills the board and runs frames to the first settle.
 * After that, step picks a move and play applies it and runs the scene until idle, so each call
 * starts from a resting board unless the frames ran out. boardHash and problems then read the
 * result.
 */
#include "game/board/testing/HeadlessGame.h"

#include "game/board/BoardValidate.h"
#include "game/board/MapLoader.h"
#include "game/board/eliminateLogic.h"
#include "game/board/testing/BoardHash.h"

namespace board {

// The bot draws from its own generator, seeded differently, so picking moves does not shift the
// random numbers the board receives.
HeadlessGame::HeadlessGame(
    const BoardTables& tables, int stageId, std::uint64_t seed, std::optional<int> subType, const std::string& resRoot)
    : m_random(seed), m_botRandom(seed ^ 0x9e3779b97f4a7c15ull)
{
    m_data = std::make_unique<eliminateData>(stageId, subType, BoardEnv{tables, m_scene, m_random, 30, resRoot});
    m_map = loadLevelMap(m_data->getMapFile());
    if (!m_map)
        return;
    m_scene.attach(m_data.get());
    m_data->initElmeData(*m_map);
    // Has to follow attach: without level data it returns without making a driver.
    m_scene.enableFallDriver();
    m_scene.checkSpace(std::nullopt, std::nullopt);
    m_ok = m_scene.runUntilIdle(20000);
}

std::vector<BotMove> HeadlessGame::legalMoves() { return board::legalMoves(*m_data); }

std::optional<BotMove> HeadlessGame::pickMove(BotMode mode) { return board::pickMove(*m_data, mode, m_botRandom); }

bool HeadlessGame::play(const BotMove& move, int maxFrames)
{
    // A tap has no swap to resolve, so the step cost and the start of the move, which swap handles
    // itself, are done here.
    if (move.tap) {
        if (!m_data->judgeStageLimit())
            return false;
        m_data->triggerSpecEff(move.x1, move.y1, true);
        m_data->deductStep();
        m_scene.moveStarted();
    } else {
        // The result is not used: a refused or unmatched swap still runs frames and can return
        // true.
        m_scene.swap(move.x1, move.y1, move.x2, move.y2);
    }
    return m_scene.runUntilIdle(maxFrames);
}

bool HeadlessGame::step(BotMode mode, int maxFrames)
{
    if (!m_ok || over())
        return false;
    std::optional<BotMove> m = pickMove(mode);
    // With no legal move the step is spent on a reshuffle, and no step is deducted here.
    if (!m) {
        m_scene.updateAllMap();
        return m_scene.runUntilIdle(maxFrames);
    }
    return play(*m, maxFrames);
}

bool HeadlessGame::over() const { return m_scene.exitCount > 0 || m_data->judgeIsWin() || m_data->judgeIsDie(); }

std::uint64_t HeadlessGame::boardHash() const { return board::boardHash(*m_data, m_scene.score); }

std::vector<std::string> HeadlessGame::problems() const
{
    std::vector<std::string> out = validateBoard(*m_data);
    if (m_scene.bracket != 0)
        out.push_back("animation brackets left open: " + std::to_string(m_scene.bracket));
    if (m_scene.hideActionNum > 0)
        out.push_back("animations still counted: " + std::to_string(m_scene.hideActionNum));
    if (m_scene.endDuringApply)
        out.push_back("an animation ended inside the apply pass");
    return out;
}

std::vector<StageRef> authoredStages(const BoardTables& tables)
{
    std::vector<StageRef> out;
    for (const Value& st : *tables.getAllData(tablePath::level_all))
        out.push_back({st["CheckpointId"].get<int>(), std::nullopt});
    for (const Value& st : *tables.getAllData(tablePath::level_all_activity))
        out.push_back({st["CheckpointId"].get<int>(), levelType::worldBoss});
    return out;
}

} // namespace board
