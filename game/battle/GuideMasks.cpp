// The board's masks for the tutorial's forced swap: every cell but the one to move is covered,
// the cells the swap will clear by a clear mask, the rest by a dark one, so the player sees what
// the swap does and can start a touch only on the cell to move.
#include "game/battle/eliminateGmaeScene.h"
#include "game/battle/eliminateView.h"
#include "game/board/eliminateData.h"
#include "game/board/eliminateLogic.h"
#include "game/shell/Log.h"
#include "game/shell/WireNumber.h"
#include "game/shell/ui/UiKit.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/tilemap/TileMap.h"
#include "platform/ui/Panel.h"

namespace battle {

namespace {
constexpr float kMaskZ = 40.0f;
constexpr std::uint8_t kDarkOpacity = 150;
} // namespace

// Finds what the swap would clear by making it on the live cell list, asking the match test about
// both cells, then swapping back. Masks of an earlier call are dropped first, so calls do not
// stack up.
void eliminateView::createMask_guide(int x, int y, int tx, int ty, int dir, eliminateGmaeScene& scene)
{
    callFuncObj = &scene;
    dropMasks();
    // The target cell is in the set from the start, so it gets a clear mask even when the swap
    // matches nothing or there is no board data.
    std::set<std::pair<int, int>> lit{{tx, ty}};
    if (_data) {
        board::CellGrid& list = _data->getElemList();
        board::GridPtr a = list.ptr(x, y), b = list.ptr(tx, ty);
        if (a && b) {
            board::eliminateLogic::changePos(a, b, list, false);
            for (const auto& set : {board::eliminateLogic::judgeObjIsEliminate(a, list, false, _data),
                     board::eliminateLogic::judgeObjIsEliminate(b, list, false, _data)})
                for (const auto& [key, cell] : set)
                    if (cell)
                        lit.insert({cell->getX(), cell->getY()});
            // The trial ran on the real list; without this second swap the board would keep a move
            // the player never made.
            board::eliminateLogic::changePos(a, b, list, false);
        }
    }
    _curOlayMoveDis = dir;
    if (!tileMap)
        return;
    const auto [cols, rows] = m_layerSize;
    for (int cx = 1; cx <= cols; ++cx)
        for (int cy = 1; cy <= rows; ++cy) {
            // The cell to move gets no mask at all, so a touch can reach its tile.
            if (cx == x && cy == y)
                continue;
            auto mask = platform::ui::Panel::create();
            mask->setContentSize({static_cast<float>(elemWith), static_cast<float>(elemHeight)});
            mask->setAnchorPoint({0.5f, 0.5f});
            mask->setPosition(tileMap->convertToNodeSpace(cellWorldCenter(cx, cy)));
            mask->setBackGroundColorType(platform::ui::BackGroundColorType::Solid);
            mask->setBackGroundColor({0, 0, 0});
            // Opacity changes only the look: a clear mask is still a touch-enabled panel like the
            // dark ones.
            mask->setBackGroundColorOpacity(lit.contains({cx, cy}) ? 0 : kDarkOpacity);
            mask->setTouchEnabled(true);
            tileMap->addChild(mask, kMaskZ, "guide_cell_mask");
            // The tile map owns the masks. The list holds weak references, so a mask already
            // removed elsewhere is simply passed over in dropMasks.
            maskList.push_back(mask);
        }
}

void eliminateView::dropMasks()
{
    for (const auto& weak : maskList)
        if (auto mask = weak.lock())
            mask->removeFromParent();
    maskList.clear();
}

// Also undoes the mark on an aimed cell, tile scale and cell state both, before the coordinates
// that locate it are cleared.
void eliminateView::cancelUseItem()
{
    dropMasks();
    if (_onOneFExX && _onOneFExY) {
        if (objLayer)
            if (auto tile = objLayer->getTileSprite(*_onOneFExX - 1, *_onOneFExY - 1))
                tile->setScale(1.0f);
        if (board::grid* e = elemAt(*_onOneFExX, *_onOneFExY))
            e->setState(board::elmeState::nor);
    }
    _onOneFExX.reset();
    _onOneFExY.reset();
    useItemId.reset();
}

void eliminateGmaeScene::trigger_guide(const game::Value& request)
{
    if (!request.is_object() || request.value("type", game::Value()) != "elimin" || !_eliminateView || !_eliminateData)
        return;
    const auto x = game::wire::field<int>(request, "x"), y = game::wire::field<int>(request, "y");
    const auto tx = game::wire::field<int>(request, "tx"), ty = game::wire::field<int>(request, "ty");
    // The coordinates are optional, so both are tested before being read. A request that lacks
    // one, or names a place without a cell, stops here with nothing on screen changed.
    board::grid* from = x && y ? _eliminateData->getElemList().get(*x, *y) : nullptr;
    if (!from || !tx || !ty || !_eliminateData->getElemList().get(*tx, *ty)) {
        Log::e("battle: the tutorial's forced swap %s names no cells of the board", request.dump());
        return;
    }
    removeChildByName("guide_mask");
    if (auto mask = game::ui::craeteMask()) {
        if (auto* panel = mask->findByName<platform::ui::Panel>("mask"))
            panel->setBackGroundColorOpacity(0);
        addChild(mask, 1, "guide_mask");
    }
    int dir = 0;
    // From (3, 4), a target of (3, 5) gives down and (2, 4) gives left. A target that shares
    // neither column nor row leaves dir at 0.
    if (*x == *tx)
        dir = *y < *ty ? board::elmeChange::down : board::elmeChange::up;
    else if (*y == *ty)
        dir = *x > *tx ? board::elmeChange::left : board::elmeChange::right;
    // Must come before idleRemindAction, which is handed the idle info read back from the data.
    // The direction is passed only for an ordinary piece; a special one is recorded without it.
    _eliminateData->recordIdelRemid(*x, *y, from->isNotSpecialType() ? std::optional<int>(dir) : std::nullopt);
    _eliminateView->createMask_guide(*x, *y, *tx, *ty, dir, *this);
    _eliminateView->idleRemindAction(_eliminateData->getIdleInfo());
    tutorial().hideMask();

    removeChildByName("guide_finger");
    if (auto finger = game::ui::sprite("tex/common/guide/tips2.png")) {
        const auto s = finger->getContentSize();
        const auto a = _eliminateView->cellWorldCenter(*x, *y), b = _eliminateView->cellWorldCenter(*tx, *ty);
        const platform::Vec2 shift{s.width / 2, -s.height / 2};
        finger->setPosition(a.x + shift.x, a.y + shift.y);
        addChild(finger, 100, "guide_finger");
        // Half a second each way. The second move ends at the starting point, so the loop repeats
        // without a jump.
        platform::runAction(*finger, platform::RepeatForever::create(platform::Sequence::create({
            platform::MoveTo::create(0.5f, {b.x + shift.x, b.y + shift.y}),
            platform::MoveTo::create(0.5f, {a.x + shift.x, a.y + shift.y}),
        })));
        _fingerGuide = finger.get();
    }
}

} // namespace battle
