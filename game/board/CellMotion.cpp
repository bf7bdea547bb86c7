// A cell's own motion: the fall step the driver runs every frame, the portal pass, the landing
// squash, the idle wobble and the pulse of a new special. The model keeps only where the tile
// stands and which marks are set; each timed animation ends through the battle's delayed calls,
// so its end always arrives on a later frame. A pending end checks the cell is still alive and
// its animation still playing, so a stopped animation never ends twice; the end of a cell that
// died first is still delivered to whoever counts on it.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "game/board/BoardConstants.h"
#include "game/board/EndPosList.h"
#include "game/board/eliminateData.h"
#include "game/board/grid.h"

namespace board {

namespace {

constexpr double kFallSpeed = 12, kFastFallSpeed = 17;
constexpr double kSquashSeconds = 0.05 + 0.1 + 0.05 + 0.05;
constexpr double kPortalDownSeconds = 0.055 + 0.055;
constexpr double kPortalSideSeconds = 0.1 + 0.34;
constexpr double kPulseSeconds = 0.2 + 0.1;

/// Runs fn on the cell after `seconds`; when the cell is gone by then (emptied, taken off the
/// board, or never on one), runs gone instead, so an end the battle counts on is still delivered.
/// Only a handle is kept: a timer never keeps a cell alive nor touches one that died.
template <class Fn>
void later(grid& self, eliminateData& data, double seconds, Fn fn, std::function<void()> gone = nullptr)
{
    data.env().scene.delay(seconds, [&data, ref = self.ref(), fn = std::move(fn), gone = std::move(gone)]() mutable {
        if (grid* g = data.findCell(ref))
            fn(*g);
        else if (gone)
            gone();
    });
}

void leaveEndList(grid& g, EndPosList* list)
{
    if (list && g._backEndX && g._backEndY)
        list->remove({*g._backEndX, *g._backEndY}, g.ref());
}

} // namespace

std::pair<double, double> grid::nodePosition() const { return _nodePos ? *_nodePos : std::make_pair(_posX, _posY); }

void grid::move(eliminateData& data, bool fast)
{
    const double speed = fast ? kFastFallSpeed : kFallSpeed;
    _speed = speed;
    auto [nx, ny] = nodePosition();
    if (_endPosX && _endPosY) {
        const double ex = *_endPosX, ey = *_endPosY;
        if (nx < ex)
            nx = std::min(ex, nx + speed);
        else if (nx > ex)
            nx = std::max(ex, nx - speed);
        ny = std::max(ey, ny - speed);
        _nodePos = std::make_pair(nx, ny);
        if (_numNode) {
            _numNode->x = nx + _width - 20;
            _numNode->y = ny + 20;
        }
        if (nx == ex && ny == ey) {
            _endPosX.reset();
            _endPosY.reset();
        }
    }
    if (isNew && ny <= isNewY) {
        isNew = false;
        isNewY = 0;
        // The next new element of this column is let go once this one has entered the board.
        const double release = speed - FALL_ACCELERATE * 0.016 - 0.2;
        data.env().scene.checkSpace(release, _onX.value_or(_x));
    }
}

void grid::move_portal(eliminateData& data, bool isPlate, int dir)
{
    if (_isOnPortalAction)
        return;
    stopIdleAction(data);
    if (_state == elmeState::nor)
        _state = elmeState::onAction;
    _isOnPortalAction = true;
    _onConveyorBeltAc = true;
    hideNumNode();
    const double seconds = dir == elmeChange::down ? kPortalDownSeconds : kPortalSideSeconds;
    later(*this, data, seconds, [&data, isPlate](grid& g) {
        const Portal* exit = nullptr;
        if (g._onX && g._onY)
            exit = data.getPorperOutPos(*g._onX, *g._onY);
        if (!exit)
            exit = data.getPorperOutPos(g._x, g._y);
        g.showNumNode();
        g._isPortal = false;
        g._isOnPortalAction = false;
        if (g._state == elmeState::onAction)
            g._state = elmeState::nor;
        if (exit) {
            auto p = data.cellPosition(exit->x, exit->y);
            if (!isPlate)
                g._nodePos = p;
        }
        g._endPosX.reset();
        g._endPosY.reset();
    });
}

void grid::dropEndAction(eliminateData& data, std::function<void()> onDone, EndPosList* endPosList)
{
    if (_onPlayDropEndAction)
        return;
    _state = elmeState::onAction;
    _onPlayDropEndAction = true;
    // One delayed call holding the end itself: every element's every step ends here.
    data.env().scene.delay(kSquashSeconds,
        [&data, ref = ref(), onDone = std::move(onDone), endPosList, epoch = _motionEpoch] {
            if (grid* found = data.findCell(ref)) {
                grid& g = *found;
                // A fall pass that moved the element again took its tile: the squash never ends.
                if (!g._onPlayDropEndAction || g._motionEpoch != epoch)
                    return;
                g._onPlayDropEndAction = false;
                g._speed = 0;
                leaveEndList(g, endPosList);
                g._state = elmeState::moved;
                g.setEndPos();
                g._nodeBound = false;
                g._curMoveDis = 0;
                g._onX.reset();
                g._onY.reset();
            }
            if (onDone)
                onDone();
        });
}

void grid::errorRecAction()
{
    if (!_onPlayDropEndAction)
        return;
    ++_motionEpoch;
    _onPlayDropEndAction = false;
}

bool grid::isAlrStartMove() const
{
    if (!_nodeBound || !_onX || !_onY || !_curNodePosX || !_curNodePosY)
        return false;
    auto [nx, ny] = nodePosition();
    return nx != *_curNodePosX || ny != *_curNodePosY;
}

void grid::idleAction(eliminateData&)
{
    if (_isOnPlayIdelAction || _onPlayMainSynAction)
        return;
    _onbackIdelPos = std::make_pair(_posX, _posY);
    _isOnPlayIdelAction = true;
}

void grid::stopIdleAction(eliminateData& data)
{
    if (_isOnPlayIdelAction) {
        _isOnPlayIdelAction = false;
        _onbackIdelPos.reset();
    }
    if (_onPlayMainSynAction) {
        _onPlayMainSynAction = false;
        if (_pulseOpen)
            *_pulseOpen = false;
        data.env().scene.gameActionEvent(actionEvent::hide, -1);
    }
}

void grid::playMainSynAction(eliminateData& data)
{
    data.env().scene.playEffById("10021");
    _onPlayMainSynAction = true;
    auto open = std::make_shared<bool>(true);
    _pulseOpen = open;
    auto end = [&data, open] {
        // Cut short by stopIdleAction, which has already sent the end.
        if (!*open)
            return;
        *open = false;
        data.env().scene.gameActionEvent(actionEvent::hide, -1);
    };
    later(
        *this, data, kPulseSeconds,
        [end, open](grid& g) {
            if (*open)
                g._onPlayMainSynAction = false;
            end();
        },
        end);
}

void grid::runAction(eliminateData& data, double duration, std::pair<double, double> pos, std::function<void()> onDone)
{
    stopIdleAction(data);
    _state = elmeState::onAction;
    if (_actionNode && !_run_db_name.empty()) {
        if (TileLayer* obj = data.objLayer())
            obj->setTileVisible(_x - 1, _y - 1, false);
        _actionNode->playing = _run_db_name;
        _run_end_db_name = "wait";
    }
    auto done = std::make_shared<std::function<void()>>(std::move(onDone));
    later(
        *this, data, duration,
        [pos, done](grid& g) {
            g._nodePos = pos;
            if (g._actionNode && !g._run_end_db_name.empty())
                g._actionNode->playing = g._run_end_db_name;
            if (g._numNode) {
                g._numNode->x = pos.first + g._width - 20;
                g._numNode->y = pos.second + 20;
            }
            if (*done)
                (*done)();
            else
                g._state = elmeState::nor;
        },
        [done] {
            if (*done)
                (*done)();
        });
}

void grid::move_river_show(eliminateData& data, std::function<void()> onDone)
{
    // The river's bracket waits on this end, so it runs even when the cell is gone by then.
    data.env().scene.delay(0.2, [onDone = std::move(onDone)] {
        if (onDone)
            onDone();
    });
}

void grid::move_river_hide(eliminateData& data) { stopIdleAction(data); }

} // namespace board
