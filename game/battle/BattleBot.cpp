/*
 * Chooses a move for the battle board and turns it into queued touches. The board's picker does
 * the choosing while the view decides which swaps are allowed; during a tutorial the picker is
 * bypassed and the forced move is used. Choosing and queueing are separate calls, so a caller can
 * inspect a move before it is played.
 */
#include "game/battle/BattleBot.h"

#include "game/battle/eliminateGmaeScene.h"
#include "game/battle/eliminateView.h"
#include "game/board/BoardRandom.h"
#include "game/board/eliminateLogic.h"
#include "platform/scene/Director.h"

namespace battle {

std::vector<BotMove> legalMoves(eliminateGmaeScene& scene)
{
    board::eliminateData* data = scene.data();
    if (!data)
        return {};
    const eliminateView* view = scene.view();
    // Without a view the test refuses every swap, so no swap passes it.
    return board::legalMoves(*data, [view](const board::grid& a, const board::grid& b) {
        return view && view->canSwapPair(&a, &b, board::gameState::nor);
    });
}

std::optional<BotMove> pickMove(eliminateGmaeScene& scene, BotMode mode, platform::Random& random)
{
    board::eliminateData* data = scene.data();
    if (!data)
        return std::nullopt;
    const eliminateView* view = scene.view();
    // A battle tutorial holds the board: its forced swap is the only move, and a tap moves its
    // other steps on.
    if (eliminateGmaeScene::tutorial().isOnGuide()) {
        if (view && view->_curOlayMoveDis) {
            const auto hint = data->getIdleInfo();
            const int d = *view->_curOlayMoveDis;
            // Each comparison counts as 1 or 0, so the pair is a unit step with y growing
            // downwards: a hint at (3, 4) with right gives (4, 4), with down (3, 5).
            const int dx = (d == board::elmeChange::right) - (d == board::elmeChange::left);
            const int dy = (d == board::elmeChange::down) - (d == board::elmeChange::up);
            return BotMove{hint.x, hint.y, hint.x + dx, hint.y + dy, false};
        }
        return BotMove{1, 1, 1, 1, true};
    }
    board::PlatformRandom stream(random);
    return board::pickMove(*data, mode, stream, [view](const board::grid& a, const board::grid& b) {
        return view && view->canSwapPair(&a, &b, board::gameState::nor);
    });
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
    // The drag is three touches in strict order; the move to the neighbour's centre must come
    // before the release, or the gesture would end where it began.
    director.queueTouch(platform::TouchPhase::Began, from);
    director.queueTouch(platform::TouchPhase::Moved, to);
    director.queueTouch(platform::TouchPhase::Ended, to);
}

} // namespace battle
