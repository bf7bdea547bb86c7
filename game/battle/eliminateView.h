#pragma once
// The board view: the stage's tile map (a platform TileMap node mirrored from the board's level
// map), the board frame, and what the level state holds drawn each frame: falling tiles at their
// model positions, the board's pictures, the cells' armatures and the number badges. It takes
// the player's touches and plays swaps, selections and taps on a selected special. It mirrors
// the scene's game state and never sets it. Made once per battle by the scene; its tile layers
// are written only through the board's level map, so model and node never differ.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/board/BoardTiles.h"
#include "game/board/PlatformTileMapView.h"
#include "game/board/grid.h"
#include "platform/core/Geometry.h"
#include "platform/scene/Node.h"
#include "platform/scene/Touch.h"

namespace platform {
class TileMap;
class TileLayer;
class Armature;
class Sprite;
namespace ui {
class LoadingBar;
class Text;
} // namespace ui
} // namespace platform

namespace board {
class eliminateData;
struct IdleHint;
} // namespace board

namespace battle {

class eliminateGmaeScene;

/// A nudge of dist in a swap direction (up is up on the screen).
platform::Vec2 dirOffset(int d, float dist);

class eliminateView : public platform::Node {
public:
    /// Null when the map file is missing (after the toast "未找到地图资源") or unreadable.
    static std::shared_ptr<eliminateView> create(const std::string& tmxPath);
    eliminateView() = default;
    ~eliminateView() override;

    void bindData(board::eliminateData& data, eliminateGmaeScene& scene);
    platform::TileMap* getTileMap() const { return tileMap.get(); }
    /// The board's level map; the level state builds its cells from it.
    board::BoardTiles& getLevelMap() const { return *m_levelMap; }
    platform::TileLayer* getObjLayer() const { return objLayer; }
    std::pair<double, double> getElemSize() const { return {elemWith, elemHeight}; }
    /// The "bg" layer's size in tiles (columns, rows).
    std::pair<int, int> getLayerSize() const { return m_layerSize; }
    void createFrame();
    /// "claerElem": the element tile of cell (x, y) goes, and the selection with it.
    void clearByXY(int x, int y);

    void updateGameState(int state, std::optional<int> itemId = std::nullopt, eliminateGmaeScene* scene = nullptr);
    void stopIdleAc();
    void idleRemindAction(const board::IdleHint& hint);
    /// The tutorial's forced swap from (x, y) to (tx, ty) in direction dir: masks on every other
    /// cell (clear where the swap clears), only a drag that way swaps.
    void createMask_guide(int x, int y, int tx, int ty, int dir, eliminateGmaeScene& scene);
    /// Ends targeting: the masks go, a forced exchange's first pick is put back, the prop forgotten.
    void cancelUseItem();
    /// Masks every board cell the prop of useItemId may not hit; a mask tap gives the prop up.
    void createUseItemMask();
    /// A tap on an unmasked cell while a prop is aimed.
    void judgeIsCanUseItem(int x, int y);
    /// Whether the prop may not hit cell (x, y) (the cell gets a mask).
    bool isMaskedFor(int prop, int x, int y) const;
    /// Draws the model's motion: called by the scene after every fall-driver step.
    void syncFrame();

    // --- the boss and the shovel (BossDisplay.cpp) ---
    /// Sets up the boss of a boss level when the loading screen ends: its HP bar and, when its
    /// element has an armature, the entrance, which holds the battle (onAction, then stop) until
    /// it ends with "changeGameState" nor. True only when the entrance runs; without a boss, or
    /// for a boss without an armature (its tiles then stay), the scene starts play itself.
    bool initBossHp();
    /// The boss was hit and lives: the hit effect, and "byatk" unless an attack is playing
    /// (the attack's end is what lands it on the board).
    void beHitAction_boss();
    /// A small creature is hit: the hit effect over its cell, and its armature plays movement;
    /// done runs when the movement's length has passed (also when the armature goes meanwhile).
    void cellHitAction(const board::grid& cell, const std::string& movement, std::function<void()> done);
    /// The boss attacks: done runs when "atk" ends; without a boss armature, on the next frame.
    void bossAtkAction(std::function<void()> done);
    /// The boss dies: done runs when the death effect's "start" ends, then its "start02" plays
    /// and the effect is removed at the end of that.
    void bossDeathAction(std::function<void()> done);
    /// The paper plane's shovel flies from obj's cell to toObj's along a curve at the action
    /// table's speed, under the aim mark; callFunc runs when the impact ends. Counts as one
    /// running hide animation from its start (callFunc ends it).
    void shovelAction(std::shared_ptr<board::grid> obj, std::shared_ptr<board::grid> toObj,
                      std::function<void()> callFunc);
    /// The boss's point: the centre of its 3 x 3 block, in the tile map's space.
    platform::Vec2 bossPoint() const;
    /// True from the loading's end until the entrance has given the board back.
    bool isBossEntering() const { return m_bossEntering; }

