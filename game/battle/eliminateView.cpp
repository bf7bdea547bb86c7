/*
 * Shows one stage's board as nodes on a tile map and keeps them in step with the level state.
 * create loads the map, builds the level map from it and starts hearing touches. bindData must
 * then hand over the level state and the scene before createFrame orders the layers and draws the
 * border. syncFrame copies positions, pictures, armatures and number badges from the level state
 * to the nodes. Level cells count from 1 with row 1 at the top, tiles count from 0, and node
 * positions grow upwards, so most methods convert between these.
 */
#include "game/battle/eliminateView.h"

#include <cmath>

#include "game/battle/BoardFrame.h"
#include "game/battle/eliminateGmaeScene.h"
#include "game/board/MapLoader.h"
#include "game/board/eliminateData.h"
#include "game/shell/Log.h"
#include "game/shell/ui/LayoutUt.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/UiKit.h"
#include "platform/armature/Armature.h"
#include "platform/files/Files.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/sprite/Sprite.h"
#include "platform/tilemap/TileMap.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

namespace battle {

namespace gs = board::gameState;

namespace {

/// Takes the nodes of records the model no longer holds off the map.
template <class Map, class Seen> void dropUnseen(Map& nodes, const Seen& seen)
{
    // Records are compared by key alone and never read, so a key may point to a record that is
    // already gone. erase returns the next entry, which is why only the other branch advances.
    for (auto it = nodes.begin(); it != nodes.end();) {
        if (!seen.count(it->first)) {
            it->second->removeFromParent();
            it = nodes.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace

// Returns null when the file is missing, with a notice to the player, or when the reader refuses
// it. Both checks come before the view exists, so a failed call leaves no touch receiver behind.
std::shared_ptr<eliminateView> eliminateView::create(const std::string& tmxPath)
{
    if (!platform::Files::exists(tmxPath)) {
        game::ui::tipsBan("未找到地图资源");
        Log::e("battle: map %s not found", tmxPath);
        return nullptr;
    }
    auto map = platform::TileMap::create(tmxPath);
    if (!map)
        return nullptr; // the reader logged the reason
    auto view = std::make_shared<eliminateView>();
    view->m_levelMap = board::levelMapFromInfo(map->getInfo());
    view->m_mirror = std::make_unique<board::PlatformTileMapView>(map);
    // The level map gets a plain pointer to the mirror, which the view owns; the destructor takes
    // it back.
    view->m_levelMap->bindView(view->m_mirror.get());
    view->tileMap = map;
    view->addChild(map, 2);
    const float s = game::layoutUt::getScale(*map);
    const auto size = map->getContentSize();
    // Moves the map left and down by half its scaled size: a map 640 wide at scale 0.5 goes to x =
    // -160.
    map->setPosition(-size.width * s / 2, -size.height * s / 2);
    view->onMoveing = false;
    view->chagneTime = board::chagneTime;
    view->objLayer = map->getLayer(board::tileLayerName::object);
    if (auto* bg = map->getLayer(board::tileLayerName::bg)) {
        view->m_layerSize = {bg->getColumns(), bg->getRows()};
        // The cell size is the map's size shared out over the bg layer's tiles: 630 wide with 9
        // columns gives 70. cellAt, cellWorldCenter and the frame all measure with it.
        view->elemWith = size.width / bg->getColumns();
        view->elemHeight = size.height / bg->getRows();
    }
    view->_onNotMove = true;
    view->_onCurMoveDirection = 0;

    // One receiver stands for the start listener and the full-screen drag catcher: it takes
    // every touch start without swallowing it and then hears that touch's moves and end.
    view->listener = std::make_shared<platform::TouchReceiver>();
    view->listener->swallow = false;
    view->listener->hitTest = [](platform::Vec2) { return true; };
    // The view owns the receiver and the receiver owns these callbacks, so a strong pointer here
    // would form a ring and the view would never be destroyed.
    std::weak_ptr<eliminateView> weak = view;
    view->listener->onBegan = [weak](const platform::Touch& t) {
        if (auto v = weak.lock())
            v->beginTouch(t.location);
        return true;
    };
    view->listener->onMoved = [weak](const platform::Touch& t) {
        if (auto v = weak.lock())
            v->dragTouch(t.location);
    };
    auto end = [weak](const platform::Touch&) {
        if (auto v = weak.lock())
            v->endTouch();
    };
    view->listener->onEnded = end;
    // A cancelled touch ends like a lifted one, so a drag is not left open when the system takes
    // the touch away.
    view->listener->onCancelled = end;
    platform::Director::getInstance().getTouchDispatcher().addReceiver(*view, view->listener);
    return view;
}

eliminateView::~eliminateView()
{
    if (listener)
        platform::Director::getInstance().getTouchDispatcher().removeReceiver(*listener);
    // Members are destroyed after this body, so the mirror still exists while it is unbound. A
    // level map that outlives the view would otherwise point at a freed mirror.
    if (m_levelMap)
        m_levelMap->bindView(nullptr);
}

// Keeps plain pointers and owns neither. The scene holds both the level state and this view.
void eliminateView::bindData(board::eliminateData& data, eliminateGmaeScene& scene)
{
    _data = &data;
    _gameScene = &scene;
}

board::grid* eliminateView::elemAt(int x, int y) const { return _data ? _data->getElemByXY(x, y) : nullptr; }

// Needs bindData first, and does nothing without it. Meant to run once, since each run adds the
// border pieces again. A model layer with z 0 counts as having no order of its own and leaves the
// node's as it is.
void eliminateView::createFrame()
{
    if (!tileMap || !_data)
        return;
    // The level state ordered its layers when it built the board; the node's follow.
    for (const auto& layer : tileMap->getLayers())
        if (const board::TileLayer* model = m_levelMap->getLayer(layer->getLayerName()); model && model->z != 0)
            layer->setLocalZOrder(model->z);
    auto* bg = tileMap->getLayer(board::tileLayerName::bg);
    auto* bgFrame = tileMap->getLayer("bg_frame");
    // Set after the loop so that these two values win over the level state's: the frame layer at
    // 13 stays under the background at 15.
    if (bg)
        bg->setLocalZOrder(15);
    if (bgFrame)
        bgFrame->setLocalZOrder(13);
    // Takes tile positions from 0, so tile (0, 0) is level cell (1, 1). Positions outside the
    // layer, empty tiles and cells with map id 3 all count as not part of the board.
    auto isBoardCell = [&](int col, int row) {
        if (!bg || !bg->contains({col, row}) || bg->getTileGid(col, row) == 0)
            return false;
        const board::grid* cell = _data->getGridByXYAndLayer(col + 1, row + 1, board::tileLayerName::bg);
        return cell && cell->getMapId() != 3;
    };
    const auto [cols, rows] = m_layerSize;
    if (bgFrame)
        for (int c = 0; c < bgFrame->getColumns(); ++c)
            for (int r = 0; r < bgFrame->getRows(); ++r)
                if (!isBoardCell(c, r))
                    if (auto sprite = bgFrame->getTileSprite(c, r))
                        sprite->setVisible(false);
    const float w = static_cast<float>(elemWith), h = static_cast<float>(elemHeight);
    for (const FramePiece& piece : framePieces(cols, rows, isBoardCell)) {
        auto sprite = game::ui::sprite(piece.image);
        if (!sprite)
            continue;
        const auto own = sprite->getContentSize();
        // Rows count down from the top while y grows upwards: with 9 rows of height 70, row 0
        // starts at y = 560 and row 8 at 0.
        const float px = piece.col * w, py = (rows - 1 - piece.row) * h;
        const auto [cx, cy] = framePiecePosition(piece, px, py, w, h, own.width, own.height);
        sprite->setAnchorPoint({0.5f, 0.5f});
        sprite->setPosition(cx, cy);
        sprite->setRotation(piece.rotation);
        tileMap->addChild(sprite, piece.z, "frame");
    }
    // Elements falling in from above are drawn only inside the board's rectangle, so they come
    // out from under its top rim rather than over it.
    if (objLayer && objLayer->getParent() == tileMap.get()) {
        auto clip = platform::ui::Widget::create();
        clip->setAnchorPoint({0.0f, 0.0f});
        clip->setContentSize(tileMap->getContentSize());
        clip->setClippingEnabled(true);
        // Read before the layer moves, because the clip takes over the layer's place in the map's
        // drawing order.
        const float z = objLayer->getLocalZOrder();
        // This pointer keeps the layer alive between leaving the map and joining the clip. The
        // clip has the map's size and origin, so tile positions inside the layer stay valid.
        auto layer = objLayer->shared_from_this();
        objLayer->removeFromParent(false);
        clip->addChild(layer, z);
        tileMap->addChild(clip, z, "boardClip");
    }
}

// Takes a level cell, counted from 1, and removes its tile through the level state's layer. The
// pick mark goes too when it stands on this same cell; on another cell it stays.
void eliminateView::clearByXY(int x, int y)
{
    if (board::TileLayer* obj = _data ? _data->objLayer() : nullptr)
        obj->removeTile(x - 1, y - 1);
    if (tileMap && tileMap->getChildByName("pickOnImg") && _curPickOnPos && *_curPickOnPos == std::make_pair(x, y))
        recPickOnTile();
}

// A null scene keeps the one already bound, while a missing item id clears the stored one. The
// aiming mask needs the state, the id and the scene together, and callFuncObj is set before the
// mask is built.
void eliminateView::updateGameState(int state, std::optional<int> itemId, eliminateGmaeScene* scene)
{
    _gameState = state;
    useItemId = itemId;
    if (scene)
        _gameScene = scene;
    if (state == board::gameState::onUseItem && itemId && scene) {
        callFuncObj = scene;
        createUseItemMask();
    }
}

void eliminateView::stopIdleAc()
{
    // With no hint showing it returns here, so the scene's idle time is reset only when a hint was
    // really taken down.
    if (showImgTile.empty() && hideTile.empty())
        return;
    for (const auto& tile : hideTile)
        tile->setVisible(true);
    for (const auto& weak : showImgTile)
        if (auto sprite = weak.lock())
            sprite->removeFromParent();
    showImgTile.clear();
    hideTile.clear();
    if (_idelElemObj) {
        _idelElemObj->showNumNode();
        _idelElemObj->updateNumNodePos();
    }
    _idelElemObj = nullptr;
    if (_gameScene)
        _gameScene->setIdleTIme();
}

// One hint at a time: a call while one shows is ignored, as is a hint without a cell (x or y of 0
// or less) or one on the picked cell.
void eliminateView::idleRemindAction(const board::IdleHint& hint)
{
    if (!showImgTile.empty() || !tileMap || !_data || hint.x <= 0 || hint.y <= 0)
        return;
    if (_curPickOnPos && *_curPickOnPos == std::make_pair(hint.x, hint.y))
        return;
    board::grid* e = elemAt(hint.x, hint.y);
    _idelElemObj = e;
    auto tile = objLayer ? objLayer->getTileSprite(hint.x - 1, hint.y - 1) : nullptr;
    if (!e || !tile) {
        Log::i("播放待机动画异常");
        return;
    }
    e->hideNumNode();
    const std::string frame = e->_nameType + ".png";
    auto sprite = game::ui::sprite(frame, true);
    // Second try: when the bare frame name gives no sprite, the same name is looked up under the
    // element folder.
    if (!sprite)
        sprite = game::ui::sprite("tileMap_m2/elem/" + frame);
    if (!sprite)
        return;
    const auto [cx, cy] = e->getSetNodePos();
    sprite->setAnchorPoint({0.5f, 0.5f});
    sprite->setPosition(static_cast<float>(cx), static_cast<float>(cy));
    sprite->setScale(tile->getScaleX(), tile->getScaleY());
    if (!hint.dir) {
        e->stopIdleAction(*_data);
        // The pulse is relative to the tile's own scale: at 0.5 it swings between 0.4 and 0.5, one
        // round a second. A fixed target would make the copy jump in size.
        const float base = tile->getScaleX();
        platform::runAction(*sprite, platform::RepeatForever::create(platform::Sequence::create({
            platform::ScaleTo::create(0.5f, 0.8f * base), platform::ScaleTo::create(0.5f, base)})));
    } else {
        // With a direction the copy nudges towards it and back in half a second. The second move
        // is the exact opposite of the first, so repeating it does not drift.
        const auto off = dirOffset(*hint.dir, 20);
        platform::runAction(*sprite, platform::RepeatForever::create(platform::Sequence::create({
            platform::MoveBy::create(0.25f, off), platform::MoveBy::create(0.25f, {-off.x, -off.y})})));
    }
    std::weak_ptr<eliminateView> weak = std::static_pointer_cast<eliminateView>(shared_from_this());
    // Runs beside the movement and repeats the effect once a second until stopIdleAc removes the
    // sprite, which ends its actions. The view is held weakly because the action may outlast it.
    platform::runAction(*sprite, platform::RepeatForever::create(platform::Sequence::create({
        platform::CallFunc::create([weak] {
            if (auto view = weak.lock(); view && view->_gameScene)
                view->_gameScene->playEffById("10022");
        }),
        platform::DelayTime::create(1.0f)})));
    tileMap->addChild(sprite, 19, "idleHint");
    // The copy stands in for the real tile, which is only hidden. Both are remembered so that
    // stopIdleAc can remove the one and show the other.
    tile->setVisible(false);
    showImgTile.push_back(sprite);
    hideTile.push_back(tile);
}

platform::Vec2 eliminateView::toMap(platform::Vec2 world) const
{
    return tileMap ? tileMap->convertToNodeSpace(world) : world;
}

// Cell to world, the reverse of cellAt. With 9 rows and cells of 70, cell (1, 1) has its centre at
// (35, 595) on the map.
platform::Vec2 eliminateView::cellWorldCenter(int x, int y) const
{
    if (!tileMap)
        return {};
    const auto rows = m_layerSize.second;
    const platform::Vec2 local{
        static_cast<float>((x - 0.5) * elemWith), static_cast<float>((rows - y + 0.5) * elemHeight)};
    return tileMap->convertToWorldSpace(local);
}

// Returns {0, 0} for a point off the board, which no real cell has. With 9 rows and cells of 70,
// map point (100, 600) gives column 2 and row 9 from below, so cell (2, 1). Rounding up gives a
// shared edge to the cell on its left or below, and puts the board's outer left and bottom edges
// outside.
std::pair<int, int> eliminateView::cellAt(platform::Vec2 world) const
{
    const auto p = toMap(world);
    const int col = static_cast<int>(std::ceil(p.x / elemWith));
    const int rowUp = static_cast<int>(std::ceil(p.y / elemHeight));
    const auto [cols, rows] = m_layerSize;
    if (col < 1 || rowUp < 1 || col > cols || rowUp > rows)
        return {0, 0};
    return {col, rows - rowUp + 1};
}

// --- the frame sync -------------------------------------------------------------------------

void eliminateView::syncFrame()
{
    if (!_data || !objLayer)
        return;
    board::CellGrid& list = _data->getElemList();
    for (int x = 1; x <= list.width(); ++x)
        for (int y = 1; y <= list.height(); ++y) {
            const board::grid* c = list.get(x, y);
            if (!c || c->empty())
                continue;
            const std::pair<int, int> tile{x - 1, y - 1};
            // Tiles in a swap or a shake are moved by that animation; writing the level state's
            // position here would pull them back.
            if (m_swapping.count(tile) || m_shaking.count(tile))
                continue;
            auto sprite = objLayer->getTileSprite(tile.first, tile.second);
            if (!sprite)
                continue;
            const auto [nx, ny] = c->nodePosition();
            sprite->setPosition(static_cast<float>(nx), static_cast<float>(ny));
        }
    syncPictures();
    syncArmatures();
    syncBadges();
    syncBoss();
}

// Named pictures are matched by name and moved on each call. Unnamed ones are compared by number
// only and rebuilt together when it differs, so a change that keeps the number the same does not
// reach the screen.
void eliminateView::syncPictures()
{
    const auto& named = m_levelMap->namedPictures();
    for (auto it = m_namedPictures.begin(); it != m_namedPictures.end();) {
        if (!named.count(it->first)) {
            it->second->removeFromParent();
            it = m_namedPictures.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [name, pic] : named) {
        auto& node = m_namedPictures[name];
        if (!node) {
            node = game::ui::sprite(pic.path);
            // An empty node takes the place of a picture that fails to load, so the load is not
            // tried again on every call.
            if (!node)
                node = platform::Node::create();
            node->setAnchorPoint({0.5f, 0.5f});
            tileMap->addChild(node, pic.z);
        }
        node->setPosition(static_cast<float>(pic.x), static_cast<float>(pic.y));
    }
    // Cover pictures follow the level state's covers, which go when collected; the rest of the
    // unnamed pictures (portal marks) stay for the battle.
    std::size_t want = 0;
    for (const auto& pic : m_levelMap->pictures())
        want += pic.path.find("/hide/") == std::string::npos;
    want += _data->hideList.size();
    // With 4 marks and 3 covers the count is 7; collecting one cover makes it 6, and all of them
    // are built anew. While the counts agree, nothing is touched.
    if (want == m_pictures.size())
        return;
    for (auto& n : m_pictures)
        n->removeFromParent();
    m_pictures.clear();
    auto add = [&](const std::string& path, double x, double y, float z, bool fx, bool fy) {
        auto sprite = game::ui::sprite(path);
        // A failed picture still adds a node. Without it m_pictures would stay short of the wanted
        // count and everything would be rebuilt on each call.
        std::shared_ptr<platform::Node> node
            = sprite ? std::static_pointer_cast<platform::Node>(sprite) : platform::Node::create();
        node->setAnchorPoint({0.0f, 0.0f});
        node->setPosition(static_cast<float>(x), static_cast<float>(y));
        if (fx || fy) {
            // Mirrored about the tile's centre, so the picture keeps its cell.
            const auto size = node->getContentSize();
            node->setAnchorPoint({0.5f, 0.5f});
            node->setPosition(static_cast<float>(x + size.width / 2), static_cast<float>(y + size.height / 2));
            // A negative scale flips about the anchor, hence the move to the centre: a picture 70
            // wide at x = 140 is anchored at 175 and still covers 140 to 210.
            node->setScale(fx ? -1.0f : 1.0f, fy ? -1.0f : 1.0f);
        }
        tileMap->addChild(node, z);
        m_pictures.push_back(node);
    };
    // Pictures under /hide/ are skipped here because the loop below draws the covers from
    // hideList; the count above leaves them out in the same way.
    for (const auto& pic : m_levelMap->pictures())
        if (pic.path.find("/hide/") == std::string::npos)
            add(pic.path, pic.x, pic.y, pic.z, pic.flipX, pic.flipY);
    for (const auto& rec : _data->hideList) {
        const auto [px, py] = _data->cellPosition(rec.x0, rec.y0);
        add(rec.img, px, py, 16.f, false, false);
    }
}

// Makes an armature for each animated cell, keeps it on the cell and removes it once the cell is
// empty, gone or no longer animated.
void eliminateView::syncArmatures()
{
    // Animated cells live on three layers: elements (walkers, cat balls, tanks), covers (stains)
    // and the top objects (dogs, whose tile stays hidden while their armature runs).
    std::set<const board::grid*> seen;
    for (const char* layer : {board::tileLayerName::object, board::tileLayerName::top, board::tileLayerName::topObj}) {
        const board::CellGrid* list = _data->getListByName(layer);
        if (!list)
            continue;
        for (int x = 1; x <= list->width(); ++x)
            for (int y = 1; y <= list->height(); ++y) {
                const board::grid* c = list->get(x, y);
                // The boss's armature is the view's own (BossDisplay.cpp), made by its entrance.
                if (!c || c->empty() || !c->_actionNode || c->_isBoss || !seen.insert(c).second)
                    continue;
                auto& arm = m_armatures[c];
                const auto& rec = *c->_actionNode;
                if (!arm) {
                    arm = platform::Armature::create(rec.folder, rec.name);
                    tileMap->addChild(arm, 19);
                }
                // Plays only on a change, since starting the same movement on each call would hold
                // it at its beginning. An empty name leaves the armature as it is.
                if (arm->getCurrentMovement() != rec.playing && !rec.playing.empty())
                    arm->play(rec.playing);
                const auto [nx, ny] = c->nodePosition();
                // nodePosition is the cell's lower left corner, so half the size is added to reach
                // the centre.
                arm->setPosition(static_cast<float>(nx + c->getWidth() / 2),
                                 static_cast<float>(ny + c->getHeight() / 2));
            }
    }
    dropUnseen(m_armatures, seen);
}

// Labels are keyed by the badge record, not by the cell, so a badge that moves with its element
// keeps its label.
void eliminateView::syncBadges()
{
    board::CellGrid& list = _data->getElemList();
    std::set<const board::NumBadge*> seen;
    for (int x = 1; x <= list.width(); ++x)
        for (int y = 1; y <= list.height(); ++y) {
            const board::grid* c = list.get(x, y);
            const board::NumBadge* badge = c ? c->getNumNode() : nullptr;
            if (!badge)
                continue;
            seen.insert(badge);
            auto& label = m_badges[badge];
            if (!label) {
                label = game::ui::ttfLabel(20, badge->text, platform::Vec2{0.5f, 0.5f}, platform::Color3B{0, 0, 0});
                tileMap->addChild(label, kBadgeZ);
            }
            // A badge follows its element, wherever its picture stands.
            const auto [nx, ny] = c->nodePosition();
            label->setName(badge->name);
            label->setString(badge->text);
            // A badge without text is hidden rather than removed, so its label is ready when a
            // number comes back.
            label->setVisible(badge->visible && !badge->text.empty());
            // Places the label 20 in from the right edge and 20 up: an element 70 wide at (140,
            // 70) has its number at (190, 90).
            label->setPosition(static_cast<float>(nx + c->getWidth() - 20), static_cast<float>(ny + 20));
        }
    dropUnseen(m_badges, seen);
}

} // namespace battle
