#pragma once
// The level state of one battle (the design's `eliminateData`): the stage's rows, the cell grids
// of every map layer, targets, drop tables, spawn points, portals, the combo counter, the battle
// items and the per-move mechanics' state. Built by the battle scene once per battle from the
// stage id, filled from the loaded level map by initElmeData, dropped when the battle ends; it is
// never reused, so every list starts empty. It reaches the scene only through BattleServices.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/board/BattleServices.h"
#include "game/board/BeltState.h"
#include "game/board/BoardRandom.h"
#include "game/board/BoardTables.h"
#include "game/board/BoardTiles.h"
#include "game/board/BossState.h"
#include "game/board/CatBallState.h"
#include "game/board/CellGrid.h"
#include "game/board/ClearSet.h"
#include "game/board/DogState.h"
#include "game/board/ElemCfgRow.h"
#include "game/board/MoleState.h"
#include "game/board/OilTankState.h"
#include "game/board/PortalState.h"
#include "game/board/RiverState.h"
#include "game/board/SpawnState.h"
#include "game/board/TargetState.h"
#include "game/board/WalkerState.h"
#include "game/board/grid.h"

namespace board {

namespace detail {
struct ProbeCopy;
}

/// What a battle's board is built with. All references outlive the level state.
struct BoardEnv {
    const BoardTables& tables;
    BattleServices& scene;
    BoardRandom& random;
    /// The stage progress's current stage number (opens the battle items).
    int curStage = 1;
    /// Where the level map files lie ("tileMap_m2/..." is relative to it); empty: no text scan.
    std::string resRoot;
};

/// Per-battle globals shared with the battle scene and its fall driver.
struct BattleGlobals {
    std::map<int, std::deque<GridPtr>> newElemList; ///< column -> queued new elements
    std::map<int, double> newELemSpeedList;         ///< column -> hold mark
    bool isHavePortAction = false;
    bool identIsCanMove = true;
    int CUR_UPDATE_MAP = 0; ///< reshuffles in a row
};

struct HideRecord {
    std::vector<std::pair<int, int>> posIn;
    std::map<std::string, std::string> info;
    int id = 0;
    int xNum = 0, yNum = 0, x0 = 0, y0 = 0;
    std::string img;
    int _backUpsCfgId = 0;
};

struct ItemSlot {
    int id = 0;
    std::string type; ///< "unlock" when usable in this battle
    std::optional<int> lockStage;
};

struct IdleHint {
    int x = 0, y = 0;
    std::optional<int> dir;
};

class eliminateData {
public:
    /// Reads the stage's rows (stageId is the layout id; subType 7 for a world-boss battle).
    eliminateData(int stageId, std::optional<int> subType, BoardEnv env);
    eliminateData& operator=(const eliminateData&) = delete;
    /// A deep copy for model work (a bot weighing its moves on it): every cell cloned with its id
    /// and life, so each list of handles names the same cells in the copy; the tile map copied
    /// with no view, the targets' panel pictures and the cells' badges their own. The copy runs
    /// under `scene` and draws from `random` (both outlive it), so nothing done on it shows or
    /// reaches the battle's stream. Take it between moves: delayed calls pending on the source's
    /// scene stay there.
    std::unique_ptr<eliminateData> copyInto(BattleServices& scene, BoardRandom& random) const;
    /// The copy the bots weigh their moves on: a copy under a scene that shows and schedules
    /// nothing, with a stream of its own, brought up to date with this level state at each call.
    /// Kept between calls, so its cells are refreshed in place rather than made anew; valid until
    /// the next call.
    eliminateData& probeCopy() const;

    BoardEnv& env() { return m_env; }
    const BoardEnv& env() const { return m_env; }
    BattleGlobals globals;

