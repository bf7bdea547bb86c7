/*
 * Holds the rules state of one board cell and the index that lets handles find it. A cell's gid
 * less its layer's first gid gives a map id, from which its kind is derived; the map id also names
 * the design row that supplies its flags. Changing a shape therefore runs in that order: gid,
 * kind, row. Emptying a cell raises its life count, so older handles stop resolving, and the
 * delayed callbacks here rely on that by holding handles or plain values instead of cell pointers.
 */
#include "game/board/grid.h"

#include <charconv>
#include <sstream>

#include "game/board/BoardConstants.h"
#include "game/board/eliminateData.h"
#include "game/shell/Assert.h"
#include "platform/core/Log.h"

namespace board {

void CellIndex::name(grid& c)
{
    // An id is given once and kept for good, so handles stay meaningful while the cell changes
    // slots or is off the board. Zero means not yet named, which is why lookups reject id 0.
    if (c._cellId != 0)
        return;
    c._cellId = std::uint32_t(m_cells.size());
    m_cells.push_back(nullptr);
}

void CellIndex::enter(grid& c)
{
    // Counts slots, so a cell entered in its new slot before it leaves the old one goes 1, 2, 1
    // and stays findable throughout. Only the step from 0 to 1 writes the index.
    if (c._slots++ > 0)
        return;
    name(c);
    m_cells[c._cellId] = &c;
}

void CellIndex::leave(grid& c)
{
    LUMBROOK_ASSERT(c._slots > 0 && c._cellId < m_cells.size(), "a cell left a slot it was not in");
    // Tested again beside the assertion, so an unmatched leave cannot take the count below zero if
    // execution goes on. The id survives the last leave, and entering again restores the same
    // entry.
    if (c._slots > 0 && --c._slots == 0 && c._cellId < m_cells.size())
        m_cells[c._cellId] = nullptr;
}

std::string cellKey(int x, int y)
{
    // One buffer, one string: falling and matching look cells up by this key every frame.
    char buf[32];
    buf[0] = 'x';
    // Twelve characters are open to x, enough for the eleven of the longest 32-bit int with its
    // sign, and y has the rest of the buffer. Cell (3, 12) gives "x3y12".
    char* p = std::to_chars(buf + 1, buf + 13, x).ptr;
    *p = 'y';
    p = std::to_chars(p + 1, buf + sizeof buf, y).ptr;
    return std::string(buf, size_t(p - buf));
}

namespace {

/// p's value in `own` when there is one, else in a new object.
template <class T>
std::shared_ptr<T> ownCopy(const std::shared_ptr<T>& p, std::shared_ptr<T> own = nullptr)
{
    // A null source gives null even when an old object was passed in, so a badge the source has
    // lost disappears from the copy too.
    if (!p)
        return nullptr;
    if (!own)
        return std::make_shared<T>(*p);
    *own = *p;
    return own;
}

} // namespace

GridPtr grid::clone() const
{
    // The member-wise copy carries id, life and slot count, but its shared pointers still point at
    // this cell's badge, bar, armature and pulse flag. Each is replaced below, or a change in the
    // copy would show in the original.
    GridPtr c = std::make_shared<grid>(CloneOf{*this});
    c->_numNode = ownCopy(_numNode);
    c->_hpNode = ownCopy(_hpNode);
    c->_actionNode = ownCopy(_actionNode);
    c->_pulseOpen = ownCopy(_pulseOpen);
    return c;
}

void grid::refreshFrom(const grid& source)
{
    // The clone's own objects are moved out before the assignment, which would otherwise overwrite
    // these pointers with the source's and lose the storage to be reused.
    std::shared_ptr<NumBadge> num = std::move(_numNode);
    std::shared_ptr<HpBar> hp = std::move(_hpNode);
    std::shared_ptr<ActionNode> action = std::move(_actionNode);
    std::shared_ptr<bool> pulse = std::move(_pulseOpen);
    *this = source;
    _numNode = ownCopy(source._numNode, std::move(num));
    _hpNode = ownCopy(source._hpNode, std::move(hp));
    _actionNode = ownCopy(source._actionNode, std::move(action));
    _pulseOpen = ownCopy(source._pulseOpen, std::move(pulse));
}

void grid::setGid(int gid, TileLayer* tileLayer)
{
    _gid = gid;
    // Tests whether a map id is cached, not its value: a cached 0 is updated as well. With none
    // cached, getMapId works it out from the gid.
    if (_firstId && _mapId)
        _mapId = gid - *_firstId;
    // Cells count from 1 and the tile layer from 0, hence the minus one here and in the other
    // layer calls.
    if (tileLayer)
        tileLayer->setGid(_x - 1, _y - 1, gid);
}

std::optional<int> grid::getMapId(int gid) const
{
    if (!_firstId)
        return std::nullopt;
    return gid - *_firstId;
}

void grid::initType(std::optional<int> firstId, std::optional<int> gid)
{
    const int first = firstId ? *firstId : _firstId.value_or(0);
    _firstId = first;
    const int g = gid ? *gid : _gid;
    // With first id 101 and gid 103 the map id is 2 and the type 3; map ids 0 to 5 become the base
    // types 1 to 6. A gid passed in shapes only the derived values, as _gid itself is not changed.
    const int mapId = g - first;
    _mapId = mapId;
    _type = (mapId >= 0 && mapId <= 5) ? mapId + 1 : elmeType::ANY;
    _specialType = 0;
    if (_layerName == "elem") {
        if (mapId >= elmeChangeGid::vertical && mapId <= elmeChangeGid::alikeColor)
            _specialType = mapId;
        else if (mapId == 70)
            _specialType = elmeChangeGid::fiveAFive;
        else if (mapId == 73)
            _specialType = elmeChangeGid::sevenASeven;
    }
    // Called for its side effect, not its answer: a box loses its drop-out and blast flags there.
    isCanPass();
}

void grid::changeGid(int mapId, const eliminateData* data)
{
    // The old row id, name and gid must be saved first, since the calls below overwrite all three.
    _backUpsCfgId = _cfgId;
    _backUpImgName = _nameType;
    _bacdkUpsGid = _gid;
    setGid(_firstId.value_or(0) + mapId);
    initType();
    updateCfg(data);
    // Set last because initType resets the special type and derives it only on the "elem" layer;
    // here the map id itself is taken on any layer.
    _specialType = mapId > 0 ? mapId : 0;
}

void grid::changPosUpdate(int x, int y, double px, double py)
{
    setXY(x, y);
    setModeXY(x - 1, y - 1);
    setPosition(px, py);
    updateNumNodeName();
}

void grid::clearEnd(TileLayer* tileLayer)
{
    // What stood here is gone: handles to it stop resolving, even while the emptied cell stays.
    ++_life;
    setGid(0, tileLayer);
    _type = elmeType::NONE;
    norRecState();
    _curNum = 1;
    _numNode.reset();
    if (_actionNode) {
        _actionNode.reset();
        // createActionNode hid the map tile under the armature, so the tile is shown again once
        // the armature goes.
        if (tileLayer)
            tileLayer->setTileVisible(_x - 1, _y - 1, true);
    }
}

void grid::norRecState(bool resetNum)
{
    _isChecked = false;
    _state = elmeState::nor;
    _isMove = false;
    _isChangeObj = false;
    _endElem = false;
    _onStateTrigger = false;
    _synTriggerX.reset();
    _synTriggerY.reset();
    _isOnPickOn = false;
    _recordChgGid.reset();
    _onConveyorBeltAc = false;
    if (resetNum) {
        _curNum = 1;
        _numNode.reset();
    }
}

std::string grid::log(const std::string& prefix) const
{
    std::ostringstream o;
    o << prefix << " x=" << _x << " y=" << _y << " gid=" << _gid << " state=" << _state << " type=" << _type << " pos=("
      << _posX << "," << _posY << ") mapId=" << getMapId().value_or(-1) << " boss=" << _isBoss << " on=("
      << _onX.value_or(0) << "," << _onY.value_or(0) << ") special=" << _specialType;
    if (_endPosX)
        o << " end=(" << *_endPosX << "," << _endPosY.value_or(0) << ")";
    platform::logDebug(o.str());
    return o.str();
}

std::string grid::getTileMapName() const { return _layerName + "_" + std::to_string(getMapId().value_or(0)); }

void grid::setCfg(const eliminateData* data, const ElemCfgRow* record)
{
    // A record passed in wins over the lookup. If neither yields a row, nothing below runs and the
    // cell keeps its earlier settings.
    const ElemCfgRow* row = record;
    if (!row && data)
        row = data->getCfgByTileMapName(_layerName, getMapId().value_or(0));
    if (!row)
        return;
    _nameType = row->TilemapName;
    _nextChGid = row->NextShape;
    _isDropOut = row->Drop;
    _resId = row->ResourcePath;
    _isCanMove = row->Move;
    _cfgId = row->Id;
    _childElemId = row->ChildElement;
    _isCanChgElim = row->matchClear;
    _isEffElim = row->blastClear;
    _isCollideElim = row->collideClear;
    _onTrigCleNotDes = row->survives;
    _collectType = row->Collect;
    _score = row->Fraction;
    _class = row->Class;
    _isShovel = row->Shovel;
    _animation1 = row->animation1;
    _animation1Num = row->animation1Num;

    const std::string& n = row->TilemapName;
    // These shapes act at step end, so the row's three clear flags are overridden and the
    // countdown starts at 1; recoveryStep later refills it from the same 1 instead of the default
    // 3.
    if (n == "elem_29" || n == "elem_71" || n == "elem_72") {
        _speTrigger = speTriggerType::stepEnd;
        TriggerSetp_ = 1;
        _recordStep = 1;
        _isCanChgElim = _isEffElim = _isCollideElim = false;
    } else if (n == "elem_18") {
        _speTrigger = speTriggerType::onClear;
    } else if (n == "elem_32" || n == "elem_41") {
        _speTrigger = speTriggerType::onClearColl;
    } else {
        _speTrigger = 0;
    }

    _animation_hide = row->animHide;
    _animation_hide_num = row->animHideNum;
    _animation_hide_db = row->animHideDb;
    _animation_name_db = row->animNameDb;
    _action_name_db = row->actionNameDb;
}

void grid::setNameType(const std::string& name, const eliminateData* data)
{
    if (!data)
        return;
    // The gid stays as it is. A name without a row passes null, and setCfg then falls back to the
    // row of the cell's own map name.
    setCfg(data, data->getCfgByTileMapName(name));
}

void grid::updateCfg(const eliminateData* data)
{
    if (!_layerName.empty())
        setCfg(data);
}

std::optional<std::string> grid::getClass() const
{
    if (_class.empty())
        return std::nullopt;
    return _class;
}

bool grid::isCanCollide() const { return !empty() && _gid != 0 && (_isBoss || _isCollideElim); }

bool grid::canClear() const
{
    // Belts, river and path cells are ruled out before the flags are read, because the match and
    // blast flags default to true.
    if (_isConveyorBe || _isRiverPath || _isDefPath)
        return false;
    return _isCanChgElim || _isEffElim || _isCollideElim;
}

bool grid::isCanMove(const eliminateData* data, bool ignoreState) const
{
    if (data) {
        // A cover on the top layer pins the cell unless it is cleared or counts as honey. Without
        // level data the cover is not looked at.
        grid* top = data->topList.get(_x, _y);
        if (top && !top->empty() && !top->isClear() && !top->judgeIsHoney())
            return false;
    }
    return canMoveItself(ignoreState);
}

bool grid::isCanMoveOnMoveIng(const eliminateData& data) const
{
    grid* s = data.getGridByXYAndLayer(_x, _y, tileLayerName::surface);
    return !s || s->empty() || s->isClear() || s->getMapId() == 0;
}

bool grid::isCanPass()
{
    if (getMapId() == elmeGid::box) {
        _isDropOut = false;
        _isEffElim = false;
        return false;
    }
    return true;
}

bool grid::isCanDropOut(const eliminateData* data)
{
    if (data && !data->judgeIsCanDropOutByXY(_x, _y))
        return false;
    if (_isBoss)
        return false;
    return _isDropOut;
}

bool grid::judgeIsHoney() const
{
    // An absent or cleared tile also answers true, so true does not prove that honey is there.
    if (_gid == 0 || isClear())
        return true;
    auto m = getMapId();
    return m == elmeGid::honey || m == 0;
}

bool grid::isDogPath() const
{
    auto m = getMapId();
    return m && *m >= 7 && *m <= 9;
}

bool grid::isCat() const
{
    auto m = getMapId();
    return m && *m >= 19 && *m <= 24;
}

void grid::updateNumNodePos()
{
    if (!_numNode)
        return;
    _numNode->x = _posX + _width - 20;
    _numNode->y = _posY + 20;
}

void grid::updateNumNodeName()
{
    if (!_numNode)
        return;
    std::string name = "num" + cellKey(_x, _y);
    if (_numNode->name != name)
        _numNode->name = std::move(name);
}

void grid::setConveyorBeltDis()
{
    _isConveyorBe = true;
    // Map ids 4 to 15 carry a direction. Any other leaves the direction unchanged while the cell
    // is still tagged as a belt.
    switch (getMapId().value_or(-1)) {
    case 6:
    case 10:
    case 15:
        _conVeryBDis = elmeChange::right;
        break;
    case 7:
    case 8:
    case 12:
        _conVeryBDis = elmeChange::down;
        break;
    case 4:
    case 11:
    case 13:
        _conVeryBDis = elmeChange::left;
        break;
    case 5:
    case 9:
    case 14:
        _conVeryBDis = elmeChange::up;
        break;
    default:
        break;
    }
}

void grid::setDefPath()
{
    _isDefPath = true;
    // The numbering differs from the belts': here ids 0 to 11 carry a direction, so the two tables
    // cannot be shared.
    switch (getMapId().value_or(-1)) {
    case 0:
    case 4:
    case 11:
        _defPathDis = elmeChange::right;
        break;
    case 1:
    case 5:
    case 8:
        _defPathDis = elmeChange::down;
        break;
    case 2:
    case 6:
    case 9:
        _defPathDis = elmeChange::left;
        break;
    case 3:
    case 7:
    case 10:
        _defPathDis = elmeChange::up;
        break;
    default:
        break;
    }
}

void grid::setMoveEndXYPos(int x, int y, double px, double py) { _moveEnd = MoveEnd{x, y, px, py}; }

void grid::hitBoss()
{
    if (platform::logWrites(platform::LogLevel::Debug))
        platform::logDebug("boss hits " + std::to_string(_curHitNum));
    // Hits gathered by addHitNum are taken off in one go and then zeroed, so a second call without
    // new hits does nothing. With 20 of 30 points left the bar stands at 66.7 percent.
    if (_curHitNum == 0)
        return;
    _bossHp -= _curHitNum;
    _curHitNum = 0;
    if (_bossHp < 0)
        _bossHp = 0;
    // A row without hit points leaves the maximum at 0: the bar shows empty rather than divide by 0.
    if (_hpNode)
        _hpNode->percent = _bossMaxHp > 0 ? double(_bossHp) / _bossMaxHp * 100.0 : 0.0;
}

void grid::playHideAction(eliminateData& data, std::function<void()> done)
{
    // Model-only the animation cannot be built; it still ends on a later frame, never inside the
    // apply pass that started it, so the pass's count is sent before any end arrives.
    double duration = 0.1;
    // The 0.1 seconds stand when the row or a readable speed is missing, and a cell with an
    // _animation_hide_db name takes 0.5 whatever the table says.
    if (const Value* rec = data.env().tables.getInfoByIndex("app/config/actionCfg.json", Value(1002))) {
        if (auto s = rec->find("speed"); s != rec->end())
            if (auto v = readNumber(*s))
                duration = *v;
    }
    if (!_animation_hide_db.empty())
        duration = 0.5;
    // Copied now because the cell may be emptied or changed before the delay ends. The callback
    // does not touch the cell, and it runs done before the child's effect is triggered.
    const int triggerId = _cfgId;
    const int x = _x, y = _y;
    const std::string typeId = _nameType;
    const bool hasChild = _childElemId != 0 && !_animation_hide_db.empty();
    BattleServices& scene = data.env().scene;
    scene.delay(duration, [done = std::move(done), hasChild, &scene, triggerId, x, y, typeId] {
        if (done)
            done();
        if (hasChild)
            scene.triggerSpEff(TriggerRecord{triggerId, x, y, typeId});
    });
}

bool grid::createActionNode(const std::string& action, eliminateData& data, const std::string& layerName)
{
    if (_animation1.empty())
        return false;
    _actionNode = std::make_shared<ActionNode>(ActionNode{_animation1, _animation1Num, action});
    if (BoardTiles* map = data.getTileMap())
        if (TileLayer* l = map->getLayer(layerName))
            l->setTileVisible(_x - 1, _y - 1, false);
    return true;
}

bool grid::isHvaeBtAtkAction(eliminateData& data, std::function<void()> onDone, bool rebuild)
{
    if (!_actionNode || _btAtkName.empty()) {
        if (onDone)
            onDone();
        return false;
    }
    _actionNode->playing = _btAtkName;
    // The callback keeps a handle, since the cell may be emptied while the hit plays.
    data.env().scene.cellHitAction(*this, _btAtkName, [self = ref(), &data, onDone = std::move(onDone), rebuild] {
        if (onDone)
            onDone();
        // Looked up only after onDone, which may itself empty the cell; the armature is then not
        // rebuilt.
        grid* cell = data.findCell(self);
        if (!rebuild || !cell)
            return;
        cell->removeActionNode();
        cell->createActionNode("wait", data);
    });
    return true;
}

void grid::setEndPos(std::optional<double> px, std::optional<double> py)
{
    // End and back-end positions are set as a pair of pairs, so a call without arguments clears
    // both.
    _endPosX = px;
    _endPosY = py;
    _backEndX = px;
    _backEndY = py;
}

} // namespace board
