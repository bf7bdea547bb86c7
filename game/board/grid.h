#pragma once
// One cell of one map layer (the design's `grid`). The level state's grids own their cells; the
// mechanics' lists and delayed calls name them by handle (CellRef), so a cell is moved from slot
// to slot, never copied (but as a clone in a copy of the whole level state), and its coordinates
// always name its slot. A cell made without a block is
// a placeholder for a position outside the board.
// Fields keep the design's names (a leading underscore before a capital becomes a trailing one).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/board/BoardConstants.h"
#include "game/board/CellMotionState.h"
#include "game/board/CellRef.h"
#include "game/board/ElemCfgRow.h"

namespace board {

class eliminateData;
class TileLayer;
class BoardTiles;

/// The number badge of a stacked element (a label on the map, drawn by the battle scene).
struct NumBadge {
    std::string name;
    std::string text;
    double x = 0, y = 0;
    bool visible = true;
};

/// The boss's hit-point bar: its fill in percent.
struct HpBar {
    double percent = 100;
    bool visible = true;
};

class grid;
using GridPtr = std::shared_ptr<grid>;
/// The fall driver's step-end lists (EndPosList.h).
class EndPosList;

std::string cellKey(int x, int y);

/// The rules data of a cell; its motion bookkeeping is the CellMotionState it extends.
class grid : public std::enable_shared_from_this<grid>, public CellMotionState {
public:
    explicit grid(std::optional<int> block = std::nullopt) : _block(block) {}

    static GridPtr make(bool boardCell)
    {
        return std::make_shared<grid>(boardCell ? std::optional<int>(1) : std::nullopt);
    }

    /// The cell for a copy of the level state: the same id, life and slot count, so every handle
    /// to this cell names the clone in the copy; its badge, bar and armature are its own.
    GridPtr clone() const;
    struct CloneOf {
        const grid& source;
    };
    /// clone()'s, made through make_shared (one allocation for the cell and its count).
    explicit grid(CloneOf c) : grid(c.source) {}
    /// Makes this clone (of an earlier copy) the clone of `source` as it is now, reusing its own
    /// storage and its badge, bar and armature.
    void refreshFrom(const grid& source);

    // Identity, position and kind.
    /// A handle to this cell as it is now; emptying it (clearEnd) ends the handle's life. A cell
    /// that never stood on the board gives a handle that names nothing.
    CellRef ref() const { return {_cellId, _life}; }
    void setGid(int gid, TileLayer* tileLayer = nullptr);
    int getGid() const { return _gid; }
    std::optional<int> getFirstId() const { return _firstId; }
    void setFirstId(int id) { _firstId = id; }
    // Inline: the fall and match passes ask this of several layers per cell each frame.
    std::optional<int> getMapId() const
    {
        if (!_firstId)
            return std::nullopt;
        if (_mapId)
            return _mapId;
        return _gid - *_firstId;
    }
    std::optional<int> getMapId(int gid) const;
    void initType(std::optional<int> firstId = std::nullopt, std::optional<int> gid = std::nullopt);
    void setType(int kind) { _type = kind; }
    int getType() const { return _type; }
    void setOnClear() { _type = 0; }
    bool empty() const { return !_block.has_value(); }
    bool isClear() const { return _type == 0; }
    bool isClear_() const { return empty() || isClear(); }
    bool judgeIsBaseElem() const { return _type >= 1 && _type <= 6; }
    int getSpecialType() const { return _specialType; }
    void setSpecialType(int kind) { _specialType = kind; }
    bool isNotSpecialType() const { return _specialType == 0; }
    bool isCanClick() const { return _specialType > 0; }
    void changeGid(int mapId, const eliminateData* data);
    int getBackUpCfgId() const { return _backUpsCfgId; }
    void setXY(int x, int y)
    {
        _x = x;
        _y = y;
    }
    int getX() const { return _x; }
    int getY() const { return _y; }
    void setModeXY(int tx, int ty)
    {
        _modeX = tx;
        _modeY = ty;
    }
    void setPosition(double px, double py)
    {
        _posX = px;
        _posY = py;
    }
    double getPositionX() const { return _posX; }
    double getPositionY() const { return _posY; }
    void setSize(double w, double h)
    {
        _width = w;
        _height = h;
    }
    double getWidth() const { return _width; }
    double getHeight() const { return _height; }
    void setIsTopSpace(bool b) { _isTopSpace = b; }
    bool getIsTopSpace() const { return _isTopSpace; }
    void changPosUpdate(int x, int y, double px, double py);
    void setState(int s) { _state = s; }
    int getState() const { return _state; }
    bool isClearing() const { return _state == elmeState::clearing; }
    void setChecked(bool b) { _isChecked = b; }
    bool getChecked() const { return _isChecked; }
    void setMoved(bool b) { _isMove = b; }
    bool getMoved() const { return _isMove; }
    void setChangeObj(bool b) { _isChangeObj = b; }
    bool getChangeObj() const { return _isChangeObj; }
    void clearEnd(TileLayer* tileLayer = nullptr);
    void norRecState(bool resetNum = false);
    std::string log(const std::string& prefix = {}) const;

