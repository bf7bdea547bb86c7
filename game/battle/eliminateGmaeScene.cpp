/*
 * Sets up one battle, keeps its turn state and takes it down again. create checks the stage, init
 * builds the level state, view and fall driver, and the board stays stopped until loading ends.
 * Mechanics then report through changeGameState and gameActionEvent, which mostly count and set
 * flags; the frame update acts on those flags, lets the driver run and then brings the view up to
 * date. Leaving goes through exitGame, onExit and onCleanup, which drops the driver and level
 * state last.
 */
#include "game/battle/eliminateGmaeScene.h"

#include "game/battle/eliminateView.h"
#include "game/board/MapCheck.h"
#include "game/board/eliminateLogic.h"
#include "game/progression/stageData.h"
#include "game/layers/SceneAndLayerMgr.h"
#include "game/layers/battleLoading.h"
#include "game/shell/DesignTables.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "game/shell/ui/MusicMgr.h"
#include "platform/files/Files.h"
#include "platform/scene/Director.h"
#include "platform/sprite/SpriteFrameCache.h"
#include "platform/ui/Widget.h"

namespace battle {

namespace gs = board::gameState;

namespace {

// The slot is static, so the tutorial belongs to no single battle and carries over from one scene
// to the next.
std::shared_ptr<BattleTutorial>& tutorialSlot()
{
    static std::shared_ptr<BattleTutorial> slot;
    return slot;
}

std::shared_ptr<NewcomerTutorial>& newcomerSlot()
{
    static std::shared_ptr<NewcomerTutorial> slot;
    return slot;
}

// A world boss is looked up by CheckpointId in the activity table, other stages by id in the main
// one. create asks this before it builds anything.
bool hasStageRow(int stageId, std::optional<int> subType)
{
    if (subType && *subType == board::levelType::worldBoss)
        return !game::cfg.getInfoByIn(board::tablePath::level_all_activity, "CheckpointId", game::Value(stageId))
                    .empty();
    return !game::cfg.getInfoById(board::tablePath::level_all, game::Value(stageId)).empty();
}

} // namespace

void eliminateGmaeScene::setTutorial(std::shared_ptr<BattleTutorial> tutorial) { tutorialSlot() = std::move(tutorial); }

// With no tutorial set, a plain BattleTutorial answers instead, so callers can use the reference
// without a null test.
BattleTutorial& eliminateGmaeScene::tutorial()
{
    static BattleTutorial none;
    return tutorialSlot() ? *tutorialSlot() : none;
}

void eliminateGmaeScene::setNewcomer(std::shared_ptr<NewcomerTutorial> newcomer)
{
    newcomerSlot() = std::move(newcomer);
}

NewcomerTutorial& eliminateGmaeScene::newcomer()
{
    static NewcomerTutorial none;
    return newcomerSlot() ? *newcomerSlot() : none;
}

// An absent isFirstIn counts as not the first entry and leaves _isNeedUpdateOnOp true, but a
// current stage of 6 or lower still forces it to false.
eliminateGmaeScene::eliminateGmaeScene(
    int stageId_, std::map<int, bool> pickedItems, std::optional<bool> isFirstIn, BattleOptions options)
    : stageId(stageId_), subType(options.subType),
      m_stream(platform::Director::getInstance().getRandomStream("battle")), m_movesOverride(options.moves)
{
    SceneORLayer = C_::changeType::scene;
    _curPickOnList = std::move(pickedItems);
    _isNeedUpdateOnOp = !isFirstIn.value_or(false);
    if (game::stageData::getInstance()->getCurStage() <= 6)
        _isNeedUpdateOnOp = false;
}

// The listeners capture this, so they must be gone before the scene is, also when onExit did not
// run.
eliminateGmaeScene::~eliminateGmaeScene() { removeListeners(); }

// Returns null when the stage has no row or init refuses it. The later steps are kept out of the
// constructor because startLoading needs shared_from_this, which works only once a shared_ptr owns
// the scene.
std::shared_ptr<eliminateGmaeScene> eliminateGmaeScene::create(
    int stageId, std::map<int, bool> pickedItems, std::optional<bool> isFirstIn, BattleOptions options)
{
    if (!hasStageRow(stageId, options.subType)) {
        Log::e("battle: stage %d has no table row", stageId);
        return nullptr;
    }
    auto scene = std::make_shared<eliminateGmaeScene>(stageId, std::move(pickedItems), isFirstIn, options);
    if (!scene->init())
        return nullptr;
    scene->addListeners();
    if (game::qz.G_audio)
        game::qz.G_audio->playBGM("fight");
    // The board is stopped before loading starts; the loading callback releases it.
    scene->setState(gs::stop);
    scene->startLoading();
    return scene;
}

// Builds the battle from the inside out and returns false on a map that cannot be opened or is
// refused. The order matters: the level state names the map file, the view opens it, the map is
// checked, and only then are cells and driver made from it.
bool eliminateGmaeScene::init()
{
    // Tables and random source come first because the level state is handed both when it is built.
    m_tables = std::make_unique<board::TablesAdapter<game::DesignTables>>(game::cfg);
    m_random = std::make_unique<board::PlatformRandom>(m_stream);
    const int curStage = static_cast<int>(game::stageData::getInstance()->getCurStage());
    _eliminateData = std::make_unique<board::eliminateData>(stageId, subType,
        board::BoardEnv{*m_tables, *this, *m_random, curStage, platform::Files::getResourceRoot().string()});
    // An override replaces the full count and the current one alike, before updateStep shows the
    // number.
    if (m_movesOverride) {
        _eliminateData->step = *m_movesOverride;
        _eliminateData->curStep = *m_movesOverride;
    }
    _eliminateView = eliminateView::create(_eliminateData->getMapFile());
    if (!_eliminateView) {
        Log::e("battle: stage %d cannot open its map %s", stageId, _eliminateData->getMapFile());
        return false;
    }
    if (const auto problems = board::checkLevelMap(_eliminateView->getLevelMap(), *m_tables, _eliminateData->getType());
        !problems.empty()) {
        for (const auto& p : problems)
            Log::e("battle: map %s refused: %s", _eliminateData->getMapFile(), p);
        return false;
    }
    const auto size = platform::Director::getInstance().getVisibleSize();
    m_boardClock = platform::Node::create();
    addChild(m_boardClock, 0, "boardClock");
    _eliminateView->setPosition(size.width / 2, size.height / 2);
    addChild(_eliminateView, 10);
    _eliminateView->bindData(*_eliminateData, *this);
    _eliminateData->initElmeData(_eliminateView->getLevelMap());
    _eliminateView->createFrame();

    // The driver knows neither scene nor view and reaches them through these hooks. Those that go
    // to the view test the pointer first.
    board::FallDriverHooks hooks;
    hooks.checkSpace = [this] { return checkSpace(); };
    hooks.moveEndEvent = [this] { moveEndEvent(); };
    hooks.showTriggerImg_statr = [this] { showTriggerImg_statr(); };
    hooks.updateGameState = [this](int s) {
        if (_eliminateView)
            _eliminateView->updateGameState(s);
    };
    hooks.stopIdleAc = [this] {
        if (_eliminateView)
            _eliminateView->stopIdleAc();
    };
    hooks.idleRemindAction = [this](const board::IdleHint& hint) {
        if (_eliminateView)
            _eliminateView->idleRemindAction(hint);
    };
    hooks.updateElemNumView = [this](board::grid& e) { updateElemNumView(&e); };
    m_driver = std::make_unique<board::fallDriver>(*_eliminateData, std::move(hooks));
    // The driver must not run falls until loading has ended.
    m_driver->_state = gs::stop;

    createUILayer();
    createTargetView();
    create_init_uilayer();
    createItemView();
    updateStep(_eliminateData->getStep());
    if (_isNeedUpdateOnOp)
        changeElemGidOnOpen();
    platform::Director::getInstance().getScheduler().scheduleUpdate(*this, [this](float dt) { update(dt); });
    return true;
}

void eliminateGmaeScene::addListeners()
{
    auto& bus = *game::eventMgr::getInstance();
    m_listeners.push_back(bus.add("updateItemEndEvent", [this](const game::EventArgs&) { createItemView(); }));
    m_listeners.push_back(bus.add("guideFuncEnd", [this](const game::EventArgs&) { guideFuncEnd(); }));
    // An event that carries no value as its first argument is ignored.
    m_listeners.push_back(bus.add("trigger_guide", [this](const game::EventArgs& a) {
        if (const auto* request = a.get<game::Value>(0))
            trigger_guide(*request);
    }));
}

// Called from both onExit and the destructor. The tokens are cleared after use, so the second call
// has nothing left to remove.
void eliminateGmaeScene::removeListeners()
{
    if (auto bus = game::eventMgr::getInstance()) {
        for (const auto& token : m_listeners)
            bus->remove(token);
        if (m_card.payToken)
            bus->remove(*m_card.payToken);
    }
    m_listeners.clear();
    m_card.payToken.reset();
}

void eliminateGmaeScene::startLoading()
{
    auto loading = game::battleLoading::create();
    addChild(loading, 1000, "battleLoading");
    std::weak_ptr<platform::Node> weak = shared_from_this();
    // The player may leave while loading runs, so both the weak handle and m_left are tested
    // before the board is released.
    loadingTxName = loading->startLoading([this, weak] {
        if (weak.expired() || m_left)
            return;
        _isNeedGuide = tutorial().judgeIsStageGuide(stageId);
        // A boss's entrance holds the board and gives it back when it ends (bossEntranceEnd).
        if (_eliminateView && _eliminateView->initBossHp())
            return;
        setState(gs::nor);
        // The clock starts here just for stages without an entrance; otherwise bossEntranceEnd
        // starts it, so the time spent on the entrance does not count.
        if (_eliminateData && _eliminateData->getStageTime())
            startBossCountTime();
    });
    if (game::qz.isGuide && stopBt)
        stopBt->setVisible(false);
}

void eliminateGmaeScene::bossEntranceEnd()
{
    if (!m_left && _eliminateData && _eliminateData->getStageTime())
        startBossCountTime();
}

// --- state machine ----------------------------------------------------------------------------

void eliminateGmaeScene::setState(int s, bool tellView)
{
    if (!m_driver)
        return;
    if (m_paused) {
        // Held for the close: under the panel the board stays stopped.
        m_pausedState = s;
        return;
    }
    // The view is told after the driver has its state. Callers can pass tellView as false to
    // change the driver alone.
    m_driver->_state = s;
    if (tellView && _eliminateView)
        _eliminateView->updateGameState(s);
}

// Counts open brackets: moving or onAction opens one and nor closes one. With two mechanics open
// the count is 2; the first nor makes it 1 and changes nothing else, the second makes it 0 and
// asks for settling. An opening without its nor would keep the board busy for good.
void eliminateGmaeScene::changeGameState(int s)
{
    if (!_eliminateData)
        return;
    if (s == gs::moving || s == gs::onAction) {
        ++_curRevState;
        setState(s);
        return;
    }
    if (s != gs::nor)
        return;
    // A nor with no bracket open. Without an item in use it searches for matches now and ends the
    // move if there are none; with an item in use it just goes back to nor.
    if (_curRevState == 0) {
        if (m_paused) {
            // Settled after the close, by the frame update.
            m_bracketClosed = true;
            return;
        }
        if (!_curUseId) {
            const auto found = _eliminateData->checkEliminate(true, true, state());
            if (!found || !*found)
                moveEndEvent(true);
        } else {
            setState(gs::nor);
        }
        return;
    }
    if (--_curRevState > 0)
        return;
    if (state() == gs::stop)
        setState(gs::nor);
    _onMoveConvery = true;
    // The fall pass and the match search run on the next frame, outside the mechanic that closed
    // its bracket: the board's own code is still on the stack here.
    m_bracketClosed = true;
}

// Keeps the number of running hide actions, raised and lowered through the signed num: +3, then -1
// and -2, comes back to 0. Swaps stay blocked while it is above 0. An eliminate event merely sets
// the board moving.
void eliminateGmaeScene::gameActionEvent(int event, int num)
{
    if (!m_driver || !_eliminateData)
        return;
    if (event == board::actionEvent::eliminate) {
        setState(gs::moving);
        return;
    }
    if (event != board::actionEvent::hide)
        return;
    m_driver->hideActionNum += num;
    if (m_driver->hideActionNum <= 0) {
        _eliminateData->globals.identIsCanMove = true;
        // The end-of-hide step runs from the scene's next frame: an end may arrive inside the
        // apply pass, which must finish first.
        if (!m_applyRunning)
            m_waitHide = true;
    } else {
        _eliminateData->globals.identIsCanMove = false;
    }
}

void eliminateGmaeScene::gameStop() { setState(gs::stop, _eliminateView != nullptr); }

void eliminateGmaeScene::triggerComplete()
{
    if (m_driver)
        m_driver->_triggerComplete = true;
}

void eliminateGmaeScene::gameErrorDis()
{
    if (m_driver)
        m_driver->gameErrorDis();
}

void eliminateGmaeScene::setIdleTIme(std::optional<double> t)
{
    if (m_driver)
        m_driver->setIdleTIme(t);
}

// A draw equal to n fails, and the draw starts at 1, so gailv(1) is never true and larger n
// succeed more often.
bool eliminateGmaeScene::gailv(int n) { return m_stream.range(1, 10) < n; }

void eliminateGmaeScene::kickDriver()
{
    // Something was set falling, or a reshuffle or a clear has ended: the next quiet frame settles.
    if (state() != gs::stop)
        setState(gs::moving);
    m_driver->isEndUpdateGid = true;
}

// Does the work that was put off to a quiet stack: first the end of hiding, then the closing of a
// bracket. Hiding returns early, so a closed bracket waits at least until the next frame. A
// reshuffle holds back both.
void eliminateGmaeScene::afterFrameSteps()
{
    if (m_reshuffling)
        return;
    if (m_waitHide && hideActionNum() <= 0) {
        // The flag is cleared and the count set to exactly 0 before the end event runs, because
        // that event may start new hide actions that must be counted afresh.
        m_waitHide = false;
        m_driver->hideActionNum = 0;
        _eliminateData->globals.identIsCanMove = true;
        if (_isSkipEnd)
            return;
        const auto sentNor = _eliminateData->trigger_hideActionEnd();
        if (sentNor && *sentNor)
            _curUseId.reset();
        // trigger_hideActionEnd may itself have started a reshuffle, so the flag is tested again
        // here.
        if (!m_reshuffling)
            kickDriver();
        return;
    }
    if (m_bracketClosed && _curRevState == 0) {
        m_bracketClosed = false;
        // Falls come before the match search, and settlement comes only when neither found work.
        // If something fell or matched, the turn is not over and the rest is skipped.
        const auto fell = checkSpace();
        if (fell && *fell)
            return;
        const auto found = _eliminateData->checkEliminate(true, true, state());
        if (found && *found)
            return;
        setState(gs::nor);
        _eliminateData->globals.identIsCanMove = true;
        _onMoveConvery = false;
        gameSettlement();
    }
}

// One frame: put-off steps, then the driver, then the view, so the view shows what the driver has
// just moved. While paused nothing advances, and the put-off flags keep their values.
void eliminateGmaeScene::update(float dt)
{
    if (!m_driver || !_eliminateData || m_paused)
        return;
    afterFrameSteps();
    // Tested a second time because the steps above can settle the game, and cleaning up the scene
    // resets the driver.
    if (!m_driver)
        return;
    m_driver->update(dt);
    if (_eliminateView) {
        _eliminateView->syncFrame();
        syncTargets();
    }
}

// True when the board has fully come to rest. state() being nor is not enough, since falls, hides,
// swaps or put-off steps may still be pending. busyReason lists the same conditions, so a new one
// belongs in both.
bool eliminateGmaeScene::isIdleForInput() const
{
    if (!m_driver || !_eliminateData || !_eliminateView || m_left)
        return false;
    return !m_paused && state() == gs::nor && isInit() && !isOver() && !m_driver->busy() && hideActionNum() <= 0
        && !_eliminateView->isSwapping() && !m_waitHide && !m_bracketClosed && !m_reshuffling && _curRevState == 0
        && !_onMoveConvery && _eliminateData->globals.identIsCanMove && !getChildByName("startBanner")
        && !_eliminateData->needCheckSpace && !m_driver->isEndUpdateGid;
}

// Names what keeps the board busy, separated by spaces, for example "paused hide 3 swap". A free
// board gives an empty text.
std::string eliminateGmaeScene::busyReason() const
{
    if (!m_driver || !_eliminateData || !_eliminateView)
        return "no board";
    std::string r;
    auto add = [&](bool on, const char* what) {
        if (on)
            r += std::string(r.empty() ? "" : " ") + what;
    };
    add(m_left, "left");
    add(m_paused, "paused");
    // The joined text is a temporary, but it lives until the end of this call, long enough for add
    // to copy it.
    add(state() != gs::nor, ("state " + std::to_string(state())).c_str());
    add(!isInit(), "not-opened");
    add(isOver(), "over");
    add(m_driver->busy(), "falls");
    add(hideActionNum() > 0, ("hide " + std::to_string(hideActionNum())).c_str());
    add(_eliminateView->isSwapping(), "swap");
    add(m_waitHide, "hide-end");
    add(m_bracketClosed, "bracket-closed");
    add(m_reshuffling, "reshuffle");
    add(_curRevState != 0, ("brackets " + std::to_string(_curRevState)).c_str());
    add(_onMoveConvery, "turn-end");
    add(!_eliminateData->globals.identIsCanMove, "swaps-blocked");
    add(getChildByName("startBanner") != nullptr, "start-banner");
    add(_eliminateData->needCheckSpace, "needCheckSpace");
    add(m_driver->isEndUpdateGid, "landed");
    return r;
}

// --- leaving -----------------------------------------------------------------------------------

void eliminateGmaeScene::exitGame()
{
    // A second request to leave is ignored, so the scene is not handed back or popped twice.
    if (m_left)
        return;
    m_left = true;
    gameStop();
    // Lent props were the battle's own count: nothing to take back. The level state and the view
    // go when the scene is cleaned up: a board callback may be what asked to leave.
    if (_eliminateView)
        _eliminateView->setVisible(false);
    if (_eliminateData) {
        _eliminateData->globals.newElemList.clear();
        _eliminateData->globals.newELemSpeedList.clear();
    }
    Log::i("battle: left");
    // The mark must be set before eventReceive, which gets this same scene for leaving as it did
    // for entering. Without a manager the scene is popped directly.
    Type = C_::changeType::ret;
    if (game::qz.G_audio)
        game::qz.G_audio->playBGM("maincity");
    if (game::G_slmgr)
        game::G_slmgr->eventReceive(std::dynamic_pointer_cast<eliminateGmaeScene>(shared_from_this()));
    else
        platform::Director::getInstance().popScene();
}

void eliminateGmaeScene::onExit()
{
    platform::Scene::onExit();
    // The rest must run one time: it ends the guide and frees the sheets, so a repeated exit stops
    // after the base call.
    if (m_exited)
        return;
    m_exited = true;
    removeListeners();
    tutorial().guideEnd();
    platform::Director::getInstance().getScheduler().unscheduleUpdate(*this);
    // Frees the sprite sheets that the loading step reported for this battle.
    for (const auto& sheet : loadingTxName)
        platform::SpriteFrameCache::getInstance().removeSpriteFrames(sheet);
    loadingTxName.clear();
}

void eliminateGmaeScene::onCleanup()
{
    platform::Scene::onCleanup();
    // The driver was built on a reference to the level state, so it goes first.
    m_driver.reset();
    _eliminateData.reset();
}

} // namespace battle