    // --- touch ---
    /// Positions in world space; the view converts them to the tile map's.
    bool beginTouch(platform::Vec2 world);
    void dragTouch(platform::Vec2 world);
    void endTouch();
    /// True when the animation started, false when refused, nothing when no moves are left.
    std::optional<bool> changeElem(int x1, int y1, int x2, int y2, bool back = false);
    void changeEndEvent(int x1, int y1, int x2, int y2, bool wasBack);
    void changeGid(int x1, int y1, int x2, int y2);
    void pickOnTile(int x, int y);
    void recPickOnTile();
    void doubleClick(int x, int y);
    void tileShake(int x, int y, int dir);
    bool canSwapPair(const board::grid* a, const board::grid* b, int state) const;
    bool hasElemTile(int x, int y) const;
    /// The world position of a cell's centre (scripted drags, the bot).
    platform::Vec2 cellWorldCenter(int x, int y) const;
    /// The cell under a world position; (0, 0) off the board.
    std::pair<int, int> cellAt(platform::Vec2 world) const;
    /// True while a swap of this view animates.
    bool isSwapping() const { return !m_swapping.empty(); }
    std::optional<std::pair<int, int>> selection() const { return _curPickOnPos; }

    // --- fields (design names) ---
    std::shared_ptr<platform::TileMap> tileMap;
    platform::TileLayer* objLayer = nullptr;
    double elemWith = 0, elemHeight = 0;
    double chagneTime = 0.15;
    int _gameState = 0;
    std::optional<int> useItemId;
    bool onMoveing = false;
    bool _onNotMove = true;
    int _onCurMoveDirection = 0;
    std::optional<int> _pX, _pY;
    std::optional<double> _curPX, _curPY;
    std::optional<std::pair<int, int>> _curPickOnPos;
    std::optional<int> _curOlayMoveDis;
    /// The scene that laid the tutorial's masks; the swap's end hands the tutorial back to it.
    eliminateGmaeScene* callFuncObj = nullptr;
    std::vector<std::weak_ptr<platform::Node>> maskList;
    /// The boss's armature, made when the entrance's "start" ends; gone with the boss.
    std::shared_ptr<platform::Armature> bossArmature;
    /// The latest attack's landing, run when its "atk" ends.
    std::function<void()> bossAtkCall;
    /// The idle hint: its sprites, the element tiles hidden under them, the hinted element.
    std::vector<std::weak_ptr<platform::Node>> showImgTile;
    std::vector<std::shared_ptr<platform::Sprite>> hideTile;
    board::grid* _idelElemObj = nullptr;
    /// The forced exchange's first pick.
    std::optional<int> _onOneFExX, _onOneFExY;

    static constexpr float kBadgeZ = 19.5f;

private:
    platform::Vec2 toMap(platform::Vec2 world) const;
    board::grid* elemAt(int x, int y) const;
    void dropMasks();
    /// The cell's "top" cover; null where the layer has no cell (counted as uncovered).
    board::grid* coverAt(int x, int y) const;
    bool isPickable(int x, int y) const;
    void hammerAt(int x, int y);
    void exchangeAt(int x, int y);
    void blastAt(int prop, int x, int y);
    /// A prop's armature at the cell's centre, playing movement.
    std::shared_ptr<platform::Armature> propArmature(const char* folder, const char* name, int x, int y);
    void moveTile(int x, int y, platform::Vec2 to);
    void syncPictures();
    void syncArmatures();
    void syncBadges();
    void syncBoss();
    void onBossMovement(const std::string& movement);

    std::shared_ptr<platform::TileMap> m_keepMap;
    std::unique_ptr<board::BoardTiles> m_levelMap;
    std::unique_ptr<board::PlatformTileMapView> m_mirror;
    board::eliminateData* _data = nullptr;
    eliminateGmaeScene* _gameScene = nullptr;
    std::pair<int, int> m_layerSize{0, 0};
    platform::TouchReceiverPtr listener;
    /// Tiles (tx, ty) a swap or shake of this view moves: the frame sync leaves them alone.
    std::set<std::pair<int, int>> m_swapping;
    std::set<std::pair<int, int>> m_shaking;
    /// Set before a swap back: whether the forward swap changed the level state.
    bool m_backUndoesModel = true;
    std::map<std::string, std::shared_ptr<platform::Node>> m_namedPictures;
    std::vector<std::shared_ptr<platform::Node>> m_pictures;
    std::map<const board::grid*, std::shared_ptr<platform::Armature>> m_armatures;
    std::map<const board::NumBadge*, std::shared_ptr<platform::ui::Text>> m_badges;
    std::shared_ptr<board::HpBar> m_bossHp;
    std::shared_ptr<platform::Node> m_bossHpBg;
    platform::ui::LoadingBar* m_bossHpBar = nullptr;
    bool m_bossEntering = false;
};

} // namespace battle
