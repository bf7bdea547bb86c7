/*
 * Plays hinted moves without a fall driver, so falls settle inside a single frame of the scene.
 * The constructor builds and settles the first board, and each move then leaves the scene idle for
 * the next one unless the frame limit is reached.
 */
#include "game/board/testing/ModelGame.h"

#include "game/board/BoardConstants.h"
#include "game/board/MapLoader.h"
#include "game/board/eliminateLogic.h"
#include "game/board/testing/BoardHash.h"

namespace board {

ModelGame::ModelGame(const BoardTables& tables, int stageId, std::uint64_t seed, const std::string& resRoot)
    : m_random(seed)
{
    m_data = std::make_unique<eliminateData>(stageId, std::nullopt, BoardEnv{tables, m_scene, m_random, 30, resRoot});
    m_map = loadLevelMap(m_data->getMapFile());
    m_scene.attach(m_data.get());
    if (m_map)
        m_data->initElmeData(*m_map);
    // Adds 1073741824 steps, so a long run does not end on the step limit.
    m_data->addSetp(1 << 30);
    m_scene.checkSpace(std::nullopt, std::nullopt);
    m_scene.runUntilIdle();
}

void playHintedMove(eliminateData& data, HeadlessBattle& scene)
{
    if (!eliminateLogic::judgeIsDeathMap(data.getElemList(), data)) {
        IdleHint h = data.getIdleInfo();
        if (!h.dir) {
            data.triggerSpecEff(h.x, h.y, true);
        } else {
            // Each comparison counts as 0 or 1: right gives dx 1, left -1, up or down 0. Up gives
            // dy -1, as y grows downwards.
            const int dx = (*h.dir == elmeChange::right) - (*h.dir == elmeChange::left);
            const int dy = (*h.dir == elmeChange::down) - (*h.dir == elmeChange::up);
            scene.swap(h.x, h.y, h.x + dx, h.y + dy);
        }
    } else {
        data.globals.CUR_UPDATE_MAP = 0;
        scene.updateAllMap();
    }
    scene.runUntilIdle();
}

void ModelGame::move() { playHintedMove(*m_data, m_scene); }

std::uint64_t ModelGame::boardHash() const { return board::boardHash(*m_data, m_scene.score); }

} // namespace board
