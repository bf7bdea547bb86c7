// The battle's pause panel, the settings strip of timed stages and the time limit.
#include <cmath>

#include "game/battle/ScreenMask.h"
#include "game/battle/eliminateGmaeScene.h"
#include "game/battle/eliminateView.h"
#include "game/layers/CountdownMgr.h"
#include "game/link/Proto.h"
#include "game/progression/ProgressionHooks.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/ui/ButtonBinding.h"
#include "game/shell/ui/MusicMgr.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/UiKit.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

namespace battle {

namespace gs = board::gameState;

namespace {


std::string uiText(const char* key, const char* fallback) { return game::getUITx(key).value_or(fallback); }

// A null root, a missing name or a node that is not a text is passed over, so a layout without one
// of its labels still opens. The text is fitted to a width only when one above 0 is given.
void setText(platform::Node* root, const char* name, const std::string& text, float width = 0)
{
    auto* t = root ? dynamic_cast<platform::ui::Text*>(root->findByName(name)) : nullptr;
    if (!t)
        return;
    t->setString(text);
    if (width > 0)
        game::ui::textScale(t, width, true);
}

/// The off mark of a sound switch follows the switch.
void showOffMark(platform::Node* button, const char* mark, bool on)
{
    if (auto* img = button ? button->findByName(mark) : nullptr)
        img->setVisible(!on);
}

/// Flips music (or sound effects) and its mark on the button.
void flipSound(platform::Node* button, const char* mark, bool music)
{
    auto audio = game::musicMgr::getInstance();
    if (music)
        audio->switchMusic();
    else
        audio->switchEffect();
    // Read after the switch, so the mark shows the new setting.
    showOffMark(button, mark, music ? audio->getMusicState() : audio->getEffState());
}

/// The UI kit keeps to one confirm dialog at a time; a cancelled one leaves everything as it was.
void confirm(const char* key, const char* fallback, bool clearMask, std::function<void()> yes)
{
    game::ui::tipsPanle(uiText(key, fallback), [yes = std::move(yes)](bool ok) {
        if (ok)
            yes();
    }, clearMask);
}

} // namespace

// --- pause panel -------------------------------------------------------------------------------

void eliminateGmaeScene::createStopPanel()
{
    // Refuses a second pause, a battle already left or over, one without a driver, and a panel
    // still on screen.
    if (m_paused || m_left || isOver() || !m_driver || getChildByName("stopNode"))
        return;
    if (_eliminateView)
        _eliminateView->stopIdleAc();
    // An aim is given up before the state is saved below, so closing the panel does not bring back
    // an aim whose item was already cancelled.
    if (_curUseId || state() == gs::onUseItem)
        cancelUseItem(true);
    const int was = state();
    setState(gs::stop);
    // closeStopPanel restores this state, so it is read before stop overwrites it.
    m_pausedState = was;
    m_paused = true;
    if (_eliminateView)
        _eliminateView->pause();
    if (m_boardClock)
        m_boardClock->pause();

    const auto size = platform::Director::getInstance().getVisibleSize();
    // The screen mask lies at 100 and the panel at 101, above it.
    addScreenMask(*this, "maskBt_stop", 100);
    auto panel = platform::ui::loadLayout(kStopLayout);
    if (!panel) {
        Log::e("battle: %s did not load; the pause ends", kStopLayout);
        // By now the state, the view and the clock are all stopped. Without this call the battle
        // would stay frozen under the mask with no panel to close it.
        closeStopPanel();
        return;
    }
    panel->setName("stopNode");
    panel->setPosition(size.width / 2, size.height / 2);
    addChild(panel, 101);
    platform::Node* bg = panel->findByName("bg");
    setText(bg, "title", uiText("alrStop", "Paused"));
    if (auto* again = bg ? bg->findByName("again_bt") : nullptr)
        setText(again, "text", uiText("againBattle", "Restart"), 114);
    if (auto* exit = bg ? bg->findByName("exit_battle") : nullptr)
        setText(exit, "text", uiText("exit", "Exit"), 74);
    setText(bg, "muisc_tx", uiText("music", "Music"), 104);
    setText(bg, "eff_tx", uiText("muEff", "Sounds"), 104);
    auto audio = game::musicMgr::getInstance();
    auto* musicBt = bg ? bg->findByName("music_bt") : nullptr;
    auto* effBt = bg ? bg->findByName("eff_bt") : nullptr;
    showOffMark(musicBt, "img", audio->getMusicState());
    showOffMark(effBt, "img", audio->getEffState());

    // The button callbacks hold a plain this, so each checks the weak reference first and does
    // nothing once the battle is gone.
    std::weak_ptr<platform::Node> weak = shared_from_this();
    auto bind = [&](platform::Node* node, std::function<void()> fn) {
        if (auto* w = dynamic_cast<platform::ui::Widget*>(node))
            game::buttonClick(w, [weak, fn = std::move(fn)](platform::ui::Widget&) {
                if (!weak.expired())
                    fn();
            });
    };
    // Despite the similar names, exit_bt only ends the pause; exit_battle is the button that
    // leaves the stage.
    bind(bg ? bg->findByName("exit_bt") : nullptr, [this] { closeStopPanel(); });
    bind(musicBt, [musicBt] { flipSound(musicBt, "img", true); });
    bind(effBt, [effBt] { flipSound(effBt, "img", false); });
    bind(bg ? bg->findByName("exit_battle") : nullptr, [this, weak] {
        // The battle is checked again when the answer comes, since it may have gone while the
        // dialog was open.
        confirm("isConfExitBat", "Leave the stage?", true, [this, weak] {
            if (!weak.expired())
                exitGame();
        });
    });
    bind(bg ? bg->findByName("again_bt") : nullptr, [this, weak] {
        confirm("isConfAgainBat", "Start the stage again?", true, [this, weak] {
            if (weak.expired())
                return;
            openRetryPanel();
            // The retry panel is looked up by name after opening and may not be there; when it is,
            // its start button is relabelled for a replay.
            if (auto* retry = getChildByName("retryPanel"))
                setText(retry, "start_tx", uiText("againPlay", "Play again"));
        });
    });
}

// Removes the panel and mask even when no pause is on, then undoes the pause once: m_paused makes
// a second call stop before it resumes anything or sets the state.
void eliminateGmaeScene::closeStopPanel()
{
    for (const char* name : {"stopNode", "maskBt_stop"})
        if (auto* n = getChildByName(name))
            n->removeFromParent(true);
    if (!m_paused)
        return;
    m_paused = false;
    if (_eliminateView)
        _eliminateView->resume();
    if (m_boardClock)
        m_boardClock->resume();
    // Last, so the view and the board clock are running again when the saved state returns.
    setState(m_pausedState);
}

// --- settings strip of a timed stage -----------------------------------------------------------

void eliminateGmaeScene::createSettingsStrip(platform::Node& group)
{
    auto set = game::ui::button("tex/common/button/set.png");
    if (!set)
        return;
    set->setPosition(-70, -55);
    group.addChild(set, 2, "setBt_limit");
    setBt_limit = set.get();
    auto strip = game::ui::sprite("tex/common/battle/li_bt_bg.png");
    if (!strip)
        return;
    // The anchor is the middle of the right edge, so scaling from 0 makes the strip grow leftwards
    // from a fixed point beside the settings button.
    strip->setAnchorPoint({1.0f, 0.5f});
    strip->setPosition(-110, -55);
    strip->setScale(0);
    strip->setVisible(false);
    group.addChild(strip, 1, "mseBt_limit");
    mseBt_limit = strip.get();
    const auto ss = strip->getContentSize();
    auto audio = game::musicMgr::getInstance();
    // Each slot points at the scene's own field for its button, so one loop can build all three
    // and fill the fields.
    struct Slot {
        const char* picture;
        const char* name;
        platform::ui::Widget** field;
    };
    const Slot slots[] = {{"tex/common/battle/li_bt_exit.png", "exit_bt_limit", &exit_bt_limit},
        {"tex/common/battle/li_bt_eff.png", "eff_bt_limit", &eff_bt_limit},
        {"tex/common/battle/li_bt_music.png", "music_bt_limit", &music_bt_limit}};
    // The buttons stand at the centres of three equal parts: on a strip 300 wide, at 50, 150 and
    // 250. The step comes after the load check, so a button that fails to load leaves no gap and
    // the next takes its place.
    float x = ss.width / 6;
    for (const Slot& slot : slots) {
        auto bt = game::ui::button("tex/common/battle/button_li_bt.png");
        if (!bt)
            continue;
        bt->setScale(0.95f);
        bt->setPosition(x, ss.height / 2);
        x += ss.width / 3;
        const auto bs = bt->getContentSize();
        if (auto icon = game::ui::sprite(slot.picture)) {
            icon->setPosition(bs.width / 2, bs.height / 2);
            bt->addChild(icon, 1);
        }
        // The exit button has no on or off setting, so it gets no mark.
        if (slot.field != &exit_bt_limit) {
            if (auto off = game::ui::sprite("tex/common/battle/li_bt_close.png")) {
                off->setPosition(bs.width / 2, bs.height / 2);
                bt->addChild(off, 2, "closeImg");
            }
            showOffMark(bt.get(), "closeImg", slot.field == &music_bt_limit ? audio->getMusicState() : audio->getEffState());
        }
        strip->addChild(bt, 1, slot.name);
        *slot.field = bt.get();
    }
    std::weak_ptr<platform::Node> weak = shared_from_this();
    game::buttonClick(set.get(), [this, weak](platform::ui::Widget&) {
        if (!weak.expired())
            toggleSettingsStrip();
    });
    // A button that did not load has no widget to bind, so each field is tested before use.
    if (exit_bt_limit)
        game::buttonClick(exit_bt_limit, [this, weak](platform::ui::Widget&) {
            confirm("isConfExitBat", "Leave the stage?", false, [this, weak] {
                if (!weak.expired())
                    exitGame();
            });
        });
    if (auto* eff = eff_bt_limit)
        game::buttonClick(eff, [eff](platform::ui::Widget&) { flipSound(eff, "closeImg", false); });
    if (auto* music = music_bt_limit)
        game::buttonClick(music, [music](platform::ui::Widget&) { flipSound(music, "closeImg", true); });
}

void eliminateGmaeScene::toggleSettingsStrip()
{
    // Taps during the 0.2 second animation are dropped. The flag is cleared by the animation's
    // last step, so a fold and an unfold never run against each other.
    if (!mseBt_limit || _isOnPlayMesBtAction)
        return;
    _isOnPlayMesBtAction = true;
    platform::Node* strip = mseBt_limit;
    std::weak_ptr<platform::Node> weak = shared_from_this();
    // The direction is captured now, before the unfolding branch makes the strip visible; asking
    // at the end would find it visible either way and hide a strip just opened.
    auto done = platform::CallFunc::create([this, weak, strip, folding = strip->isVisible()] {
        if (weak.expired())
            return;
        if (folding)
            strip->setVisible(false);
        _isOnPlayMesBtAction = false;
    });
    if (strip->isVisible()) {
        platform::runAction(*strip, platform::Sequence::create({platform::ScaleTo::create(0.2f, 0.0f), done}));
    } else {
        // Shown before it grows, whereas a folding strip is hidden only after it has shrunk, so
        // both movements can be seen.
        strip->setVisible(true);
        platform::runAction(*strip, platform::Sequence::create({platform::ScaleTo::create(0.2f, 0.9f), done}));
    }
}

// --- time limit --------------------------------------------------------------------------------

void eliminateGmaeScene::startBossCountTime()
{
    if (!_eliminateData || !_stageTime)
        return;
    // A stage without a time limit starts no clock, and m_timeEnd is left as it was.
    const auto seconds = _eliminateData->getStageTime();
    if (!seconds)
        return;
    auto label = std::dynamic_pointer_cast<platform::ui::Text>(_stageTime->shared_from_this());
    auto countdowns = game::CountdownMgr::getInstance();
    std::weak_ptr<platform::Node> weak = shared_from_this();
    // The clock runs on the wall time; nothing pauses it. The label belongs to this battle, so a
    // battle that has gone ends nothing, and the next battle's clock replaces this one.
    m_timeEnd = game::get_curtimes() / 1000 + *seconds;
    countdowns->add(label, *m_timeEnd, std::string(kTimeKey), false, [this, weak] {
        if (!weak.expired())
            bossTimeEnd();
    });
    countdowns->addLen(100.0, std::string(kTimeKey));
    countdowns->tick();
}

// Running out of time leads to onWin, not to a loss. It does nothing once the battle is left or
// over.
void eliminateGmaeScene::bossTimeEnd()
{
    if (m_left || isOver() || !m_driver)
        return;
    Log::i("倒计时借宿x");
    // Only an aim in progress is given up: forcing the state back to nor mid-cascade would let
    // the win below run while the board still moves.
    if (_curUseId || state() == gs::onUseItem)
        cancelUseItem(true);
    _bossEnd = true;
    triggerComplete();
    // The win runs at once only if the board is at rest: normal state, no _curRevState, an idle
    // driver and no hide actions left. Otherwise this call leaves just the _bossEnd flag and what
    // triggerComplete did.
    if (state() == gs::nor && _curRevState == 0 && !m_driver->busy() && hideActionNum() <= 0)
        onWin();
}

long long eliminateGmaeScene::bossDamage() const
{
    // One point of damage per full 100 of score: 1299 gives 12, and a negative score gives 0.
    return static_cast<long long>(std::floor(std::max(0.0, _curSocre) / 100.0));
}

void eliminateGmaeScene::sendBossDamage()
{
    const long long damage = bossDamage();
    Log::i("battle: world boss damage %d", damage);
    // The reply is only logged, and its callback captures nothing of the scene, so it may arrive
    // after the battle has gone.
    game::progression::sendRequest(game::Proto::worldBoss::settlement, game::Value{{"score", damage}},
        [](const game::Value& reply, const std::string&) {
            Log::i("battle: world boss damage %s", game::progression::isSuccess(reply) ? "recorded" : "refused");
        });
}

} // namespace battle
