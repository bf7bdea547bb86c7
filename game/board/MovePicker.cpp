#include "game/board/MovePicker.h"

#include "game/board/BoardRandom.h"
#include "game/board/detail/ProbeBoard.h"
#include "game/board/eliminateLogic.h"

namespace board {

namespace {

/// The config ids of the cells a move would clear, worked out on a copy of the board, which is
/// put back as found for the next move weighed on it.
std::vector<int> clearedBy(eliminateData& data, const BotMove& m)
{
    std::vector<int> ids;
    if (m.tap) {
        for (const auto& [key, cell] : data.previewSpecEff(m.x1, m.y1))
            ids.push_back(cell ? cell->getCfgId() : 0);
        return ids;
    }
    CellGrid& list = data.getElemList();
    GridPtr a = list.ptr(m.x1, m.y1), b = list.ptr(m.x2, m.y2);
    const bool ma = a->isOnMOve_, mb = b->isOnMOve_;
    eliminateLogic::changePos(a, b, list, true);
    for (const auto& set : {eliminateLogic::judgeObjIsEliminate(a, list, false, &data),
             eliminateLogic::judgeObjIsEliminate(b, list, false, &data)})
        for (const auto& [key, cell] : set)
            ids.push_back(cell ? cell->getCfgId() : 0);
    // A special swapped in clears far more than its line shows.
    for (const GridPtr& e : {a, b})
        if (e->isCanClick())
            ids.insert(ids.end(), 9, 0);
    eliminateLogic::changePos(a, b, list, false);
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

std::vector<BotMove> legalMoves(eliminateData& data, const SwapTest& canSwap)
{
    std::vector<BotMove> out;
    CellGrid& list = data.getElemList();
    // A swap with a special always plays, and one of two plain, settled elements is answered
    // from a picture of the board; any other swap (next to a cell still flagged by a refused
    // swap, say) is made and undone on a copy of the board, taken the first time one comes up.
    const detail::ProbeBoard probe(list, data);
    eliminateData* copy = nullptr;
    auto plain = [](const grid& c) { return c.isNotSpecialType() && !c.isOnMOve_ && !c.isClearing(); };
    for (int y = 1; y <= list.height(); ++y)
        for (int x = 1; x <= list.width(); ++x) {
            if (!probe.movable(x, y))
                continue;
            grid* a = list.get(x, y);
            if (a->isCanClick())
                out.push_back({x, y, x, y, true});
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                if (!probe.movable(x + dx, y + dy))
                    continue;
                grid* b = list.get(x + dx, y + dy);
                if (canSwap && !canSwap(*a, *b))
                    continue;
                bool matches;
                if (a->isCanClick() || b->isCanClick()) {
                    matches = true; // a special swapped goes off whatever it meets
                } else if (plain(*a) && plain(*b)) {
                    matches = probe.swapMatches(x, y, x + dx, y + dy) || probe.swapMatches(x + dx, y + dy, x, y);
                } else {
                    if (!copy)
                        copy = &data.probeCopy();
                    eliminateData& c = *copy;
                    grid *ca = c.getElemByXY(x, y), *cb = c.getElemByXY(x + dx, y + dy);
                    const bool ma = ca->isOnMOve_, mb = cb->isOnMOve_;
                    matches = c.isChangeElem({x, y, x + dx, y + dy}, true);
                    ca->isOnMOve_ = ma;
                    cb->isOnMOve_ = mb;
                }
                if (matches)
                    out.push_back({x, y, x + dx, y + dy, false});
            }
        }
    return out;
}

std::optional<BotMove> pickMove(eliminateData& data, BotMode mode, BoardRandom& random, const SwapTest& canSwap)
{
    if (mode == BotMode::Hint) {
        if (eliminateLogic::judgeIsDeathMap(data.getElemList(), data))
            return std::nullopt;
        const IdleHint h = data.getIdleInfo();
        if (!h.dir)
            return BotMove{h.x, h.y, h.x, h.y, true};
        const int dx = (*h.dir == elmeChange::right) - (*h.dir == elmeChange::left);
        const int dy = (*h.dir == elmeChange::down) - (*h.dir == elmeChange::up);
        return BotMove{h.x, h.y, h.x + dx, h.y + dy, false};
    }
    const std::vector<BotMove> moves = legalMoves(data, canSwap);
    if (moves.empty())
        return std::nullopt;
    if (mode == BotMode::Random)
        return moves[std::size_t(random.uniform(0, int(moves.size()) - 1))];
    const auto& targets = data.getTargetList();
    // On the level state's copy, brought up to date once per pick: the battle's board is never
    // touched while the moves are weighed.
    eliminateData& copy = data.probeCopy();
    std::size_t pick = 0;
    int bestScore = 0;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const std::vector<int> ids = clearedBy(copy, moves[i]);
        int score = 0;
        if (mode == BotMode::Best) {
            score = int(ids.size());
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

} // namespace board
