// The board view's touch: touch start, drag, end, swaps, the selection and taps on it.
#include <cmath>

#include "game/battle/eliminateGmaeScene.h"
#include "game/battle/eliminateView.h"
#include "game/board/eliminateData.h"
#include "game/board/eliminateLogic.h"
#include "game/shell/Log.h"
#include "game/shell/ui/UiKit.h"
#include "platform/armature/Armature.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/sprite/Sprite.h"
#include "platform/tilemap/TileMap.h"

namespace battle {

namespace gs = board::gameState;
namespace dir = board::elmeChange;

namespace {

// Runs fn one time after the delay, scheduled under the owner node. The lambdas passed in here
// capture the view itself, so the owner has to be that same view.
void later(platform::Node& owner, double seconds, std::function<void()> fn)
{
    platform::Director::getInstance().getScheduler().scheduleOnce(
        owner, {}, static_cast<float>(seconds), std::move(fn));
}

} // namespace

// Turns a direction into an offset in map space, where y grows upward although row numbers grow
// downward: up is +dist on screen but row y - 1 on the board. An unknown direction, 0 included,
// gives no offset.
platform::Vec2 dirOffset(int d, float dist)
{
    switch (d) {
    case dir::up:
        return {0, dist};
    case dir::down:
        return {0, -dist};
    case dir::left:
        return {-dist, 0};
    case dir::right:
        return {dist, 0};
    default:
        return {0, 0};
    }
}

// The rules for exchanging two cells, asked by changeElem and by the second tap in endTouch. Null
// cells are refused here, so callers may pass elemAt results unchecked. It does not test whether
// the cells are neighbours; callers see to that.
bool eliminateView::canSwapPair(const board::grid* a, const board::grid* b, int state) const
{
    if (!_data)
        return false;
    const auto& g = _data->globals;
    if (g.isHavePortAction || !g.identIsCanMove || !a || !b)
        return false;
    if (!a->isCanMove(_data) || !b->isCanMove(_data))
        return false;
    // A cell with no surface grid counts as off the river. Two river cells may be exchanged, and
    // so may two dry ones, but not one of either kind.
    auto onRiver = [&](const board::grid* e) {
        const board::grid* s = _data->getGridByXYAndLayer(e->getX(), e->getY(), board::tileLayerName::surface);
        return s && s->isRiverPath();
    };
    if (onRiver(a) != onRiver(b))
        return false;
    // While the board is still falling, both cells must also pass the stricter moving test.
    if (state == gs::moving && (!a->isCanMoveOnMoveIng(*_data) || !b->isCanMoveOnMoveIng(*_data)))
        return false;
    return true;
}

// Cells count from 1 and the tile layer from 0, so cell 1,1 reads gid 0,0. The bounds test comes
// first to keep the layer from being read outside the map; gid 0 is an empty place.
bool eliminateView::hasElemTile(int x, int y) const
{
    const auto [cols, rows] = m_layerSize;
    if (x < 1 || y < 1 || x > cols || y > rows || !_data)
        return false;
    const board::TileLayer* obj = _data->objLayer();
    return obj && obj->getGid(x - 1, y - 1) != 0;
}

// Turns the touch into a cell and remembers it with the exact start point, which dragTouch
// measures from. Returns true when the touch is taken, even if the cell is empty; then nothing is
// recorded and the later drag does nothing.
bool eliminateView::beginTouch(platform::Vec2 world)
{
    if (!_data || !_gameScene)
        return false;
    const auto p = toMap(world);
    // Rounding up gives cells that count from 1: with cells 80 wide, x = 170 is 2.125 and so
    // column 3. A touch at exactly 0 gives column 0 and is refused below.
    const int col = static_cast<int>(std::ceil(p.x / elemWith));
    const int rowUp = static_cast<int>(std::ceil(p.y / elemHeight));
    const auto [cols, rows] = m_layerSize;
    const bool takes = _gameState == gs::nor || _gameState == gs::onUseItem || _gameState == gs::moving;
    if (col < 1 || rowUp < 1 || col > cols || rowUp > rows || !takes || _gameScene->isOver()
        || _gameScene->isTriggerComplete()) {
        // A touch off the board, or one that comes when the stage is over, also gives up an item
        // that was waiting for its target.
        if (_gameState == gs::onUseItem)
            _gameScene->cancelUseItem(true);
        return false;
    }
    // Map space counts rows from the bottom and the board from the top: with 9 rows, rowUp 1
    // becomes row 9 and rowUp 9 becomes row 1.
    const int row = rows - rowUp + 1;
    if (hasElemTile(col, row)) {
        if (!eliminateGmaeScene::tutorial().isOnGuide())
            _gameScene->view()->stopIdleAc();
        // With an item in hand the touch picks its target. No start cell is recorded, so the same
        // touch cannot also drag or select.
        if (_gameState == gs::onUseItem) {
            judgeIsCanUseItem(col, row);
            return true;
        }
        _pX = col;
        _pY = row;
        _curPX = p.x;
        _curPY = p.y;
    } else if (_gameState == gs::onUseItem) {
        _gameScene->cancelUseItem(true);
    }
    return true;
}

// Starts a swap once the finger has gone half a cell from its start. onMoveing then blocks further
// attempts, so one touch makes one swap at the most; a refused attempt leaves it off, and the drag
// may try again.
void eliminateView::dragTouch(platform::Vec2 world)
{
    if (!_pX || !_pY || !_curPX || !_curPY || onMoveing || !_gameScene)
        return;
    if ((_gameState != gs::nor && _gameState != gs::moving) || _gameScene->isOver() || _gameScene->isTriggerComplete())
        return;
    const auto q = toMap(world);
    const int x = *_pX, y = *_pY;
    // When _curOlayMoveDis holds a direction, drags in other directions are ignored; without it
    // every direction passes.
    auto forced = [&](int d) { return !_curOlayMoveDis || *_curOlayMoveDis == d; };
    // Keeps the outcome for endTouch. Both a refusal and the empty result of a reached stage limit
    // set _onNotMove to false, which endTouch reads as refused, and the direction tells it which
    // way to shake the tile.
    auto attempt = [&](int tx, int ty, int d) {
        const auto r = changeElem(x, y, tx, ty);
        _onNotMove = r.value_or(false);
        if (!r)
            _onNotMove = false;
        _onCurMoveDirection = d;
        if (r && *r)
            onMoveing = true;
    };
    // Sideways is tested before up and down, so a diagonal drag past both limits goes sideways
    // when a tile lies there. With cells 80 wide the limit is 40. A missing neighbour or a
    // direction that is not allowed falls through to the next test.
    if (q.x - *_curPX >= elemWith / 2 && hasElemTile(x + 1, y) && forced(dir::right))
        attempt(x + 1, y, dir::right);
    else if (*_curPX - q.x >= elemWith / 2 && hasElemTile(x - 1, y) && forced(dir::left))
        attempt(x - 1, y, dir::left);
    else if (q.y - *_curPY >= elemHeight / 2 && hasElemTile(x, y - 1) && forced(dir::up))
        attempt(x, y - 1, dir::up);
    else if (*_curPY - q.y >= elemHeight / 2 && hasElemTile(x, y + 1) && forced(dir::down))
        attempt(x, y + 1, dir::down);
}

// Decides what the finished touch meant from three facts: whether a swap started, whether one was
// refused, and whether a cell was recorded. The order of the branches matters, since later ones
// rely on earlier ones having failed. Whatever happened, the touch fields are reset at the end.
void eliminateView::endTouch()
{
    const bool started = onMoveing;
    // A plain tap makes no attempt and leaves _onNotMove at its resting value true, so only a drag
    // that was turned down counts as refused.
    const bool refused = !_onNotMove;
    const bool recorded = _pX && _pY;
    auto mayAct = [&](board::grid* e) { return e && e->isCanMove(_data) && !e->isOnMOve_; };
    auto heldWhileFalling = [&](board::grid* e) { return _gameState == gs::moving && !e->isCanMoveOnMoveIng(*_data); };
    if (_data && _gameScene) {
        // A tap with nothing selected selects the tile, except while the guide is running.
        if (!started && recorded && !_curPickOnPos && !refused) {
            board::grid* e = elemAt(*_pX, *_pY);
            if (mayAct(e) && !heldWhileFalling(e) && !eliminateGmaeScene::tutorial().isOnGuide())
                pickOnTile(*_pX, *_pY);
        } else if (!started && recorded && refused) {
            // A refused drag drops a selection on another cell but keeps one on the dragged cell
            // itself; then the tile shakes in the direction that was tried.
            if (_curPickOnPos && *_curPickOnPos != std::make_pair(*_pX, *_pY))
                recPickOnTile();
            board::grid* e = elemAt(*_pX, *_pY);
            if (mayAct(e) && !heldWhileFalling(e))
                tileShake(*_pX, *_pY, _onCurMoveDirection);
        } else if (!started && recorded && _curPickOnPos) {
            // A second tap: on the selected tile it is a double click, on an allowed neighbour it
            // swaps the two, and anywhere else it drops the selection.
            const auto [sx, sy] = *_curPickOnPos;
            const int px = *_pX, py = *_pY;
            board::grid* s = elemAt(sx, sy);
            if (px == sx && py == sy && s && s->isCanMove(_data)) {
                doubleClick(px, py);
            } else if (board::eliminateLogic::judgeIsAdjacent(sx, sy, px, py)
                && canSwapPair(s, elemAt(px, py), _gameState)) {
                // The selection is cleared before the swap. Otherwise the mark would stay on a
                // cell whose tile is leaving, and the next tap would still count as a second one.
                tileMap->removeChildByName("pickOnImg");
                if (s)
                    s->_isOnPickOn = false;
                _curPickOnPos.reset();
                changeElem(sx, sy, px, py);
            } else {
                recPickOnTile();
            }
        } else if (_curPickOnPos) {
            // Reached when a swap started or no cell was recorded, such as a tap on an empty
            // place: the old selection goes.
            recPickOnTile();
        }
    }
    // onMoveing goes back to false even if the swap is still flying. Its two tiles stay guarded by
    // isOnMOve_, which changeElem and mayAct test.
    onMoveing = false;
    _pX.reset();
    _pY.reset();
    _curPX.reset();
    _curPY.reset();
    _onNotMove = true;
    _onCurMoveDirection = 0;
}

// Starts the exchange of two cells: the sprites fly first, and the layer and level state follow
// when the flight ends. Returns no value when the stage limit refuses, false when the cells cannot
// be swapped, and true when the flight has begun. A swap without a match calls this again with
// back set, which flies the tiles home.
std::optional<bool> eliminateView::changeElem(int x1, int y1, int x2, int y2, bool back)
{
    if (!_data || !objLayer)
        return false;
    board::grid* e1 = elemAt(x1, y1);
    board::grid* e2 = elemAt(x2, y2);
    // The way back skips these tests. The tiles still carry isOnMOve_ from the way out and would
    // be refused, leaving them in the wrong cells.
    if (!back) {
        if (!_data->judgeStageLimit())
            return std::nullopt;
        if (!canSwapPair(e1, e2, _gameState) || e1->isOnMOve_ || e2->isOnMOve_)
            return false;
    }
    if (!e1 || !e2)
        return false;
    // The idle hint is stopped when it points at either tile, since that tile is about to leave
    // its place.
    const board::IdleHint hint = _data->getIdleInfo();
    if ((hint.x == x1 && hint.y == y1) || (hint.x == x2 && hint.y == y2))
        stopIdleAc();
    e1->stopIdleAction(*_data);
    e2->stopIdleAction(*_data);
    onMoveing = true;
    if (!back)
        Log::d("battle: swap %d,%d with %d,%d", x1, y1, x2, y2);
    e1->hideNumNode();
    e2->hideNumNode();
    const board::eliminateData::SwapPos pos{x1, y1, x2, y2};
    // Asked before anything moves, to show the effect for a swap that will not hold. It sits on
    // the left or upper cell of the pair: 4,5 with 3,5 puts it at 3,5, while 4,5 with 4,6 puts it
    // at 4,5 turned by 90. Its name uses x1,y1, and the way back passes the same pair, so
    // changeEndEvent finds it again.
    if (!back && !_data->isChangeElem(pos, true)) {
        auto eff = game::ui::loadDB("change_eff/jiaohuanhuangdong", "jiaohuanhuangdong");
        const bool across = y1 == y2;
        const int cx = across ? std::min(x1, x2) : x1, cy = across ? y1 : std::min(y1, y2);
        const auto [px, py] = elemAt(cx, cy)->getSetNodePos();
        eff->setPosition(static_cast<float>(px), static_cast<float>(py));
        if (!across)
            eff->setRotation(90);
        eff->play("start");
        tileMap->addChild(eff, 30, "change_eff" + board::cellKey(x1, y1));
    }
    e1->isOnMOve_ = true;
    e2->isOnMOve_ = true;
    const std::pair<int, int> t1{x1 - 1, y1 - 1}, t2{x2 - 1, y2 - 1};
    m_swapping.insert(t1);
    m_swapping.insert(t2);
    const auto home1 = objLayer->getTilePosition({t1.first, t1.second});
    const auto home2 = objLayer->getTilePosition({t2.first, t2.second});
    moveTile(x1, y1, home2);
    moveTile(x2, y2, home1);
    // A swap undoes the level state's swap only when the forward swap made it.
    const bool undoModel = back && m_backUndoesModel;
    // The delay equals the flight time in moveTile, so the gids change places when the sprites
    // have arrived.
    later(*this, chagneTime, [this, x1, y1, x2, y2, back, undoModel, pos] {
        m_swapping.erase({x1 - 1, y1 - 1});
        m_swapping.erase({x2 - 1, y2 - 1});
        // The layer is exchanged before the level state is asked about a match. On the way back
        // the same call exchanges the pair once more and so restores the first order.
        changeGid(x1, y1, x2, y2);
        auto& tut = eliminateGmaeScene::tutorial();
        if (back) {
            onMoveing = false;
            if (undoModel)
                _data->changeElemEvent(pos, false);
            if (board::grid* a = elemAt(x1, y1))
                a->isOnMOve_ = false;
            if (board::grid* b = elemAt(x2, y2))
                b->isOnMOve_ = false;
            changeEndEvent(x1, y1, x2, y2, true);
            if (tut.isOnGuide() && callFuncObj) {
                tut.showMask();
                callFuncObj->cancelUseItem(false);
                tut.next();
            }
            return;
        }
        // A portal action may have begun during the flight. The level state is then left untouched
        // and the swap goes back, and m_backUndoesModel remembers that there is nothing to undo.
        const bool portal = _data->globals.isHavePortAction;
        if (!portal && _data->changeElemEvent(pos, true)) {
            Log::d("battle: swap %d,%d with %d,%d matched", x1, y1, x2, y2);
            stopIdleAc();
            changeEndEvent(x1, y1, x2, y2, false);
            // A step is paid for a matched swap alone; one that goes back costs nothing.
            _data->deductStep();
            if (_curOlayMoveDis) {
                _curOlayMoveDis.reset();
                if (tut.isOnGuide() && callFuncObj) {
                    tut.showMask();
                    callFuncObj->cancelUseItem(false);
                    callFuncObj->_needChangeGuide = true;
                }
            }
            return;
        }
        Log::d("battle: swap %d,%d with %d,%d goes back", x1, y1, x2, y2);
        m_backUndoesModel = !portal;
        changeElem(x1, y1, x2, y2, true);
    });
    return true;
}

// Earlier actions on the sprite are stopped first, or two of them would pull it to different
// places. A cell without a sprite is skipped.
void eliminateView::moveTile(int x, int y, platform::Vec2 to)
{
    auto sprite = objLayer->getTileSprite(x - 1, y - 1);
    if (!sprite)
        return;
    platform::stopAllActions(*sprite);
    platform::runAction(*sprite, platform::MoveTo::create(static_cast<float>(chagneTime), to));
}

// Exchanges the two gids. Both are read before the tiles are removed, because after that the old
// values are gone; removing both first also means that neither cell is written while its former
// tile is still there.
void eliminateView::changeGid(int x1, int y1, int x2, int y2)
{
    board::TileLayer* obj = _data ? _data->objLayer() : nullptr;
    if (!obj)
        return;
    const int g1 = obj->getGid(x1 - 1, y1 - 1), g2 = obj->getGid(x2 - 1, y2 - 1);
    obj->removeTile(x1 - 1, y1 - 1);
    obj->removeTile(x2 - 1, y2 - 1);
    obj->setGid(x1 - 1, y1 - 1, g2);
    obj->setGid(x2 - 1, y2 - 1, g1);
}

void eliminateView::changeEndEvent(int x1, int y1, int x2, int y2, bool wasBack)
{
    if (board::grid* a = elemAt(x1, y1))
        a->showNumNode();
    if (board::grid* b = elemAt(x2, y2))
        b->showNumNode();
    // The flag is cleared after either outcome, but the space check runs here just for a swap that
    // came back.
    if (_data && _data->needCheckSpace) {
        _data->needCheckSpace = false;
        if (wasBack && _gameScene)
            _gameScene->checkSpace();
    }
    if (tileMap)
        tileMap->removeChildByName("change_eff" + board::cellKey(x1, y1));
}

// Selects a tile, marks it and restarts the idle wait. The old mark is removed by name first, so
// no more than one is shown. An empty cell leaves the former selection as it was.
void eliminateView::pickOnTile(int x, int y)
{
    if (_gameScene)
        _gameScene->setIdleTIme();
    board::grid* e = elemAt(x, y);
    if (!hasElemTile(x, y) || !e)
        return;
    e->stopIdleAction(*_data);
    e->_isOnPickOn = true;
    tileMap->removeChildByName("pickOnImg");
    if (auto mark = game::ui::sprite("tex/common/battle/pick_on.png")) {
        const auto [cx, cy] = e->getSetNodePos();
        mark->setAnchorPoint({0.5f, 0.5f});
        mark->setPosition(static_cast<float>(cx), static_cast<float>(cy));
        // Two endless loops run side by side, each 2 seconds long, so the mark shrinks to 0.9 as
        // it fades out and grows back as it fades in.
        platform::runAction(*mark,
            platform::RepeatForever::create(platform::Sequence::create(
                {platform::ScaleTo::create(1.0f, 0.9f), platform::ScaleTo::create(1.0f, 1.0f)})));
        platform::runAction(*mark,
            platform::RepeatForever::create(
                platform::Sequence::create({platform::FadeOut::create(1.0f), platform::FadeIn::create(1.0f)})));
        tileMap->addChild(mark, 30, "pickOnImg");
    }
    _curPickOnPos = {x, y};
}

// Drops the selection: the mark, the flag on the grid and the stored cell. The cell is read before
// it is reset, as it is needed to find the grid. With nothing selected it does no more than remove
// a leftover mark.
void eliminateView::recPickOnTile()
{
    if (tileMap)
        tileMap->removeChildByName("pickOnImg");
    if (_curPickOnPos)
        if (board::grid* e = elemAt(_curPickOnPos->first, _curPickOnPos->second))
            e->_isOnPickOn = false;
    _curPickOnPos.reset();
}

// Sets off a clickable tile in place and pays one step for it. If swaps are blocked or the stage
// limit is reached it returns early and the selection stays; after that point the selection is
// dropped even when the tile cannot be clicked.
void eliminateView::doubleClick(int x, int y)
{
    if (!_data)
        return;
    const auto& g = _data->globals;
    if (g.isHavePortAction || !g.identIsCanMove || !_data->judgeStageLimit())
        return;
    if (_gameScene)
        _gameScene->setIdleTIme();
    board::grid* e = elemAt(x, y);
    recPickOnTile();
    if (e && e->isCanClick()) {
        _data->triggerSpecEff(x, y, true);
        _data->deductStep();
    }
}

// Nudges a tile 20 towards the refused direction and back. For right that is +20 and then -20,
// 0.15 seconds each, so the sprite ends where it began.
void eliminateView::tileShake(int x, int y, int d)
{
    if (!objLayer)
        return;
    auto sprite = objLayer->getTileSprite(x - 1, y - 1);
    if (!sprite || d == 0)
        return;
    const std::pair<int, int> tile{x - 1, y - 1};
    m_shaking.insert(tile);
    const auto off = dirOffset(d, 20);
    platform::runAction(*sprite,
        platform::Sequence::create(
            {platform::MoveBy::create(0.15f, off), platform::MoveBy::create(0.15f, {-off.x, -off.y})}));
    // The 0.3 seconds are the two moves of 0.15 together, so the cell leaves m_shaking when the
    // sprite is home again. Changing one time means changing the other.
    later(*this, 0.3, [this, tile] { m_shaking.erase(tile); });
}

} // namespace battle
