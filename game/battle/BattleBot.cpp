#include "game/battle/BattleBot.h"

#include "game/battle/eliminateGmaeScene.h"
#include "game/battle/eliminateView.h"
#include "game/board/eliminateLogic.h"
#include "platform/scene/Director.h"

namespace battle {

namespace {

bool movable(const board::grid* c, const board::eliminateData& data)
{
    return c && !c->empty() && !c->isClear() && c->isCanMove(&data);
}

/// The cells a swap would clear (both sides), with their config ids; the board is put back.
std::vector<int> clearedBy(board::eliminateData& data, const BotMove& m)
{
    std::vector<int> ids;
    board::CellGrid& list = data.getElemList();
    if (m.tap) {
        for (const auto& [key, cell] : data.previewSpecEff(m.x1, m.y1))
            ids.push_back(cell ? cell->getCfgId() : 0);
        return ids;
    }
    board::GridPtr a = list.ptr(m.x1, m.y1), b = list.ptr(m.x2, m.y2);
    const bool ma = a->isOnMOve_, mb = b->isOnMOve_;
    board::eliminateLogic::changePos(a, b, list, true);
    for (const auto& set : {board::eliminateLogic::judgeObjIsEliminate(a, list, false, &data),
             board::eliminateLogic::judgeObjIsEliminate(b, list, false, &data)})
        for (const auto& [key, cell] : set)
            ids.push_back(cell ? cell->getCfgId() : 0);
    // A special swapped in clears far more than its line shows.
    for (const board::GridPtr& e : {a, b})
        if (e->isCanClick())
            ids.insert(ids.end(), 9, 0);
    board::eliminateLogic::changePos(a, b, list, false);
    a->isOnMOve_ = ma;
    b->isOnMOve_ = mb;
    return ids;
}

} // namespace

std::optional<BotMode> botModeFromName(std::string_view name)
{
    if (name == "hint")
        return BotMode::Hint;
    if (name == "best")
        return BotMode::Best;
    if (name == "random")
        return BotMode::Random;
    if (name == "avoid")
        return BotMode::Avoid;
    return std::nullopt;
}

std::vector<BotMove> legalMoves(eliminateGmaeScene& scene)
{
    std::vector<BotMove> out;
    board::eliminateData* data = scene.data();
    if (!data)
        return out;
    board::CellGrid& list = data->getElemList();
    for (int y = 1; y <= list.height(); ++y)
        for (int x = 1; x <= list.width(); ++x) {
            board::grid* a = list.get(x, y);
            if (!movable(a, *data))
                continue;
            if (a->isCanClick())
                out.push_back({x, y, x, y, true});
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                board::grid* b = list.get(x + dx, y + dy);
                if (!movable(b, *data) || !scene.view()->canSwapPair(a, b, board::gameState::nor))
                    continue;
                const bool ma = a->isOnMOve_, mb = b->isOnMOve_;
                if (data->isChangeElem({x, y, x + dx, y + dy}, true))
                    out.push_back({x, y, x + dx, y + dy, false});
                a->isOnMOve_ = ma;
                b->isOnMOve_ = mb;
            }
        }
    return out;
}

std::optional<BotMove> pickMove(eliminateGmaeScene& scene, BotMode mode, platform::Random& random)
{
    board::eliminateData* data = scene.data();
    if (!data)
        return std::nullopt;
    if (mode == BotMode::Hint) {
        if (board::eliminateLogic::judgeIsDeathMap(data->getElemList(), *data))
            return std::nullopt;
        const board::IdleHint h = data->getIdleInfo();
        if (!h.dir)
            return BotMove{h.x, h.y, h.x, h.y, true};
        const int dx = (*h.dir == board::elmeChange::right) - (*h.dir == board::elmeChange::left);
        const int dy = (*h.dir == board::elmeChange::down) - (*h.dir == board::elmeChange::up);
        return BotMove{h.x, h.y, h.x + dx, h.y + dy, false};
    }
    const std::vector<BotMove> moves = legalMoves(scene);
    if (moves.empty())
        return std::nullopt;
    if (mode == BotMode::Random)
        return moves[random.below(static_cast<std::uint32_t>(moves.size()))];
    const auto& targets = data->getTargetList();
    std::size_t pick = 0;
    int bestScore = 0;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const std::vector<int> ids = clearedBy(*data, moves[i]);
        int score = 0;
        if (mode == BotMode::Best) {
            score = static_cast<int>(ids.size());
            for (int id : ids)
                score += targets.count(id) ? 2 : 0;
        } else {
            for (int id : ids)
                score -= targets.count(id) ? 1 : 0;
        }
        if (i == 0 || score > bestScore) {
            bestScore = score;
            pick = i;
        }
    }
    return moves[pick];
}

void queueMove(const eliminateGmaeScene& scene, const BotMove& move)
{
    const eliminateView* view = scene.view();
    if (!view)
        return;
    auto& director = platform::Director::getInstance();
    const auto from = view->cellWorldCenter(move.x1, move.y1);
    if (move.tap) {
        for (int i = 0; i < 2; ++i) {
            director.queueTouch(platform::TouchPhase::Began, from);
            director.queueTouch(platform::TouchPhase::Ended, from);
        }
        return;
    }
    const auto to = view->cellWorldCenter(move.x2, move.y2);
    director.queueTouch(platform::TouchPhase::Began, from);
    director.queueTouch(platform::TouchPhase::Moved, to);
    director.queueTouch(platform::TouchPhase::Ended, to);
}

} // namespace battle