    // Design record.
    std::string getTileMapName() const;
    /// Applies a record; without one, the level state's row of getTileMapName(). No row (or an
    /// empty one): the cell keeps its flags.
    void setCfg(const eliminateData* data, const ElemCfgRow* record = nullptr);
    void setNameType(const std::string& name, const eliminateData* data);
    void updateCfg(const eliminateData* data);
    int getCfgId() const { return _cfgId; }
    std::optional<double> getNextChGid() const { return _nextChGid; }
    bool hasNextShape() const { return !(_nextChGid && *_nextChGid == 1); }
    int getChildElemId() const { return _childElemId; }
    bool getOnTrigCleNotDes() const { return _onTrigCleNotDes; }
    int getSpcTrigger() const { return _speTrigger; }
    double getSocre() const { return _score; }
    std::optional<std::string> getClass() const;
    bool isShovel() const { return _isShovel; }
    void recoveryStep() { _recordStep = TriggerSetp_; }
    int getCurRecordStep() const { return _recordStep; }

    // Rule tests.
    bool isCanClear() const { return _isCanChgElim; }
    bool isCanEffClear() const { return _isEffElim; }
    bool isCanCollide() const;
    bool canClear() const;
    bool isCanMove(const eliminateData* data, bool ignoreState = false) const;
    /// isCanMove without the cover test, for a caller that has read the cover already.
    bool canMoveItself(bool ignoreState = false) const
    {
        if (!ignoreState
            && (_state == elmeState::moving || _state == elmeState::reMoved || _state == elmeState::moved
                || _state == elmeState::onAction))
            return false;
        return !_isBoss && _isCanMove;
    }
    bool isCanMoveOnMoveIng(const eliminateData& data) const;
    bool isOnMove() const
    {
        return _state == elmeState::moving || _state == elmeState::reMoved || _state == elmeState::onAction
            || isOnMOve_;
    }
    bool isCanPass();
    bool isCanDropOut(const eliminateData* data);
    bool isNotMaskCollect() const { return _collectType && *_collectType == 2; }
    bool isCanAddNum() const { return !(_collectType && *_collectType == 3); }
    bool judgeIsHoney() const;
    bool isDogPath() const;
    bool isCat() const;
    bool isBoss() const { return _isBoss; }
    bool isConveyorBelt() const { return _isConveyorBe; }
    bool isRiverPath() const { return _isRiverPath; }
    bool isDefPath() const { return _isDefPath; }
    bool judgeIsHideAnimation() const { return !_animation_hide.empty() || !_animation_hide_db.empty(); }

    // Number badge.
    int getNum() const { return _curNum; }
    void setNum(int n) { _curNum = n; }
    void bindNumNode(std::shared_ptr<NumBadge> label) { _numNode = std::move(label); }
    NumBadge* getNumNode() const { return _numNode.get(); }
    void hideNumNode()
    {
        if (_numNode)
            _numNode->visible = false;
    }
    void showNumNode()
    {
        if (_numNode)
            _numNode->visible = true;
    }
    void updateNumNodePos();
    void updateNumNodeName();

