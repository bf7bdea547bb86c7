#include "game/board/testing/HeadlessGame.h"

#include "game/board/BoardValidate.h"
#include "game/board/MapLoader.h"
#include "game/board/eliminateLogic.h"
#include "game/board/testing/BoardHash.h"

namespace board {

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
    m_scene.enableFallDriver();
    m_scene.checkSpace(std::nullopt, std::nullopt);
    m_ok = m_scene.runUntilIdle(20000);
}

std::vector<BotMove> HeadlessGame::legalMoves()
{
    std::vector<BotMove> out;
    CellGrid& list = m_data->getElemList();
    for (int y = 1; y <= list.height(); ++y)
        for (int x = 1; x <= list.width(); ++x) {
            grid* a = list.get(x, y);
            if (!a || a->empty() || a->isClear() || !a->isCanMove(m_data.get()))
                continue;
            if (a->isCanClick())
                out.push_back({x, y, x, y, true});
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                grid* b = list.get(x + dx, y + dy);
                if (!b || b->empty() || b->isClear() || !b->isCanMove(m_data.get()))
                    continue;
                const bool ma = a->isOnMOve_, mb = b->isOnMOve_;
                if (m_data->isChangeElem({x, y, x + dx, y + dy}, true))
                    out.push_back({x, y, x + dx, y + dy, false});
                a->isOnMOve_ = ma;
                b->isOnMOve_ = mb;
            }
        }
    return out;
}

std::optional<BotMove> HeadlessGame::pickMove(BotMode mode)
{
    if (mode == BotMode::Hint) {
        if (eliminateLogic::judgeIsDeathMap(m_data->getElemList(), *m_data))
            return std::nullopt;
        IdleHint h = m_data->getIdleInfo();
        if (!h.dir)
            return BotMove{h.x, h.y, h.x, h.y, true};
        const int dx = (*h.dir == elmeChange::right) - (*h.dir == elmeChange::left);
        const int dy = (*h.dir == elmeChange::down) - (*h.dir == elmeChange::up);
        return BotMove{h.x, h.y, h.x + dx, h.y + dy, false};
    }
    std::vector<BotMove> moves = legalMoves();
    if (moves.empty())
        return std::nullopt;
    if (mode == BotMode::Random)
        return moves[std::size_t(m_botRandom.uniform(0, int(moves.size()) - 1))];
    // Best: the swap whose two runs clear the most cells; specials count as large clears.
    CellGrid& list = m_data->getElemList();
    std::size_t best = 0;
    int bestScore = -1;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const BotMove& m = moves[i];
        int score = 0;
        if (m.tap) {
            score = 9;
        } else {
            GridPtr a = list.ptr(m.x1, m.y1), b = list.ptr(m.x2, m.y2);
            const bool ma = a->isOnMOve_, mb = b->isOnMOve_;
            eliminateLogic::changePos(a, b, list, true);
            score = int(eliminateLogic::judgeObjIsEliminate(a, list, false, m_data.get()).size()
                + eliminateLogic::judgeObjIsEliminate(b, list, false, m_data.get()).size());
            if (a->isCanClick())
                score += 9;
            if (b->isCanClick())
                score += 9;
            eliminateLogic::changePos(a, b, list, false);
            a->isOnMOve_ = ma;
            b->isOnMOve_ = mb;
        }
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return moves[best];
}

bool HeadlessGame::play(const BotMove& move, int maxFrames)
{
    if (move.tap) {
        if (!m_data->judgeStageLimit())
            return false;
        m_data->triggerSpecEff(move.x1, move.y1, true);
        m_data->deductStep();
        m_scene.moveStarted();
    } else {
        m_scene.swap(move.x1, move.y1, move.x2, move.y2);
    }
    return m_scene.runUntilIdle(maxFrames);
}

bool HeadlessGame::step(BotMode mode, int maxFrames)
{
    if (!m_ok || over())
        return false;
    std::optional<BotMove> m = pickMove(mode);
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
