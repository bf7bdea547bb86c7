#pragma once
// The battle scene: plays one stage. Owns the level state, the board view and the heads-up
// display, and holds the battle's state machine (game state, the nesting counter of level
// animations, the hide-animation counter, the turn end). The board reaches it only through
// board::BattleServices; on the event bus it hears only what other modules send, and it takes
// away exactly the listeners it added. Its frame update is the board's fall driver, whose
// fields (_state, _isInit, _isOver, hideActionNum ...) are the scene's own.
//
// Made once per battle (create) and pushed over the hub; exitGame is the one way out. Nothing
// of a battle survives into the next one. Every delayed call of the board is owned by the scene
// and goes with it.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/battle/BattleTutorial.h"
#include "game/battle/HeroSkill.h"
#include "game/battle/WinRewards.h"
#include "game/battle/CardRules.h"
#include "game/battle/Continues.h"
#include "game/board/BattleServices.h"
#include "game/board/BoardRandom.h"
#include "game/board/BoardTables.h"
#include "game/board/eliminateData.h"
#include "game/board/fallDriver.h"
#include "game/layers/LayerProtocol.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/Scene.h"

namespace platform::ui {
class Button;
class RadialProgress;
class Text;
class Widget;
} // namespace platform::ui

namespace platform {
class Sprite;
}

namespace battle {

namespace Log = game::Log;

class eliminateView;

struct BattleOptions {
    /// 7 for a world-boss battle.
    std::optional<int> subType;
    /// Debug: the moves the stage starts with, in place of its table's.
    std::optional<int> moves;
};

class eliminateGmaeScene : public platform::Scene, public board::BattleServices, public game::LayerProtocol {
public:
    /// Null when the stage cannot be played (no table row, a missing map file, a map the check
    /// refuses): one logged error, no listener left, no music changed, nothing pushed.
    static std::shared_ptr<eliminateGmaeScene> create(int stageId, std::map<int, bool> pickedItems = {},
        std::optional<bool> isFirstIn = std::nullopt, BattleOptions options = {});
    /// Use create().
    eliminateGmaeScene(
        int stageId, std::map<int, bool> pickedItems, std::optional<bool> isFirstIn, BattleOptions options);
    ~eliminateGmaeScene() override;

    /// The feature tutorial the battle talks to; default: no battle tutorial.
    static void setTutorial(std::shared_ptr<BattleTutorial> tutorial);
    static BattleTutorial& tutorial();
    /// The newcomer tutorial's hooks; default: no tutorial runs.
    static void setNewcomer(std::shared_ptr<NewcomerTutorial> newcomer);
    static NewcomerTutorial& newcomer();

    // --- state machine ---
    int state() const { return m_driver ? m_driver->_state : board::gameState::stop; }
    /// Sets the state; the view mirrors it unless told not to.
    void setState(int state, bool tellView = true);
    void changeGameState(int state) override;
    void gameActionEvent(int event, int num) override;
    void gameStop() override;
    void triggerComplete() override;
    bool isTriggerComplete() const { return m_driver && m_driver->_triggerComplete; }
    bool isOver() const { return m_driver && m_driver->_isOver; }
    bool isInit() const { return m_driver && m_driver->_isInit; }
    int hideActionNum() const { return m_driver ? m_driver->hideActionNum : 0; }
    /// The stuck-board recovery (the fall driver's: tiles back on their own cells).
    void gameErrorDis();
    void setIdleTIme(std::optional<double> t = std::nullopt);
    void guideFuncEnd() { _isNeedGuide = false; }
    /// True when 1..10 drawn at random is below n.
    bool gailv(int n);

    // --- turn end and settlement ---
    void moveEndEvent(bool special = false);
    void gameSettlement();
    void stepEndColl();
    void triggerStageSpEff();
    std::optional<bool> checkSpace(
        std::optional<double> speed = std::nullopt, std::optional<int> column = std::nullopt) override;
    /// The board's dead-board event always shows the toast; the reshuffle prop passes false.
    void updateAllMap() override { updateAllMap(true); }
    void updateAllMap(bool showToast);
    void triggerSpEff(const board::TriggerRecord& record) override;
    void checkAllElemGid() override { checkALlElem(); }
    void checkALlElem();
    void updateStep(int step) override;
    void updateScore(double points) override;
    void updateElemNumView() override { updateElemNumView(nullptr); }
    void updateElemNumView(board::grid* elem);
    void onWin();
    void onLose();

