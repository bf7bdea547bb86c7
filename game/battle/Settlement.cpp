// The battle scene's turn end and settlement, and its glue to the board rules: the fall request,
// the reshuffle, stage-object triggers, the clear over all layers, moves, score and badges.
#include <algorithm>
#include <string>

#include "game/battle/eliminateGmaeScene.h"
#include "game/battle/eliminateView.h"
#include "game/board/eliminateLogic.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/ui/MusicMgr.h"
#include "game/shell/ui/Popups.h"
#include "platform/scene/Director.h"
#include "platform/ui/Text.h"

namespace battle {

namespace gs = board::gameState;

// Ends a turn in up to two passes. The first, once nothing is hiding or changing, runs the step
// triggers and stage mechanics; if these leave the state at nor, it settles at once. Otherwise
// _onMoveConvery stays true, and the next call goes straight to the settlement, so the mechanics
// run once per turn.
void eliminateGmaeScene::moveEndEvent(bool special)
{
    if (!_eliminateData || !m_driver)
        return;
    // Before the board is ready there is no turn to settle; only the prop is forgotten.
    if (!isInit()) {
        _curUseId.reset();
        return;
    }
    auto& globals = _eliminateData->globals;
    if (!_onMoveConvery) {
        // If something is still hiding or changing and the battle is not over, neither branch runs
        // and the turn stays open for a later call.
        if (hideActionNum() <= 0 && !board::eliminateLogic::judgeIsHaveElemChange(*_eliminateData) && !isOver()) {
            stepEndColl();
            globals.identIsCanMove = false;
            triggerStageSpEff();
            _onMoveConvery = true;
            // Lets a special call settle in this same pass, by taking moving back to nor when no
            // _curRevState is left.
            if (special && state() == gs::moving && _curRevState <= 0)
                setState(gs::nor, false);
            if (state() == gs::nor) {
                globals.identIsCanMove = true;
                _onMoveConvery = false;
                gameSettlement();
            }
        } else if (isOver()) {
            gameSettlement();
        }
    } else {
        // The settle after the turn's own mechanics: only the settlement is left.
        globals.identIsCanMove = true;
        gameSettlement();
    }
    _curUseId.reset();
}

// Counts the turn, decides win or loss, then moves the tutorial on. A battle already over before
// the call is not counted or judged again.
void eliminateGmaeScene::gameSettlement()
{
    if (!_eliminateData)
        return;
    continuationAction(_eliminateData->getContinuation());
    // Zeroed once reported, so the next turn's count starts afresh.
    _eliminateData->setContinuation(0);
    if (isOver()) {
        setState(gs::gameover);
        // Only a won game has an end show; after a loss a late settlement changes nothing.
        if (_isWin.value_or(false)) {
            if (!_isOnChangStep)
                playEffById("10028");
            Log::i("battle: the end show of stage %d comes with the end panels", stageId);
        }
        return;
    }
    if (state() != gs::nor) {
        Log::i("结束状态异常");
        setState(gs::nor);
    }
    ++m_turnsSettled;
    // The win is tested first, so a turn that meets the goal with its last move is won, not lost.
    if (_bossEnd || _eliminateData->judgeIsWin())
        onWin();
    else if (_eliminateData->judgeIsDie())
        onLose();
    _eliminateData->checkSpDownNum();
    // Reopens the first pass of moveEndEvent for the next turn.
    _onMoveConvery = false;
    if (isOver() && tutorial().isOnGuide()) {
        // A decided battle takes no tutorial step over its end panels: the run ends here.
        _needChangeGuide = false;
        tutorial().guideEnd();
        return;
    }
    tutorial().triggerChgEvent("eliminate");
    // Read after triggerChgEvent, so a flag set during that call still counts in this settlement.
    if (_needChangeGuide) {
        tutorial().next();
        _needChangeGuide = false;
    }
}

// Adds 100 for each clickable element still on the board and 100 for each move left: a score of
// 2500 with 3 such elements and 4 moves gives 3200. A negative move count adds nothing.
int eliminateGmaeScene::endScore() const
{
    if (!_eliminateData)
        return static_cast<int>(_curSocre);
    int specials = 0;
    board::CellGrid& list = _eliminateData->getElemList();
    for (int x = 1; x <= list.width(); ++x)
        for (int y = 1; y <= list.height(); ++y) {
            const board::grid* c = list.get(x, y);
            if (c && !c->empty() && !c->isClear() && c->isCanClick())
                ++specials;
        }
    return static_cast<int>(_curSocre) + 100 * specials + 100 * std::max(0, _eliminateData->getStep());
}

// The isOver guard makes a second call harmless.
void eliminateGmaeScene::onWin()
{
    if (isOver() || !m_driver)
        return;
    m_driver->_isOver = true;
    _isWin = true;
    // Worked out once, from the board and moves as they stand at the win.
    _endScore = endScore();
    setState(gs::gameover);
    Log::i("battle: stage %d won, end score %d", stageId, *_endScore);
    logTally();
    createWinPanel_one();
}

// Unlike onWin, it sets neither _isOver nor gameover itself and leaves what follows to fristFail.
void eliminateGmaeScene::onLose()
{
    if (isOver() || !m_driver)
        return;
    _isWin = false;
    Log::i("battle: stage %d lost", stageId);
    logTally();
    fristFail();
}

void eliminateGmaeScene::logTally() const
{
    if (!_eliminateData)
        return;
    // One line a measuring run can read: what the player spent and what was left.
    if (_eliminateData->getStageTime()) {
        // The clock is divided by 1000 to match m_timeEnd: an end of 1000 and a clock of 940500
        // leave 1000 - 940 = 60. A passed or unset end gives 0.
        const long long left = m_timeEnd ? std::max(0LL, *m_timeEnd - game::get_curtimes() / 1000) : 0;
        Log::i("battle: stage %d tally: %d moves made, %d s left", stageId, _eliminateData->movesMade, left);
    } else {
        Log::i("battle: stage %d tally: %d moves made, %d moves left", stageId, _eliminateData->movesMade,
            std::max(0, _eliminateData->getStep()));
    }
}

// Counts each step-end trigger down by one per turn. One with _recordStep 2 goes to 1 in the first
// turn and fires at 0 in the second.
void eliminateGmaeScene::stepEndColl()
{
    if (!_eliminateData)
        return;
    // Copied: a trigger may change the list.
    const auto list = _eliminateData->getSpcTrigList();
    for (const auto& [key, ref] : list) {
        // A trigger whose cell went (or was emptied) is gone with it.
        board::grid* cell = _eliminateData->findCell(ref);
        if (!cell || cell->getSpcTrigger() != board::speTriggerType::stepEnd)
            continue;
        cell->_recordStep -= 1;
        Log::d("步数触发 %s", key);
        if (cell->_recordStep <= 0) {
            cell->recoveryStep();
            triggerSpEff(board::TriggerRecord{cell->getCfgId(), cell->getX(), cell->getY(), cell->getTileMapName()});
        }
    }
}

void eliminateGmaeScene::triggerStageSpEff()
{
    if (_eliminateData)
        _eliminateData->triggerStageAttri();
}

// Empty means the board was not examined, either for lack of data or because the scene is busy;
// otherwise it passes on what elemAi found. Callers in these files treat empty as nothing having
// fallen.
std::optional<bool> eliminateGmaeScene::checkSpace(std::optional<double> speed, std::optional<int> column)
{
    if (!_eliminateData || !m_driver)
        return std::nullopt;
    if (state() == gs::onAction) {
        // A column release is kept and let go in the first frame out of the busy state, so the
        // column's queued elements are never stranded.
        if (speed && column)
            m_driver->keepRelease(*speed, *column);
        return std::nullopt;
    }
    auto r = board::eliminateLogic::elemAi(*_eliminateData, speed, column);
    // The driver is needed only when something really fell.
    if (r && *r)
        kickDriver();
    return r;
}

// Holds the scene in onAction during the reshuffle. The callback then either runs a waiting
// m_afterReshuffle or looks for falls and matches as after a move.
void eliminateGmaeScene::updateAllMap(bool showToast)
{
    if (!_eliminateData)
        return;
    if (isOver()) {
        setState(gs::gameover);
        return;
    }
    if (_eliminateData->globals.CUR_UPDATE_MAP == 0 && showToast)
        game::ui::tipsBan(game::getUITx("updateTips"));
    setState(gs::onAction);
    playEffById("203003");
    m_reshuffling = true;
    std::weak_ptr<platform::Node> weak = shared_from_this();
    board::eliminateLogic::updateAllMap(_eliminateData->getElemList(), *_eliminateData, [this, weak](bool ok) {
        // Tested before any member is touched, because the callback may come after the scene is
        // gone.
        if (weak.expired())
            return;
        m_reshuffling = false;
        // Taken out and cleared before it is called, so it runs once and may itself set a new one.
        // The explicit null is needed because a moved-from std::function need not be empty.
        auto placeAfter = std::move(m_afterReshuffle);
        m_afterReshuffle = nullptr;
        if (!_eliminateView || m_left || !_eliminateData)
            return;
        if (placeAfter) {
            // A continue's reshuffle: no turn to settle; the awards (moves among them) go onto
            // the board as it now stands, reshuffled or not.
            setState(gs::nor);
            placeAfter();
            return;
        }
        if (!ok)
            return;
        // Must come before checkSpace, which refuses to work in onAction.
        setState(gs::nor);
        const auto fell = checkSpace();
        if (fell && *fell)
            return;
        const auto found = _eliminateData->checkEliminate(true, true, state());
        // With no fall and no match nothing else would end the turn, so it is ended here.
        if (!found || !*found)
            moveEndEvent();
    });
}

void eliminateGmaeScene::triggerSpEff(const board::TriggerRecord& record)
{
    if (_eliminateData)
        board::eliminateLogic::triggerSpEff(record, *_eliminateData);
}

void eliminateGmaeScene::checkALlElem()
{
    if (!_eliminateData)
        return;
    m_applyRunning = true;
    // m_applyRunning is true only while this call runs, which marks anything it triggers as part
    // of the apply.
    board::eliminateLogic::synchroGid(*_eliminateData);
    m_applyRunning = false;
    // A clear that started no counted animation still ends its step, on the next frame.
    if (hideActionNum() <= 0)
        m_waitHide = true;
}

void eliminateGmaeScene::updateStep(int step)
{
    if (_stepTx)
        _stepTx->setString(std::to_string(step));
}

// Points arriving after the battle is decided are dropped, so the score stays as it was. The boss
// damage label is refreshed after the addition, so it shows the new total.
void eliminateGmaeScene::updateScore(double points)
{
    if (isOver() || isTriggerComplete())
        return;
    _curSocre += points;
    if (subType && *subType == board::levelType::worldBoss && targetBg)
        if (auto* damage = dynamic_cast<platform::ui::Text*>(targetBg->getChildByName("damageTx")))
            damage->setString(std::to_string(bossDamage()));
}

// Handles one cell when given, or the whole board for null. Only counts above 1 show a number.
void eliminateGmaeScene::updateElemNumView(board::grid* elem)
{
    if (!_eliminateData)
        return;
    auto one = [](board::grid& e) {
        if (e.empty() || e.isClear())
            return;
        const std::string name = "num" + board::cellKey(e.getX(), e.getY());
        if (e.getNum() > 1) {
            if (!e.getNumNode())
                e.bindNumNode(std::make_shared<board::NumBadge>(board::NumBadge{name, {}, 0, 0, true}));
            board::NumBadge* badge = e.getNumNode();
            badge->text = std::to_string(e.getNum());
            // Name and position are renewed each time, because the element may have moved since
            // its badge was made.
            e.updateNumNodeName();
            e.updateNumNodePos();
        } else if (board::NumBadge* badge = e.getNumNode()) {
            // The badge is blanked but kept, ready for reuse if the count rises above 1 again.
            badge->text.clear();
        }
    };
    if (elem) {
        one(*elem);
        return;
    }
    board::CellGrid& list = _eliminateData->getElemList();
    for (int x = 1; x <= list.width(); ++x)
        for (int y = 1; y <= list.height(); ++y)
            if (board::grid* c = list.get(x, y))
                one(*c);
}

void eliminateGmaeScene::claerElem(int x, int y)
{
    if (_eliminateView)
        _eliminateView->clearByXY(x, y);
}

// Without a view there is nothing to animate, but the hide event is still reported and callFunc
// still scheduled, so a caller waiting on them is not left hanging.
void eliminateGmaeScene::shovelAction(
    std::shared_ptr<board::grid> obj, std::shared_ptr<board::grid> toObj, std::function<void()> callFunc)
{
    if (_eliminateView) {
        _eliminateView->shovelAction(std::move(obj), std::move(toObj), std::move(callFunc));
        return;
    }
    gameActionEvent(board::actionEvent::hide, 1);
    delay(0, std::move(callFunc));
}

void eliminateGmaeScene::beHitAction_boss()
{
    if (_eliminateView)
        _eliminateView->beHitAction_boss();
}

void eliminateGmaeScene::cellHitAction(const board::grid& cell, const std::string& movement, std::function<void()> done)
{
    if (_eliminateView)
        _eliminateView->cellHitAction(cell, movement, std::move(done));
    else
        BattleServices::cellHitAction(cell, movement, std::move(done));
}

// done is scheduled even without a view, so the steps chained after the attack still run.
void eliminateGmaeScene::bossAtkAction(std::function<void()> done)
{
    if (_eliminateView)
        _eliminateView->bossAtkAction(std::move(done));
    else
        delay(0, std::move(done));
}

void eliminateGmaeScene::bossDeathAction(std::function<void()> done)
{
    if (_eliminateView)
        _eliminateView->bossDeathAction(std::move(done));
    else
        BattleServices::bossDeathAction(std::move(done));
}

void eliminateGmaeScene::playEffById(const std::string& id)
{
    if (game::qz.G_audio)
        game::qz.G_audio->playEffById(game::Value(id));
}

// Uses the board's own clock when there is one, else the scene. The cast gives both sides of the
// choice the same Node type.
void eliminateGmaeScene::delay(double seconds, std::function<void()> fn)
{
    platform::Director::getInstance().getScheduler().scheduleOnce(
        m_boardClock ? *m_boardClock : static_cast<platform::Node&>(*this), {}, static_cast<float>(seconds), std::move(fn));
}

} // namespace battle