    // --- Level state and stage rows ---
    int getType() const { return type; }
    int getStep() const { return step; }
    bool deductStep();
    void addSetp(int n) { step += n; }
    int getMaxStep() const { return curStep; }
    std::optional<int> getStageTime() const { return stageTime; }
    bool judgeStageLimit() const;
    const std::map<int, int>& getAwardInfo() const { return awardInfo; }
    const std::vector<ItemSlot>& getItemList() const { return haveItemList; }
    void recordIdelRemid(int x, int y, std::optional<int> dir) { m_idle = {x, y, dir}; }
    IdleHint getIdleInfo() const { return m_idle; }
    std::string getMapFile() const { return "tileMap_m2/" + mapFile + ".tmx"; }
    const ElemCfgRow* getCfgById(int id) const;
    const ElemCfgRow* getCfgByTileMapName(const std::string& name) const;
    /// The row getCfgByTileMapName gives for `layer` + "_" + mapId, found without making the name.
    const ElemCfgRow* getCfgByTileMapName(const std::string& layer, int mapId) const;
    std::optional<std::string> getTileMapNameById(int id) const;

    // --- Level map and board build ---
    void getMapFirstId();
    /// Scans map text for the first ids (the algorithm of the file contract); exposed for tests.
    void scanFirstIds(const std::string& text);
    /// The board build; once per battle, with the loaded map (kept by the level state).
    void initElmeData(BoardTiles& tileMap);
    CellGrid& getElemList() { return elemList; }
    grid* getElemByXY(int x, int y) const { return elemList.get(x, y); }
    grid* getGridByXYAndLayer(int x, int y, const std::string& layer) const;
    CellGrid* getListByName(const std::string& layer);
    std::optional<int> getFirstIdByName(const std::string& layer) const;
    const std::map<std::string, CellRef>& getSpcTrigList() const { return onsSpeTrigList; }
    /// The cell a handle names, or nullptr once it left the board or was emptied: for lists whose
    /// cells may go at any time.
    grid* findCell(CellRef r) const { return m_cellIndex.find(r); }
    /// The cell a handle names where it must still stand (a delayed step of a cell the step holds
    /// still): a stale handle is a broken invariant, asserted in the test builds and skipped
    /// (nullptr, logged) otherwise.
    grid* liveCell(CellRef r, const char* holder) const;
    /// The cell a handle names while it stands in a slot, emptied since or not.
    grid* standingCell(CellRef r) const { return m_cellIndex.standing(r); }
    /// Drops the handles of a list whose cells are gone, keeping the order of the rest.
    void pruneCells(std::vector<CellRef>& list) const;
    /// The boss cell (nullptr without boss).
    grid* bossCell() const { return findCell(bossObj); }
    /// The walker (nullptr without walker).
    grid* walkerCell() const { return findCell(walker.getDefObj()); }
    /// A new board cell of layer "top", "object" or "bg"; position and state are the caller's.
    GridPtr createElemByGidAndName(int offset, const std::string& layer) const;
    GridPtr cerateSpace(int x, int y, double px, double py, const std::string& layer) const;
    /// A new cover cell of layer "top" laid at (x, y), in the grid and on the map's top layer (when given).
    GridPtr layTopCell(int x, int y, int offset, TileLayer* top);
    BoardTiles* getTileMap() const { return m_tileMap; }
    /// Asked of every falling tile each frame: found by name once, then kept (layers are never removed).
    TileLayer* objLayer() const
    {
        if (!m_objLayer && m_tileMap)
            m_objLayer = m_tileMap->getLayer(tileLayerNameObject());
        return m_objLayer;
    }
    static const std::string& tileLayerNameObject();
    double elemWidth() const { return m_cellW; }
    double elemHeight() const { return m_cellH; }
    /// Pixel position of cell (x, y): its lower-left corner.
    std::pair<double, double> cellPosition(int x, int y) const;

    // --- Refill draw, spawn points, targets and limits ---
    void setChance();
    GridPtr updateElme(const SpawnPoint& sp, std::optional<int> avoidId);
    /// A new element of a config id, as the refill makes it (nullptr when it cannot be dropped).
    GridPtr makeDropElem(int cfgId);
    int getRandomGid();
    bool judgeIsHaveUpdatePos(int x, int y) const;
    std::map<std::string, SpawnPoint>& getUpdatePos() { return spawn.getUpdateDownPos(); }
    void checkSpDownNum();
    std::map<int, int> getAllDownBaseElem() const;
    void setContinuation(int n) { continuation = n; }
    void addContinuation();
    int getContinuation() const { return continuation; }
    std::map<int, TargetEntry>& getTargetList() { return targets.getTarget(); }
    std::map<int, TargetEntry>& getTargetList_show();
    bool updatetarget(grid& obj);
    bool updatetarget(HideRecord& obj);
    bool judgeIsWin() const;
    bool judgeIsDie() const;
    /// The cleared paper plane's target (nullptr when none) and the function that ends its flight.
    std::pair<GridPtr, std::function<void()>> getCurStateTrigger();
    GridPtr getRandCanElimObj(std::optional<int> mapId, bool ignoreCovers);
    static bool judgeIsOnHideElem(int cfgId) { return cfgId == 301501 || cfgId == 301506 || cfgId == 301510; }
    bool judgeIsCanDropOutByXY(int x, int y) const;
    bool isCanAfterSpace(int x, int y) const;
    bool judgeIsTopHaveDou(int x, int y) const;