    // Mechanic tags and the boss.
    void setConveyorBeltDis();
    int getConveryBDis() const { return _conVeryBDis; }
    void setIsRiverPath(bool b) { _isRiverPath = b; }
    void setDefPath();
    int getDefPath() const { return _defPathDis; }
    void setCurDefDis(int d) { _curDefDis = d; }
    int getCurDefDis() const { return _curDefDis; }
    void setMoveEndXYPos(int x, int y, double px, double py);
    void clearMoveEnd() { _moveEnd.reset(); }
    void initBossHp(int hp)
    {
        _bossHp = hp;
        _bossMaxHp = hp;
    }
    void addHitNum(int n) { _curHitNum += n; }
    void hitBoss();
    int getBossHp() const { return _bossHp; }
    void bindHpNode(std::shared_ptr<HpBar> bar) { _hpNode = std::move(bar); }
    void hideHpImg()
    {
        if (_hpNode)
            _hpNode->visible = false;
    }

    // Animation hooks the model needs; the full motion set is the board view's.
    /// The hide animation. done runs on a later frame, also when no animation could be built.
    void playHideAction(eliminateData& data, std::function<void()> done);
    bool judgeIsHaveAction() const { return _actionNode != nullptr; }
    void removeActionNode() { _actionNode.reset(); }
    /// Puts the cell's armature in place of its tile; false when its resource has none.
    bool createActionNode(const std::string& action, eliminateData& data, const std::string& layerName = "object");
    /// The cell's hit: with an armature and a hit name the armature plays its hit (and the view
    /// the hit effect over it); when it ends, onDone runs and, with rebuild, the armature is made
    /// anew playing "wait". True when it plays; otherwise onDone runs at once.
    bool isHvaeBtAtkAction(eliminateData& data, std::function<void()> onDone = {}, bool rebuild = false);
    void setEndPos(std::optional<double> px = std::nullopt, std::optional<double> py = std::nullopt);
    void setTilePos(std::optional<std::pair<double, double>> p) { _tilePos = p; }
    std::optional<std::pair<double, double>> getTilePos() const { return _tilePos; }
    void setSynTriggerPos(double x, double y)
    {
        _synTriggerX = x;
        _synTriggerY = y;
    }

    // Motion: the per-frame fall step, the portal pass, the landing squash and the idle wobble.
    // The cell's tile ("node") stands at nodePosition(); animations are timed by the battle's
    // delayed calls, so each ends on a later frame.
    std::pair<double, double> nodePosition() const;
    /// One frame of a fall step: 12 pixels, 17 when fast; dt plays no part.
    void move(eliminateData& data, bool fast);
    void move_portal(eliminateData& data, bool isPlate = false, int dir = elmeChange::down);
    void dropAction() {}
    void dropEndAction(eliminateData& data, std::function<void()> onDone, EndPosList* endPosList);
    void errorRecAction();
    void setCurNodePos(double x, double y)
    {
        _curNodePosX = x;
        _curNodePosY = y;
    }
    std::optional<double> getCurNodePosX() const { return _curNodePosX; }
    std::optional<double> getCurNodePosY() const { return _curNodePosY; }
    bool isAlrStartMove() const;
    void setMoveDis(int d) { _curMoveDis = d; }
    int getMoveDis() const { return _curMoveDis; }
    std::optional<double> getEndX() const { return _endPosX; }
    std::optional<double> getEndY() const { return _endPosY; }
    std::optional<double> getBackEndX() const { return _backEndX; }
    std::optional<double> getBackEndY() const { return _backEndY; }
    void bingNode() { _nodeBound = true; }
    bool getNode() const { return _nodeBound; }
    /// The idle wobble of a special at rest.
    void idleAction(eliminateData& data);
    void stopIdleAction(eliminateData& data);
    /// The pulse of a new special, counted by the caller as one running hide animation: ends
    /// with one "gameActionEvent" -1, also when cut short or when the cell dies first.
    void playMainSynAction(eliminateData& data);
    /// Timed move of the tile (and armature and badge) to a pixel position; without onDone the
    /// cell returns to nor at the end, with it onDone decides.
    void runAction(
        eliminateData& data, double duration, std::pair<double, double> pos, std::function<void()> onDone = nullptr);
    void move_river_show(eliminateData& data, std::function<void()> onDone);
    void move_river_hide(eliminateData& data);
    std::pair<double, double> getSetNodePos() const { return {_posX + _width / 2, _posY + _height / 2}; }
    std::pair<double, double> getImgSetPos() const { return getSetNodePos(); }
    bool isHaveSynAction() const { return _synTriggerX.has_value() && _synTriggerY.has_value(); }

