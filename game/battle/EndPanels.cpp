// The end of a stage: the victory banner, the reward panel and its grants, the lose panel and
// the retry panel. Each panel opens at most once per battle, whichever way asks first.
#include <string>

#include "game/battle/WinRewards.h"
#include "game/battle/eliminateGmaeScene.h"
#include "game/battle/eliminateView.h"
#include "game/battle/stageView.h"
#include "game/link/Proto.h"
#include "game/progression/ProgressionHooks.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/progression/stageData.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/ButtonBinding.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

namespace battle {

namespace gs = board::gameState;

namespace {

constexpr const char* kMaskLayout = "lyt/common/mask.lyt";
constexpr const char* kWinLayout = "lyt/battle/win_node.lyt";
constexpr const char* kLoseLayout = "lyt/battle/load_node_new.lyt";

std::string uiText(const char* key, const char* fallback) { return game::getUITx(key).value_or(fallback); }

/// A full-screen dark mask at the screen's centre; its inner panel takes the taps.
std::shared_ptr<platform::Node> addMask(platform::Node& parent, const char* name, float z)
{
    auto mask = platform::ui::loadLayout(kMaskLayout);
    if (!mask)
        return nullptr;
    const auto size = platform::Director::getInstance().getVisibleSize();
    mask->setName(name);
    mask->setPosition(size.width / 2, size.height / 2);
    if (auto* panel = mask->findByName<platform::ui::Panel>("mask"))
        panel->setContentSize(size);
    parent.addChild(mask, z);
    return mask;
}

platform::ui::Widget* maskPanel(platform::Node* mask)
{
    return mask ? mask->findByName<platform::ui::Panel>("mask") : nullptr;
}

void setText(platform::Node* root, const char* name, const std::string& text)
{
    if (!root)
        return;
    if (auto* t = dynamic_cast<platform::ui::Text*>(root->findByName(name)))
        t->setString(text);
}

} // namespace

// --- victory banner ----------------------------------------------------------------------------

void eliminateGmaeScene::createWinPanel_one()
{
    const bool worldBoss = subType && *subType == board::levelType::worldBoss;
    // The win is stored before any request of it goes out, so a lost reply is replayed later.
    if (!worldBoss)
        game::stageData::storeWin(game::stageData::getInstance()->getCurStage(), game::Value(_endScore.value_or(0)));
    std::weak_ptr<platform::Node> weak = shared_from_this();
    const auto size = platform::Director::getInstance().getVisibleSize();

    auto mask = addMask(*this, "winPanel_one_mask", 99);
    auto group = std::make_shared<platform::Node>();
    group->setName("winPanel_one");
    group->setPosition(size.width / 2, size.height / 2);
    addChild(group, 100);
    auto ribbon = platform::ui::ImageView::create("tex/common/battle/end_bg_1.png");
    ribbon->setScaleX(size.width / std::max(1.0f, ribbon->getContentSize().width));
    group->addChild(ribbon, 1);
    auto rays = platform::ui::ImageView::create("tex/common/battle/end_bg_2.png");
    platform::runAction(*rays, platform::RepeatForever::create(platform::RotateBy::create(10.0f, 360.0f)));
    group->addChild(rays, 0);
    const int moves = _eliminateData ? _eliminateData->getStep() : 0;
    auto title = platform::ui::ImageView::create(winTitle(moves, game::textCfg.isEn(), worldBoss));
    title->setName("title");
    title->setPosition(0, 365);
    platform::runAction(*title, platform::Sequence::create({platform::MoveTo::create(0.3f, {0, 35}),
        platform::CallFunc::create([t = title.get()] {
            platform::runAction(*t, platform::RepeatForever::create(platform::Sequence::create(
                {platform::MoveBy::create(3.0f, {0, 15}), platform::MoveBy::create(3.0f, {0, -15})})));
        })}));
    group->addChild(title, 2);

    auto skip = platform::ui::Text::create(uiText("clickSkip", "Tap to skip"), platform::ui::Text::kDefaultFont, 20);
    skip->setName("clickSkipTx");
    skip->setPosition(size.width / 2, 40);
    addChild(skip, 101);

    if (auto* panel = maskPanel(mask.get()))
        game::buttonClick(panel, [weak, this](platform::ui::Widget&) {
            if (!weak.expired())
                leaveWinBanner();
        });
    // Without a bonus time to run, the end show is the banner's fade; the automatic skip stays
    // as the backstop of a show that never ends.
    delay(kBannerSeconds + 1.0, [this] { leaveWinBanner(); });
    delay(kEndAutoSeconds, [this] { leaveWinBanner(); });
}

void eliminateGmaeScene::leaveWinBanner()
{
    if (m_bannerLeft)
        return;
    m_bannerLeft = true;
    for (const char* name : {"winPanel_one", "winPanel_one_mask"})
        if (auto* n = getChildByName(name))
            n->removeFromParent(true);
    if (auto* skip = getChildByName("clickSkipTx"))
        skip->setVisible(false);
    gameStop();
    setState(gs::stop);
    _isSkipEnd = true;
    if (_eliminateView)
        _eliminateView->setVisible(false);
    const bool worldBoss = subType && *subType == board::levelType::worldBoss;
    if (leadsToCardChoice(game::stageData::getInstance()->getCurStage(), worldBoss))
        Log::i("battle: the card choice of stage %d comes later; the reward panel opens", stageId);
    createWinPanel();
}

// --- reward panel ------------------------------------------------------------------------------

void eliminateGmaeScene::createWinPanel()
{
    if (m_winPanelOpened)
        return;
    m_winPanelOpened = true;
    playEffById("1004");
    const auto size = platform::Director::getInstance().getVisibleSize();
    auto mask = addMask(*this, "winNode_mask", 99);
    auto panel = platform::ui::loadLayout(kWinLayout);
    if (panel) {
        panel->setName("winNode");
        panel->setPosition(size.width / 2, size.height / 2);
        addChild(panel, 100);
    } else {
        Log::e("battle: %s did not load", kWinLayout);
    }

    const bool worldBoss = subType && *subType == board::levelType::worldBoss;
    auto stage = game::stageData::getInstance();
    auto bag = game::knapsackData::getInstance();
    const std::map<int, int> award = _eliminateData ? _eliminateData->getAwardInfo() : std::map<int, int>{};
    const long long wonStage = stage->getCurStage();
    const bool hasGift = stage->isExcessAward();
    std::string shown;
    if (worldBoss) {
        for (const auto& [id, n] : award)
            bag->setItemNumById(game::Value(id), game::Value(n));
    } else {
        // The hero card's end bonus comes with the hero skills; no card counts until then.
        const WinReward r = winReward(award, _endScore.value_or(0), stage->judgeIsDoubleCoin(), std::nullopt);
        bag->setItemNumById(game::Value(kCoinItem), game::Value(r.coins + r.coinBonus));
        shown = "coins " + std::to_string(r.coins);
        for (const auto& [id, n] : award) {
            if (id == kCoinItem)
                continue;
            const long long bonus = id == kDiamondItem ? r.diamondBonus : id == kJigItem ? r.jigBonus : 0;
            bag->setItemNumById(game::Value(id), game::Value(n + bonus));
            shown += ", " + std::to_string(id) + " x" + std::to_string(n + bonus);
        }
        stage->gotoNextStage(game::Value(_endScore.value_or(0)), game::Value(_eliminateData ? game::Value(
            _eliminateData->collectElemList) : game::Value::object()), r.cardCounted);
        Log::i("battle: reward of stage %d: %s", static_cast<int>(wonStage), shown);
    }
    if (panel) {
        if (auto* award_node = panel->findByName("award_node")) {
            float x = -50.0f * (static_cast<float>(award.size()) - 1) / 2;
            for (const auto& [id, n] : award) {
                auto label = platform::ui::Text::create("x" + std::to_string(n), platform::ui::Text::kDefaultFont, 24);
                label->setPosition(x, -40);
                award_node->addChild(label);
                x += 50.0f;
            }
        }
        setText(panel.get(), "text", uiText("ret", "Back"));
    }

    std::weak_ptr<platform::Node> weak = shared_from_this();
    auto* exitBt = panel ? dynamic_cast<platform::ui::Widget*>(panel->findByName("exit_bt")) : nullptr;
    if (exitBt)
        game::buttonClick(exitBt, [weak, this](platform::ui::Widget&) {
            if (!weak.expired())
                exitGame();
        });
    if (leadsToNextStage(game::qz.isGuide, wonStage, hasGift, worldBoss) && exitBt) {
        exitBt->setVisible(false);
        if (auto* skip = getChildByName("clickSkipTx")) {
            skip->setVisible(true);
            if (auto* t = dynamic_cast<platform::ui::Text*>(skip))
                t->setString(uiText("ClickContinue", "Tap to continue"));
        }
        if (auto* m = maskPanel(mask.get()))
            game::buttonClick(m, [weak, this](platform::ui::Widget&) {
                if (weak.expired() || !getChildByName("winNode"))
                    return;
                for (const char* name : {"winNode", "winNode_mask"})
                    if (auto* n = getChildByName(name))
                        n->removeFromParent(true);
                Log::i("battle: the share offer comes later; the next stage's panel opens");
                auto next = std::dynamic_pointer_cast<stageView>(makeStageView("stage"));
                addChild(next, 103);
                next->show(game::Value());
                next->setAgainStage([this] { exitGame(); }, false);
            });
    }
}

// --- lose and retry ----------------------------------------------------------------------------

void eliminateGmaeScene::fristFail()
{
    if (m_driver)
        m_driver->_isOver = true;
    setState(gs::gameover);
    ++curResurrection;
    std::weak_ptr<platform::Node> weak = shared_from_this();
    const auto size = platform::Director::getInstance().getVisibleSize();
    if (curResurrection > 5) {
        Log::i("battle: no more continues in this battle");
        openRetryPanel();
        return;
    }
    playEffById("10032");
    if (_eliminateData) {
        game::stageData::getInstance()->passFail(game::Value(_eliminateData->collectElemList));
        _eliminateData->collectElemList.clear();
    }
    addMask(*this, "loseNode_mask", 99);
    auto panel = platform::ui::loadLayout(kLoseLayout);
    if (!panel) {
        Log::e("battle: %s did not load", kLoseLayout);
        openRetryPanel();
        return;
    }
    panel->setName("loseNode");
    panel->setPosition(size.width / 2, size.height / 2);
    addChild(panel, 100);
    setText(panel.get(), "title", uiText("stepNot", "Out of moves"));
    setText(panel.get(), "text_1", uiText("loseTips", "Continue and finish the stage?"));
    setText(panel.get(), "text1", uiText("on", "for"));
    setText(panel.get(), "text2", uiText("continueGame", "Continue"));
    if (auto* cont = panel->findByName("continue_bt"))
        cont->setVisible(false); // the continues come with their server answers
    if (auto* exit = dynamic_cast<platform::ui::Widget*>(panel->findByName("exit")))
        game::buttonClick(exit, [weak, this](platform::ui::Widget&) {
            if (!weak.expired())
                loseExit();
        });
}

void eliminateGmaeScene::loseExit()
{
    // One question, one retry panel: taps while 156 is awaited send nothing more.
    if (m_retryAsked)
        return;
    m_retryAsked = true;
    if (!game::qz.G_net) {
        openRetryPanel(); // offline: no count to ask for
        return;
    }
    std::weak_ptr<platform::Node> weak = shared_from_this();
    game::progression::sendRequest(game::Proto::adVideo::failFre, std::nullopt, [weak, this](const game::Value& r, const std::string&) {
        if (weak.expired() || m_left)
            return;
        if (game::progression::isSuccess(r))
            Log::i("battle: %s losses of this stage; the lost-stage gift comes later",
                r.contains("retResult") ? r["retResult"].value("times", game::Value(0)).dump() : std::string("0"));
        openRetryPanel();
    });
}

void eliminateGmaeScene::openRetryPanel()
{
    if (m_retryOpened || m_left)
        return;
    m_retryOpened = true;
    for (const char* name : {"loseNode", "loseNode_mask"})
        if (auto* n = getChildByName(name))
            n->removeFromParent(true);
    auto panel = std::dynamic_pointer_cast<stageView>(makeStageView("stage"));
    panel->setName("retryPanel");
    addChild(panel, 103);
    panel->show(game::Value());
    panel->setAgainStage([this] { exitGame(); }, true);
}

} // namespace battle