    // --- the end of the stage: banner, reward panel, lose panel, retry (EndPanels.cpp) ---
    void createWinPanel_one();
    /// Leaves the banner for the next panel; the tap, the end of the show and the 30 s skip all
    /// come here, and only the first counts.
    void leaveWinBanner();
    /// The reward panel: grants, then the pass report; extras (item, count), granted already by
    /// the card choice, are listed after the stage's award. Opens once per battle.
    void createWinPanel(std::vector<std::pair<int, long long>> extras = {});
    /// The share offer as the reward panel is tapped away; done opens the next stage's panel.
    /// True when an offer shows; false when none applies (done has run then).
    bool game_end_share(int movesLeft, std::function<void()> done);
    /// The card choice between the banner and the reward panel (every third stage).
    void chooseAwardPanel_win();
    /// Turns card n (1 left .. 3 right); the first pick only.
    void pickCard(int n);
    /// Buys every card of the list at the turned card's price.
    void buyCards();
    /// Leaves the card choice for the reward panel.
    void closeCardChoice(std::vector<std::pair<int, long long>> extras);
    /// The card list (turned first) once turned; empty before.
    const std::vector<int>& cardList() const { return m_card.list; }
    void fristFail();
    void openLostGift();
    /// The lose panel's continue button: pays (coins) or plays the video, then continues.
    void loseContinue();
    /// Play goes on after a paid continue: state nor, panel gone, the row's awards placed (after
    /// the reshuffle of a board without a move).
    void continueGame(bool byVideo);
    void continueGameEvent();
    /// The sixth failure's panel; a tap leads to the retry panel.
    void onNotRecPanel();
    /// The lose panel's exit: asks 156 once, then the lost-stage gift or the retry panel.
    void loseExit();
    void openRetryPanel();
    /// Puts the lost-stage gift on the scene at its z-order and shows it; it sends
    /// "videoWacth" when it closes. Unset: no gift.
    static void setLostGift(std::function<void(platform::Node& scene)> open);
    bool winPanelOpened() const { return m_winPanelOpened; }
    bool retryPanelOpened() const { return m_retryOpened; }
    bool lostGiftOpened() const { return m_giftOpened; }
    /// Seconds the banner stands before its end show; the automatic skip of the end show.
    static constexpr double kBannerSeconds = 2.0;
    static constexpr double kEndAutoSeconds = 30.0;
    /// The stage's end score: score + 100 per special on the board + 100 per move left.
    int endScore() const;
    /// Leaves the battle for the hub (the one way out).
    void exitGame() override;

    // --- hero skills (HeroCard.cpp) ---
    /// Tries the battle hero's skill once per battle, when the booster placement is over.
    void triggerHero_start();
    /// Shows the card with its speech bubble; then a waiting battle tutorial starts.
    void triggerHero_card_eff(long long cardId, bool fired, const game::Value& display);
    /// The fired end skill, for the reward panel's bonus; nothing when none fired.
    std::optional<FiredCard> heroEndSkill() const;
    bool _isAlrTriggerCardEff = false;
    bool _triggerCardEff_end = false;
    /// Props a type-5 skill lent for this battle.
    LentProps _heroUseItem;

    // --- pause panel and time limit (PauseAndTime.cpp) ---
    /// Starts the time limit of a timed stage: the stage is won when its clock ends.
    void startBossCountTime();
    /// The time is up: the aim is given up, the score freezes, and the stage is won now in
    /// state nor, else at the next settlement.
    void bossTimeEnd();
    /// The world boss's damage: the score over 100, rounded down.
    long long bossDamage() const;
    /// Reports the world boss's damage (271); the reply is only logged.
    void sendBossDamage();
    static constexpr const char* kTimeKey = "worldBossBattleTime";
    static constexpr const char* kStopLayout = "lyt/battle/stop.lyt";
    /// The pause panel: an aim is given up, and the board's frame update, actions and timers
    /// hold until it closes. The pause button opens it in any state; once open it stays one.
    void createStopPanel();
    /// Closes the pause panel: the board goes on in the state it was paused in.
    void closeStopPanel();
    bool isPaused() const { return m_paused; }
    /// The settings strip of a timed stage folds out or in; nothing while it is folding.
    void toggleSettingsStrip();
    /// Builds the settings button and its strip in the top-right group (timed stages).
    void createSettingsStrip(platform::Node& group);

