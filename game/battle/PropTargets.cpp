// The board's side of an aimed prop: masks over the cells the prop may not hit, the target tap,
// the prop's animation and the change it makes, then the call back to the scene.
#include "game/battle/eliminateGmaeScene.h"
#include "game/battle/eliminateView.h"
#include "game/board/BoardTiles.h"
#include "game/board/eliminateData.h"
#include "game/board/eliminateLogic.h"
#include "game/shell/ui/ButtonBinding.h"
#include "game/shell/ui/UiKit.h"
#include "platform/armature/Armature.h"
#include "platform/tilemap/TileLayer.h"
#include "platform/tilemap/TileMap.h"
#include "platform/ui/Button.h"

namespace battle {

namespace items = board::elemCfgNumId;
namespace es = board::elmeState;

namespace {

// Masks and prop animations share this z as children of tileMap, so neither is put above the other
// by z.
constexpr float kPropZ = 30.0f;
constexpr const char* kMaskPicture = "tex/common/mask.png";

// Takes null as "nothing there", which is why the helpers below can be handed a missing cell.
bool present(const board::grid* g) { return g && !g->empty() && !g->isClear(); }
bool movable(const board::grid* g) { return present(g) && g->isCanMove(nullptr); }
// Honey is the one cover that sonicBall and bigTen may still be aimed through.
bool blocksSpecial(const board::grid* cover) { return present(cover) && !cover->judgeIsHoney(); }
// A special type above 0 means the element already carries an effect, so it is refused as a target
// for a new one.
bool plainColour(const board::grid* e)
{
    return present(e) && e->judgeIsBaseElem() && e->getSpecialType() <= 0;
}

void removeAtEnd(platform::Armature& arm, platform::ArmatureMovementEvent ev, const std::string&)
{
    if (ev == platform::ArmatureMovementEvent::End)
        arm.removeFromParent();
}

} // namespace

board::grid* eliminateView::coverAt(int x, int y) const
{
    return _data ? _data->getGridByXYAndLayer(x, y, board::tileLayerName::top) : nullptr;
}

// A covered cell needs both the cover and the element under it to be movable, because exchangeAt
// moves the two together.
bool eliminateView::isPickable(int x, int y) const
{
    const board::grid* e = elemAt(x, y);
    const board::grid* c = coverAt(x, y);
    if (!present(c))
        return movable(e);
    return c->isCanMove(nullptr) && movable(e);
}

// True means the cell is refused. exchangeAt and blastAt repeat these tests on the tap itself, so
// change both sides together. A prop without a case here masks each cell that holds an element.
bool eliminateView::isMaskedFor(int prop, int x, int y) const
{
    const board::grid* e = elemAt(x, y);
    switch (prop) {
    case items::hammer:
        return !present(e) || !e->isShovel();
    case items::forcedExchange:
        return !isPickable(x, y);
    case items::sonicBall:
    case items::bigTen:
        return blocksSpecial(coverAt(x, y)) || !plainColour(e);
    default:
        return true;
    }
}

void eliminateView::createUseItemMask()
{
    // Old masks go first, so a second call replaces them instead of stacking; with no prop chosen
    // the call just clears them.
    dropMasks();
    if (!tileMap || !_data || !useItemId)
        return;
    const int prop = *useItemId;
    const auto [cols, rows] = m_layerSize;
    // Board cells count from 1, while the tile layers count from 0; hence the "- 1" wherever a
    // tile is touched below.
    for (int cx = 1; cx <= cols; ++cx)
        for (int cy = 1; cy <= rows; ++cy) {
            const board::grid* e = elemAt(cx, cy);
            if (!e || e->empty() || !isMaskedFor(prop, cx, cy))
                continue;
            auto mask = platform::ui::Button::create(kMaskPicture, kMaskPicture);
            const auto s = mask->getContentSize();
            // Stretches the picture to one cell: a picture 50 wide with elemWith 75 gets scale
            // 1.5. The check avoids dividing by zero when the picture has no size.
            if (s.width > 0 && s.height > 0)
                mask->setScale(static_cast<float>(elemWith) / s.width, static_cast<float>(elemHeight) / s.height);
            mask->setAnchorPoint({0.5f, 0.5f});
            mask->setPosition(tileMap->convertToNodeSpace(cellWorldCenter(cx, cy)));
            // Tapping a refused cell gives up the aim: cancelUseItem(true) forgets the prop and
            // returns the scene to nor.
            game::buttonClick(mask.get(), [this](platform::ui::Widget&) {
                if (_gameScene)
                    _gameScene->cancelUseItem(true);
            });
            tileMap->addChild(mask, kPropZ, "mask" + board::cellKey(cx, cy));
            maskList.push_back(mask);
        }
}

// The checks here are the precondition of the three handlers, which use _gameScene and _data
// without testing them. Taps are dropped while a hammer or exchange animation holds
// _onPlayItemAction.
void eliminateView::judgeIsCanUseItem(int x, int y)
{
    if (!_gameScene || !_data || !useItemId || _gameScene->_onPlayItemAction)
        return;
    switch (*useItemId) {
    case items::hammer:
        hammerAt(x, y);
        break;
    case items::forcedExchange:
        exchangeAt(x, y);
        break;
    case items::sonicBall:
    case items::bigTen:
        blastAt(*useItemId, x, y);
        break;
    default:
        break;
    }
}

// The armature is placed but not started, so callers can set their movement callback before
// calling play.
std::shared_ptr<platform::Armature> eliminateView::propArmature(const char* folder, const char* name, int x, int y)
{
    auto arm = game::ui::loadDB(folder, name);
    if (tileMap) {
        arm->setPosition(tileMap->convertToNodeSpace(cellWorldCenter(x, y)));
        tileMap->addChild(arm, kPropZ, std::string(name));
    }
    return arm;
}

void eliminateView::hammerAt(int x, int y)
{
    eliminateGmaeScene& scene = *_gameScene;
    const board::grid* c = coverAt(x, y);
    if (present(c) && c->isShovel()) {
        // A cover takes the blow alone: no swing, no move spent, nothing under it fires.
        scene.useItemEnd(std::make_pair(x, y), true);
        scene.playEffById(std::to_string(items::hammer));
        return;
    }
    const board::grid* e = elemAt(x, y);
    if (!present(e) || !e->isShovel())
        return;
    // Held until "start01" ends; meanwhile judgeIsCanUseItem ignores taps and cancelUseItem
    // returns at once.
    scene._onPlayItemAction = true;
    scene.playEffById(std::to_string(items::hammer));
    auto arm = propArmature("hammer", "chuizi", x, y);
    _data->deductStep();
    // Two movements run in a row: the end of "start01" applies the prop and starts "start02",
    // whose end removes the armature.
    arm->setMovementEventCallback(
        [this, x, y](platform::Armature& a, platform::ArmatureMovementEvent ev, const std::string& movement) {
            if (ev != platform::ArmatureMovementEvent::End)
                return;
            if (movement == "start01") {
                if (_gameScene) {
                    // Must drop before useItemEnd, whose cancelUseItem call would otherwise return
                    // early and leave the aim on screen.
                    _gameScene->_onPlayItemAction = false;
                    _gameScene->useItemEnd(std::make_pair(x, y), false);
                }
                a.play("start02");
            } else {
                a.removeFromParent();
            }
        });
    arm->play("start01");
}

// Works in two taps: the first stores and enlarges a cell, the second swaps it with the tapped
// one. Until the second tap nothing on the board moves.
void eliminateView::exchangeAt(int x, int y)
{
    if (!isPickable(x, y))
        return;
    board::CellGrid& list = _data->getElemList();
    if (!_onOneFExX || !_onOneFExY) {
        _onOneFExX = x;
        _onOneFExY = y;
        board::grid* e = elemAt(x, y);
        e->stopIdleAction(*_data);
        e->setState(es::onAction);
        if (objLayer)
            if (auto tile = objLayer->getTileSprite(x - 1, y - 1))
                tile->setScale(1.1f);
        return;
    }
    const int fx = *_onOneFExX, fy = *_onOneFExY;
    // A second tap on the same cell is ignored and the first pick stays.
    if (fx == x && fy == y)
        return;
    if (objLayer)
        if (auto tile = objLayer->getTileSprite(fx - 1, fy - 1))
            tile->setScale(1.0f);
    board::GridPtr a = list.ptr(fx, fy), b = list.ptr(x, y);
    b->stopIdleAction(*_data);
    b->setState(es::onAction);
    board::BoardTiles& map = *m_levelMap;
    // Swaps the two cells in one layer's data, then rewrites both tiles from what now stands
    // there, with gid 0 for a cleared cell. If either cell is missing, that layer stays as it was.
    auto swapLayer = [&](board::CellGrid& cells, const char* layerName) {
        board::GridPtr p = cells.ptr(fx, fy), q = cells.ptr(x, y);
        if (!p || !q)
            return;
        board::eliminateLogic::changePos(p, q, cells, false);
        if (board::TileLayer* layer = map.getLayer(layerName))
            for (const auto& [cx, cy] : {std::pair{fx, fy}, std::pair{x, y}})
                if (const board::grid* g = cells.get(cx, cy))
                    layer->setGid(cx - 1, cy - 1, g->isClear_() ? 0 : g->getGid());
    };
    swapLayer(list, board::tileLayerName::object);
    // a and b were fetched before the swap, so the states go to the two elements themselves,
    // wherever they now stand.
    a->setState(es::nor);
    b->setState(es::nor);
    _gameScene->playEffById(std::to_string(items::forcedExchange));
    _gameScene->_onPlayItemAction = true;
    auto first = propArmature("change_elem", "qiangzhijiaohuan", fx, fy);
    first->setMovementEventCallback(removeAtEnd);
    auto second = propArmature("change_elem", "qiangzhijiaohuan", x, y);
    // Only the second animation reports back, so useItemEnd runs once for the pair. It gets no
    // cell, which sends it to look for falls and matches instead of clearing.
    second->setMovementEventCallback(
        [this](platform::Armature& arm, platform::ArmatureMovementEvent ev, const std::string&) {
            if (ev != platform::ArmatureMovementEvent::End)
                return;
            arm.removeFromParent();
            if (_gameScene) {
                _gameScene->_onPlayItemAction = false;
                _gameScene->useItemEnd();
            }
        });
    first->play("start");
    second->play("start");
    // The covers are swapped too, so each travels with its element.
    if (map.getLayer(board::tileLayerName::top))
        if (board::CellGrid* tops = _data->getListByName(board::tileLayerName::top))
            swapLayer(*tops, board::tileLayerName::top);
    // With both coordinates empty, the next exchange starts again from a first tap.
    _onOneFExX.reset();
    _onOneFExY.reset();
}

// Turns the element into a special one and hands its cell to useItemEnd. The type must be set
// first, because useItemEnd examines the element as it then stands.
void eliminateView::blastAt(int prop, int x, int y)
{
    if (blocksSpecial(coverAt(x, y)))
        return;
    board::grid* e = elemAt(x, y);
    if (!plainColour(e))
        return;
    if (prop == items::sonicBall) {
        e->setSpecialType(board::elmeChangeGid::fiveAFive);
    } else {
        e->setSpecialType(board::elmeChangeGid::bigTen);
        auto arm = propArmature("big_ten", "qishuizhadan", x, y);
        // The animation only removes itself; the clear does not wait for it, and _onPlayItemAction
        // stays untouched.
        arm->setMovementEventCallback(removeAtEnd);
        arm->play("start");
    }
    _gameScene->playEffById(std::to_string(prop));
    _gameScene->useItemEnd(std::make_pair(x, y));
    if (_data)
        _data->deductStep();
}

} // namespace battle