    // --- data (design names) ---
    std::optional<int> _block;
    std::string _layerName;
    int _x = 0, _y = 0;
    int _modeX = 0, _modeY = 0;
    double _posX = 0, _posY = 0;
    double _width = 0, _height = 0;
    bool _isTopSpace = false;

    int _gid = 0;
    std::optional<int> _firstId;
    std::optional<int> _mapId;
    int _type = -1;        ///< -1: never derived
    int _specialType = -1; ///< -1: never derived

    int _cfgId = 0;
    std::string _nameType;
    std::optional<double> _nextChGid = 1.0;
    bool _isDropOut = true;
    bool _isCanMove = false;
    std::string _resId;
    int _childElemId = 0;
    bool _isCanChgElim = true;
    bool _isEffElim = true;
    bool _isCollideElim = false;
    bool _onTrigCleNotDes = false;
    std::optional<int> _collectType;
    int _speTrigger = 0;
    int TriggerSetp_ = 3;
    int _recordStep = 0;
    double _score = 0;
    std::string _class;
    bool _isShovel = false;
    std::string _animation_hide;
    int _animation_hide_num = 0;
    std::string _animation_hide_db, _animation_name_db, _action_name_db;
    std::string _animation1, _animation1Num;

    int _state = 0; ///< 0: never set
    bool _isChecked = false;
    bool _isMove = false;
    bool _isChangeObj = false;
    int _backUpsCfgId = 0;
    std::string _backUpImgName;
    std::optional<int> _bacdkUpsGid;
    std::optional<int> _recordChgGid;
    bool _endElem = false;
    bool _onStateTrigger = false;
    bool _isOnPickOn = false;
    bool _onConveyorBeltAc = false;
    bool _isHitBoss = false;
    std::optional<int> _onBackNum;
    bool _isOnActivityPoint = false;
    std::optional<double> _synTriggerX, _synTriggerY;

    int _curNum = 1;
    std::shared_ptr<NumBadge> _numNode;

    bool _isConveyorBe = false;
    int _conVeryBDis = 0;
    bool _isRiverPath = false;
    bool _isDefPath = false;
    int _defPathDis = 0;
    int _curDefDis = 0;
    struct MoveEnd {
        int x, y;
        double px, py;
    };
    std::optional<MoveEnd> _moveEnd;
    bool isTopObj = false;
    bool _isBoss = false;
    std::string _bossImgType;
    int _bossHp = 0, _bossMaxHp = 0;
    int _curHitNum = 0;
    std::shared_ptr<HpBar> _hpNode;
    int _sizeX = 0, _sizeY = 0;
    bool _isDie = false;
    int _sort = 0;
    bool _isGophers = false;
    bool isHit = false;
    std::set<std::string> alrWalkPath;

private:
    grid(const grid&) = default;
    grid& operator=(const grid&) = default;
    friend class CellIndex;
    std::uint32_t _cellId = 0; ///< given by the board's index when first set in a slot
    std::uint32_t _life = 0;   ///< bumped when the cell is emptied
    int _slots = 0;            ///< slots holding the cell
};

// Inline: the fall driver looks up every falling element by handle every frame.
inline grid* CellIndex::standing(CellRef r) const
{
    return r.id != 0 && r.id < m_cells.size() ? m_cells[r.id] : nullptr;
}

inline grid* CellIndex::find(CellRef r) const
{
    grid* c = standing(r);
    return c && c->_life == r.life ? c : nullptr;
}

/// The owning pointer of a cell found by handle (nullptr for none), for a step that moves it.
inline GridPtr sharedCell(grid* c) { return c ? c->shared_from_this() : GridPtr(); }

} // namespace board