    // --- board events for the view ---
    void claerElem(int x, int y) override;
    void shovelAction(
        std::shared_ptr<board::grid> obj, std::shared_ptr<board::grid> toObj, std::function<void()> callFunc) override;
    void beHitAction_boss() override;
    void cellHitAction(const board::grid& cell, const std::string& movement, std::function<void()> done) override;
    void bossAtkAction(std::function<void()> done) override;
    void bossDeathAction(std::function<void()> done) override;
    /// The boss's entrance has given the board back: a timed stage's clock starts now.
    void bossEntranceEnd();
    void onElimSpElem(int n) override;
    void collectFlight(int cfgId, double fromX, double fromY, std::function<void()> done) override;
    void playEffById(const std::string& id) override;
    void delay(double seconds, std::function<void()> fn) override;

    // --- heads-up display ---
    void createUILayer();
    void createTargetView();
    void create_init_uilayer();
    void createItemView();
    void updateLoadingImgPos();
    void continuationAction(int count);
    void showTriggerImg_statr();
    /// The replay's recolour: every plain element of a refill colour takes the next refill colour.
    void changeElemGidOnOpen();
    /// The booster placement of _curPickOnList: moves added, specials flown onto plain elements.
    void onChangeELemOnItem(bool byHero = false);
    /// Boosters flying now.
    int flightsInAir() const { return m_flights; }
    /// Leaves aiming; with flag the state goes back to nor. Ignored while a prop's animation plays.
    void cancelUseItem(bool flag);

    // --- props in battle and the buy panel (Props.cpp) ---
    /// A prop of the bar: the refresh acts at once, the others start aiming.
    void useItem(int id);
    /// The aiming card of _curUseId and the clear mask under the board.
    void createUseItemMask();
    /// The aimed prop was applied at cell (x, y); noFire: the hammer struck a cover, nothing
    /// fires. Without a cell (the forced exchange) the board settles and matches.
    void useItemEnd(std::optional<std::pair<int, int>> cell = std::nullopt, bool noFire = false);
    /// The in-battle buy panel of a prop the player has none of.
    void createBuyPanle(int id);
    /// Copies of a prop the player can use now: the bag's and the lent ones.
    long long propCount(int id) const;
    /// Takes one copy: a lent one first (nothing reported), else the bag's.
    void takeProp(int id);
    static constexpr const char* kBuyLayout = "lyt/common/buy_item_battle.lyt";
    /// The tutorial's forced swap {type "elimin", x, y, tx, ty}: the board's masks, the hint and
    /// a finger moving between the two cells; the view hands back once the swap is made.
    void trigger_guide(const game::Value& request);

    // --- accessors ---
    board::eliminateData* data() const { return _eliminateData.get(); }
    eliminateView* view() const { return _eliminateView.get(); }
    board::fallDriver* driver() const { return m_driver.get(); }
    /// True when the board takes a player's move now: idle, nothing falling or animating.
    bool isIdleForInput() const;
    /// What keeps the board from taking a move (for test messages and the bot's log); empty when idle.
    std::string busyReason() const;
    /// Turns settled so far (for tests and the soak).
    int turnsSettled() const { return m_turnsSettled; }

    platform::Node& protocolNode() override { return *this; }

    // --- fields other parts read (design names) ---
    int stageId = 0;
    std::optional<int> subType;
    int _curRevState = 0;
    double _curSocre = 0;
    std::optional<bool> _isWin;
    std::optional<int> _endScore;
    bool _bossEnd = false;
    bool _onMoveConvery = false;
    bool _isOnChangStep = false;
    bool _isSkipEnd = false;
    std::map<int, bool> _curPickOnList;
    bool _isNeedUpdateOnOp = false;
    int curElimSpElemNum = 0;
    int curResurrection = 0;
    std::optional<int> _curUseId;
    bool _isNeedGuide = false;
    bool _needChangeGuide = false;
    bool _onPlayItemAction = false;
    bool _notUseItem = false;
    std::vector<std::string> loadingTxName;