    // --- Cover damage and portals ---
    void trigger_hideLayer();
    bool judgeIsHavePortal(int x, int y, bool dropOnly = false) const;
    bool judgeIsHaveOutPortal(int x, int y, bool anyKind = false) const;
    const Portal* getPorperOutPos(int x, int y) const;
    std::optional<std::pair<int, int>> getPortalInPos(int x, int y) const;

    // --- Clearing ---
    struct SwapPos {
        int pos1X, pos1Y, pos2X, pos2Y;
    };
    bool changeElemEvent(const SwapPos& pos, bool doIt);
    bool isChangeElem(const SwapPos& pos, bool flag);
    std::optional<bool> checkEliminate(bool askSpace, bool askDead, std::optional<int> state = std::nullopt);
    bool executeEliminate(const ClearSet& set, bool askSpace = false, bool askDead = false);
    ClearSet triggerSpecEff(
        int x, int y, bool execute, std::optional<int> effType = std::nullopt);
    /// What tapping the special at (x, y) would clear, for a bot weighing its moves: the set
    /// triggerSpecEff(x, y, false) gives, with the board left exactly as found (working a blast out
    /// marks its cells, notes boss hits and gives a colour bomb its colour). A colour bomb without a
    /// colour takes one from a stream of its own, never the battle's.
    ClearSet previewSpecEff(int x, int y);

    // --- After the clear animations; boss hits ---
    std::optional<bool> trigger_hideActionEnd();
    // --- Per-move stage mechanics ---
    /// Runs once per move after the step-end triggers: belts first, then the level type's step,
    /// then cat balls, dogs and oil tanks; each animated step brackets itself with
    /// "changeGameState" moving/nor.
    void triggerStageAttri();
    void trigger_stagePro();
    /// True when at least one belt moved; absent when the level has no belt.
    std::optional<bool> trigger_conveyorBelt();
    /// One river shift from every entry (no cell), or the chain's next step from (x, y).
    bool trigger_river(
        std::vector<CellRef>& moved, std::optional<std::pair<int, int>> at = std::nullopt, int lastDir = 0);
    void onRiverMoveEnd(const std::vector<CellRef>& moved);
    GridPtr createRiverNewGird();
    std::pair<double, double> getPosByDis(int dir, double px, double py) const;
    /// Cat balls, dogs and oil tanks, after the level type's step.
    void lastThreeSteps();
    /// The mole step of a mole level.
    void trigger_gophers();
    /// The walker step: true when a step started (or a walk in progress stopped), false when the
    /// walker cannot move, absent without walker or steps.
    std::optional<bool> trigger_def(std::optional<int> steps = std::nullopt);
    /// The boss step: true when an attack started, false when not yet, absent when it cannot.
    std::optional<bool> trigger_boss();
    void trigger_catBall();
    void trigger_dog();
    void trigger_oilTank();
    /// Seconds of the board's frame animations (mole show and hide).
    double frameAnimSeconds() const;

    void recordHitBossNum();
    void trigger_hitBoss(int hits);
    bool judgeIsBoss(int x, int y) const;

    // --- data (design names) ---
    // Public where code outside the level state reads or sets them by name: the battle (moves,
    // the collected objects it reports, the hide covers it draws, the swap's fall flag), the
    // board's own passes and mechanics (layers, first ids, states, spill counts) and the tests
    // that set a stage up (moves, seconds). The rest is the level state's own, below.
    int step = 0;
    int curStep = 0;
    /// Moves spent so far (deductStep calls), on every kind of level.
    int movesMade = 0;
    std::optional<int> stageTime;
    int catCoinNum = 0, cockieNum = 0;

