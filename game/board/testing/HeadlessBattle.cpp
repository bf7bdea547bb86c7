/*
 * Takes the board's events, keeps a record of many of them, and turns them into counters, flags
 * and timers that runFrame works off on later frames. A frame runs its due timers and then at most
 * one of four jobs: the end of a clear, the close of the last bracket, a driver update, or
 * settling falls at once. With a fall driver, turns end through settlement; without one,
 * frameAfterTimers settles the falls and ends the turn itself. A caller starts a move with swap,
 * then runs frames until isIdle, because swap refuses to start before that.
 */
#include "game/board/testing/HeadlessBattle.h"

#include <algorithm>
#include <cmath>

#include "game/board/BoardConstants.h"
#include "game/board/BoardValidate.h"
#include "platform/core/Log.h"
#include "game/board/eliminateLogic.h"
#include "game/shell/Assert.h"

namespace board {

// Runs a fall pass through elemAi. When something fell, the follow-up is left to later frames: the
// driver is kicked if there is one, otherwise m_settlePending asks frameAfterTimers to settle. An
// empty result means no pass was made here or elemAi gave no answer.
std::optional<bool> HeadlessBattle::checkSpace(std::optional<double> speed, std::optional<int> column)
{
    if (speed && column)
        releases.emplace_back(*speed, *column);
    if (!m_data)
        return std::nullopt;
    // While the driver is in onAction a column release is handed to it instead of being run now,
    // and the caller gets no answer. A plain pass without speed and column is not held back.
    if (speed && column && m_driver && m_driver->_state == gameState::onAction) {
        m_driver->keepRelease(*speed, *column);
        return std::nullopt;
    }
    auto r = eliminateLogic::elemAi(*m_data, speed, column);
    if (r && *r) {
        if (m_driver)
            kickDriver();
        else
            m_settlePending = true;
    }
    return r;
}

void HeadlessBattle::checkAllElemGid()
{
    if (!m_data)
        return;
    // The flag spans the whole pass, so a hide count that returns to 0 inside it does not raise
    // m_waitHide from gameActionEvent; the check after the pass does that once.
    applyRunning = true;
    eliminateLogic::synchroGid(*m_data);
    applyRunning = false;
    // A clear that started no counted animation still ends its turn step (count back at 0).
    if (hideActionNum <= 0)
        m_waitHide = true;
}

// Keeps the count of running hide animations: num is positive when some start and negative when
// they end. With +2, -1, -1 only the last call reaches 0 and raises m_waitHide, which the next
// frame turns into trigger_hideActionEnd. Other events are only recorded.
void HeadlessBattle::gameActionEvent(int event, int num)
{
    actionEvents.emplace_back(event, num);
    if (event != actionEvent::hide)
        return;
    if (applyRunning && num < 0)
        endDuringApply = true;
    hideActionNum += num;
    LUMBROOK_ASSERT(hideActionNum >= 0, "an animation ended that nothing counted");
    if (hideActionNum <= 0 && !applyRunning)
        m_waitHide = true;
}

void HeadlessBattle::claerElem(int x, int y)
{
    cleared.emplace_back(x, y);
    // Board cells count from 1 and tiles from 0, hence the -1 on both axes.
    if (TileLayer* obj = m_data ? m_data->objLayer() : nullptr)
        obj->removeTile(x - 1, y - 1);
}

// Counts nested brackets: moving and onAction open one, nor closes one, and a nor with none open
// is ignored. After two opens, the first nor leaves 1 and only the second can release a settlement
// that moveEndEvent put off.
void HeadlessBattle::changeGameState(int state)
{
    if (state == gameState::moving || state == gameState::onAction)
        ++bracket;
    else if (state == gameState::nor && bracket > 0) {
        if (--bracket == 0 && m_settleOnClose) {
            m_settleOnClose = false;
            m_bracketClosed = true;
        }
    }
}

void HeadlessBattle::triggerSpEff(const TriggerRecord& record)
{
    triggers.push_back(record);
    if (m_data)
        eliminateLogic::triggerSpEff(record, *m_data);
}

void HeadlessBattle::updateAllMap()
{
    ++updateAllMapCount;
    if (!m_data)
        return;
    // Raised before the call so that a callback running at once can still clear it. While it is
    // up, frames run timers but do no board work.
    m_reshuffling = true;
    eliminateLogic::updateAllMap(m_data->getElemList(), *m_data, [this](bool ok) {
        m_reshuffling = false;
        if (ok && m_driver)
            kickDriver();
        else if (ok)
            m_settlePending = true;
    });
}

void HeadlessBattle::shovelAction(std::shared_ptr<grid>, std::shared_ptr<grid>, std::function<void()> callFunc)
{
    // Adds one to the hide count with no matching -1 here, so the scene stays busy until a hide
    // event with -1 arrives.
    gameActionEvent(actionEvent::hide, 1);
    delay(0.3, std::move(callFunc));
}

void HeadlessBattle::collectFlight(int, double, double, std::function<void()> done) { delay(0.3, std::move(done)); }

void HeadlessBattle::delay(double seconds, std::function<void()> fn)
{
    // 0.3 s becomes 18 frames. Zero or negative delays become 1, so a call never runs in the frame
    // that is already in progress.
    const long ticks = std::max(1L, long(std::lround(seconds * 60.0)));
    // Kept in due order, ties in registration order: after every timer due no later.
    const long due = m_frame + ticks;
    // upper_bound lands after the timers with an equal due frame; lower_bound would put the new
    // one first and reverse their order.
    auto at = std::upper_bound(
        m_timers.begin(), m_timers.end(), due, [](long d, const Timer& t) { return d < t.due; });
    m_timers.insert(at, Timer{due, std::move(fn)});
}

void HeadlessBattle::settleFalls()
{
    if (!m_data)
        return;
    CellGrid& list = m_data->getElemList();
    TileLayer* obj = m_data->objLayer();
    for (int x = 1; x <= list.width(); ++x)
        for (int y = 1; y <= list.height(); ++y) {
            grid* c = list.get(x, y);
            if (!c || c->empty())
                continue;
            const int s = c->getState();
            // A cell with _nodePos set counts as falling whatever its state says.
            if (s == elmeState::moving || s == elmeState::reMoved || s == elmeState::moved || c->_nodePos) {
                c->setState(elmeState::nor);
                c->_nodePos.reset();
                c->isNew = false;
                c->_speed = 0;
                if (obj) {
                    // The tile is written only when its gid differs from the cell's.
                    if (obj->getGid(x - 1, y - 1) != c->getGid())
                        obj->setGid(x - 1, y - 1, c->getGid());
                    obj->setTileVisible(x - 1, y - 1, !c->judgeIsHaveAction());
                }
            }
            c->_needAfterPortal.clear();
            c->_isNotPPort.clear();
        }
    // Emptied along with the cell states, so elements queued by this pass are not taken for new
    // ones in the next.
    m_data->globals.newElemList.clear();
    m_data->globals.newELemSpeedList.clear();
}

void HeadlessBattle::enableFallDriver()
{
    if (!m_data)
        return;
    FallDriverHooks hooks;
    hooks.checkSpace = [this] { return checkSpace(std::nullopt, std::nullopt); };
    hooks.moveEndEvent = [this] { moveEndEvent(); };
    m_driver = std::make_unique<fallDriver>(*m_data, std::move(hooks));
}

void HeadlessBattle::moveEndEvent()
{
    // The pending flag waits until the driver has finished its initialisation, and it is cleared
    // before the triggers run, so a second call within the same move skips them.
    if (m_mechanicsPending && m_driver && m_driver->_isInit) {
        m_mechanicsPending = false;
        for (const auto& [key, ref] : m_data->getSpcTrigList()) {
            grid* cell = m_data->findCell(ref);
            if (!cell || cell->getSpcTrigger() != speTriggerType::stepEnd)
                continue;
            // Counts down once per move; at 0 the step is recovered before the trigger fires, so
            // the count has already restarted when the effect runs.
            cell->_recordStep -= 1;
            if (cell->_recordStep <= 0) {
                cell->recoveryStep();
                triggerSpEff(TriggerRecord{cell->getCfgId(), cell->getX(), cell->getY(), cell->getTileMapName()});
            }
        }
        m_data->triggerStageAttri();
    }
    // The triggers above may have opened brackets. The settlement then waits for changeGameState
    // to see the last one close.
    if (bracket > 0) {
        m_settleOnClose = true;
        return;
    }
    settlement();
}

// Ends a turn in driver mode, resetting the continuation for the next move. The path without a
// driver does its own reset and count in frameAfterTimers.
void HeadlessBattle::settlement()
{
    checkSettledBoard(*m_data);
    m_data->setContinuation(0);
    ++turnsEnded;
}

void HeadlessBattle::kickDriver()
{
    // Something was set falling, or a reshuffle or a clear has ended: the next quiet frame settles.
    if (m_driver->_state != gameState::stop)
        m_driver->_state = gameState::moving;
    m_driver->isEndUpdateGid = true;
}

// Tests the same conditions as isIdle, so a condition added there needs a line here too. The text
// is empty when the scene is idle.
std::string HeadlessBattle::busyReason() const
{
    std::string r;
    if (m_driver && m_driver->busy())
        r += " falls";
    if (m_driver && m_driver->_state == gameState::moving)
        r += std::string(" driver-moving") + (m_driver->isEndUpdateGid ? "+landed" : "")
            + (m_data && m_data->needCheckSpace ? "+needCheckSpace" : "");
    if (m_settlePending)
        r += " settle";
    if (m_settleOnClose || m_bracketClosed)
        r += " settlement";
    if (m_reshuffling)
        r += " reshuffle";
    if (m_waitHide)
        r += " hide-end";
    if (hideActionNum > 0)
        r += " hide=" + std::to_string(hideActionNum);
    if (bracket != 0)
        r += " bracket=" + std::to_string(bracket);
    if (!m_timers.empty())
        r += " timers=" + std::to_string(m_timers.size());
    return r;
}

bool HeadlessBattle::isIdle() const
{
    const bool driverIdle = !m_driver || (!m_driver->busy() && m_driver->_state != gameState::moving);
    return driverIdle && !m_settleOnClose && !m_bracketClosed && !m_settlePending && !m_reshuffling && !m_waitHide
        && hideActionNum <= 0 && bracket == 0 && m_timers.empty();
}

void HeadlessBattle::runFrame()
{
    ++m_frame;
    // Due timers in due order, ties in registration order; timers added now run from later frames.
    // What they hold is let go only once the frame is over, as the calls' own captures would be.
    auto dueEnd = std::find_if(m_timers.begin(), m_timers.end(), [this](const Timer& t) { return t.due > m_frame; });
    // Due timers move to their own list before any runs, because a call may use delay, and
    // inserting into m_timers while walking it would invalidate the iterators.
    m_due.assign(std::make_move_iterator(m_timers.begin()), std::make_move_iterator(dueEnd));
    m_timers.erase(m_timers.begin(), dueEnd);
    for (Timer& t : m_due)
        t.fn();
    frameAfterTimers();
    m_due.clear();
}

// Does one job per frame; the early returns leave the rest for the next frame. The order matters:
// a finished clear goes first, since it can start new falls that must come before any settlement.
void HeadlessBattle::frameAfterTimers()
{
    if (!m_data || m_reshuffling)
        return;
    if (m_waitHide && hideActionNum <= 0) {
        m_waitHide = false;
        hideActionNum = 0;
        m_data->trigger_hideActionEnd();
        // If the call above began a reshuffle, its callback kicks the driver on success instead.
        if (m_driver && !m_reshuffling)
            kickDriver();
        return;
    }
    // The count is tested again because a new bracket may have opened since the last one closed.
    if (m_driver && m_bracketClosed && bracket == 0) {
        // The last bracket of the move's mechanics closed: a fall pass and a match search, and
        // the move settles when neither finds anything.
        m_bracketClosed = false;
        auto fell = checkSpace(std::nullopt, std::nullopt);
        if (!(fell && *fell)) {
            auto found = m_data->checkEliminate(true, true);
            if (!found || !*found)
                settlement();
        }
        return;
    }
    if (m_driver) {
        // The driver works from this copy of the count, so it has to be refreshed before each
        // update.
        m_driver->hideActionNum = hideActionNum;
        m_driver->update(1.0 / 60.0);
        return;
    }
    if (hideActionNum > 0 || bracket > 0)
        return;
    if (m_settlePending) {
        m_settlePending = false;
        // The per-frame driver's settle: falls shown, another pass, then the cascade check.
        for (int guard = 0; guard < 20; ++guard) {
            settleFalls();
            auto again = eliminateLogic::elemAi(*m_data);
            if (!again || !*again)
                break;
        }
        settleFalls();
        auto found = m_data->checkEliminate(true, true);
        // A match leaves the turn open, and its clear brings the scene back here later. Only a
        // search that finds nothing ends the turn.
        if (!found || !*found) {
            m_data->setContinuation(0);
            ++turnsEnded;
        }
    }
}

// Runs a frame before testing, so a move just started gets at least one.
bool HeadlessBattle::runUntilIdle(int maxFrames)
{
    for (int i = 0; i < maxFrames; ++i) {
        runFrame();
        if (isIdle())
            return true;
    }
    return false;
}

bool HeadlessBattle::swap(int x1, int y1, int x2, int y2)
{
    if (!m_data || !isIdle())
        return false;
    if (!m_data->judgeStageLimit())
        return false;
    grid* a = m_data->getElemByXY(x1, y1);
    grid* b = m_data->getElemByXY(x2, y2);
    if (!a || !b || !eliminateLogic::judgeIsAdjacent(x1, y1, x2, y2))
        return false;
    if (!a->isCanMove(m_data) || !b->isCanMove(m_data))
        return false;
    eliminateData::SwapPos pos{x1, y1, x2, y2};
    // The view's swap animation ends with each tile showing its new element, before the model
    // resolves the swap: the apply pass reads the tiles.
    TileLayer* obj = m_data->objLayer();
    auto showSwapped = [&](int ga, int gb) {
        if (!obj)
            return;
        obj->setGid(x1 - 1, y1 - 1, gb);
        obj->setGid(x2 - 1, y2 - 1, ga);
    };
    // Both gids are read before the model changes, as they are needed again to restore the tiles.
    const int ga = a->getGid(), gb = b->getGid();
    showSwapped(ga, gb);
    if (m_data->changeElemEvent(pos, true)) {
        m_data->deductStep();
        moveStarted();
        return true;
    }
    // Nothing matched: the view plays the swap back.
    m_data->changeElemEvent(pos, false);
    showSwapped(gb, ga);
    // Looked up again by position, since changeElemEvent may have changed which element stands
    // there.
    if (grid* na = m_data->getElemByXY(x1, y1))
        na->isOnMOve_ = false;
    if (grid* nb = m_data->getElemByXY(x2, y2))
        nb->isOnMOve_ = false;
    return false;
}

} // namespace board