    // HUD nodes
    platform::Node* targetBg = nullptr;
    platform::ui::Text* stageNumTx = nullptr;
    platform::ui::Text* _stepTx = nullptr;
    platform::ui::Text* _stageTime = nullptr;
    platform::Node* downBg = nullptr;
    /// The tutorial's finger over a forced swap, while it shows.
    platform::Node* _fingerGuide = nullptr;
    platform::ui::RadialProgress* award_loading = nullptr;
    platform::Node* loadingEff = nullptr;
    platform::ui::Widget* stopBt = nullptr;
    platform::ui::Widget* setBt_limit = nullptr;
    platform::Node* mseBt_limit = nullptr;
    platform::ui::Widget* exit_bt_limit = nullptr;
    platform::ui::Widget* eff_bt_limit = nullptr;
    platform::ui::Widget* music_bt_limit = nullptr;
    bool _isOnPlayMesBtAction = false;
    platform::Node* rightBg = nullptr;
    platform::Node* _contiNImg = nullptr;


protected:
    void onExit() override;
    /// The level state and the fall driver go here, once nothing of the battle runs.
    void onCleanup() override;

private:
    bool init();
    void addListeners();
    void removeListeners();
    void update(float dt);
    void startLoading();
    void afterFrameSteps();
    void kickDriver();
    void syncTargets();
    platform::Node* topLeftGroup() const { return m_topLeft; }
    /// The hero card's try after a placement; the card itself comes with the hero skills.
    void tryHeroCard();
    /// Logs the moves made and the moves or seconds left as the stage is decided.
    void logTally() const;
    void placeOne(int id, bool byHero);
    void cardTurned(const RewardCard& card);
    platform::ui::Widget* makeFaceUp(int cardId, int name, int place);
    void revealCards();
    std::vector<std::pair<int, long long>> grantCards();
    void flightDone(bool byHero);

    std::unique_ptr<board::BoardTables> m_tables;
    platform::Random m_stream;
    std::unique_ptr<board::PlatformRandom> m_random;
    std::unique_ptr<board::eliminateData> _eliminateData;
    std::shared_ptr<eliminateView> _eliminateView;
    std::unique_ptr<board::fallDriver> m_driver;
    std::vector<game::eventMgr::Token> m_listeners;
    std::optional<int> m_movesOverride;
    std::optional<HeroSkill> m_heroSkill;
    bool m_paused = false;
    /// When a timed stage's clock ends (epoch seconds); unset before it starts.
    std::optional<long long> m_timeEnd;
    /// The state the pause found, given back when it closes (a request under the pause lands here).
    int m_pausedState = 0;
    /// Owns the board's delayed calls, so the pause can hold them with the board view.
    std::shared_ptr<platform::Node> m_boardClock;
    bool m_exited = false;
    bool m_left = false;
    bool m_waitHide = false;
    bool m_applyRunning = false;
    bool m_bracketClosed = false;
    bool m_reshuffling = false;
    int m_turnsSettled = 0;
    bool m_decided = false;
    bool m_bannerLeft = false;
    bool m_winPanelOpened = false;
    bool m_retryAsked = false;
    bool m_retryOpened = false;
    bool m_giftOpened = false;
    std::optional<ContinueOffer> m_offer;
    struct CardChoice {
        bool opened = false;
        int picked = 0;
        bool delayDone = false;
        bool othersKnown = false;
        bool revealed = false;
        std::vector<int> list;
        platform::Node* panel = nullptr;
        std::array<platform::ui::Widget*, 3> faceDown{};
        std::array<platform::ui::Widget*, 3> faceUp{};
        std::array<platform::Vec2, 3> places{};
        std::optional<game::eventMgr::Token> payToken;
    };
    CardChoice m_card;
    int m_flights = 0;
    /// A continue's placement waiting for the reshuffle to end.
    std::function<void()> m_afterReshuffle;
    platform::Node* m_topLeft = nullptr;
    platform::Node* m_topRight = nullptr;
    /// Target icons by config id, with their count labels.
    struct TargetIcon {
        platform::Node* icon = nullptr;
        platform::ui::Text* text = nullptr;
        std::shared_ptr<board::TargetNode> model;
        bool ticked = false;
    };
    std::map<int, TargetIcon> m_targetIcons;
};

} // namespace battle