    std::optional<int> elemLayerFirsId, bgLayerFirstId, topLayerFirstId, surfaceFirstId, surfacecollectFirstId,
        topObjFirstId;

private:
    // Before the layers: they leave it as they go.
    CellIndex m_cellIndex;

public:
    CellGrid elemList, bgList, topList, surfaceList, surfCollList, topObjList;

    std::vector<HideRecord> hideList;
    CellRef bossObj;

    // Each mechanic's own state with the functions that change it; the design-named triggers above
    // forward to them. Values, so the level state copies with them.
    TargetState targets;
    SpawnState spawn;
    PortalState portals;
    RiverState river;
    BeltState belts;
    BossState boss;
    MoleState moles;
    WalkerState walker;
    CatBallState catBalls;
    DogState dogs;
    OilTankState oil;

    std::map<int, int> collectElemList;
    bool needCheckSpace = false;

private:
    int id = 0;
    int type = 0;
    std::map<int, int> awardInfo;
    std::string mapFile;
    std::map<std::string, CellRef> onsSpeTrigList;
    int continuation = 0;
    std::vector<ItemSlot> haveItemList;

    /// copyInto's first step: every member as the source's, its cells, index, tile map and scene
    /// shared until copyInto gives the copy its own. A new member that holds cells, display parts
    /// or the scene needs its line there.
    eliminateData(const eliminateData&) = default;
    /// The rest of copyInto on c, a first-step copy of this level state: its own env, cells (from
    /// `spare`, clones of an earlier copy by id, where it has them), index, targets and tile map.
    void adoptAsCopy(eliminateData& c, BattleServices& scene, BoardRandom& random, std::vector<GridPtr> spare) const;

    void initCfgFile();
    void initCfgInfo(int stageId, std::optional<int> subType);
    void initSubInfo(int levelType, int stageId);
    void itemUnlockInfo();
    // The board build, one function per map layer.
    void buildElemLayer(const TileLayer& object, const TileLayer& bg);
    void buildBgLayer(const TileLayer& bg);
    /// A layer of covers (top, surfacecollect): cells only, no mechanic; absent: empty cells.
    void buildCoverLayer(const TileLayer* layer, const TileLayer& bg, CellGrid& cells, std::optional<int> firstId,
        const std::string& layerName);
    void buildTopObjLayer(const TileLayer* topObj, const TileLayer& bg);
    void buildSurfaceLayer(const TileLayer* surface, const TileLayer& bg, BoardTiles& tileMap);
    GridPtr makeBuildCell(int tx, int ty, int gid, int bgGid, std::optional<int> firstId, const std::string& layerName);
    bool countCollected(
        int id, int n, std::optional<int> onBackNum, bool isGophers, std::optional<std::pair<int, int>> at);

    /// Draws of a preview, which must leave the battle's stream untouched; null outside one.
    BoardRandom* m_previewRandom = nullptr;
    BoardEnv m_env;
    /// The element rows, read when the level state is built and never changed after: a copy
    /// shares them.
    struct ElemRows {
        std::map<int, ElemCfgRow> cfgFileInfo_id;
        std::map<std::string, int> cfgFileInfo_tileId; ///< TilemapName -> Id
        /// The rows of the names "layer_n" (n written as std::to_string writes it, under
        /// kIndexedOffsets) by layer and n, null where no row has the name: a cell finds its row
        /// without making its name. Pointers into cfgFileInfo_id, shared with it by every copy.
        std::vector<std::pair<std::string, std::vector<const ElemCfgRow*>>> byLayer;
    };
    static constexpr int kIndexedOffsets = 4096;
    std::shared_ptr<const ElemRows> m_rows;
    BoardTiles* m_tileMap = nullptr;
    std::shared_ptr<BoardTiles> m_ownTiles; ///< a copy's tile map
    mutable std::shared_ptr<detail::ProbeCopy> m_probeCopy;
    mutable TileLayer* m_objLayer = nullptr;
    double m_cellW = 0, m_cellH = 0;
    IdleHint m_idle;
};

} // namespace board
