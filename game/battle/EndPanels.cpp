// The end of a stage: the victory banner, the reward panel and its grants, the lose panel and
// the retry panel. Each panel opens at most once per battle, whichever way asks first.
#include <algorithm>
#include <functional>
#include <string>

#include "game/battle/Continues.h"
#include "game/battle/GoalPlate.h"
#include "game/battle/WinRewards.h"
#include "game/battle/ScreenMask.h"
#include "game/battle/eliminateGmaeScene.h"
#include "game/battle/eliminateView.h"
#include "game/battle/stageView.h"
#include "game/board/eliminateLogic.h"
#include "game/link/Proto.h"
#include "game/link/adView.h"
#include "game/progression/ProgressionHooks.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/progression/stageData.h"
#include "game/shell/Log.h"
#include "game/shell/Constants.h"
#include "game/shell/DesignTables.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/WireNumber.h"
#include "game/shell/ui/ButtonBinding.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/UiKit.h"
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

constexpr const char* kWinLayout = "lyt/battle/win_node.lyt";
constexpr const char* kLoseLayout = "lyt/battle/load_node_new.lyt";

std::string uiText(const char* key, const char* fallback) { return game::getUITx(key).value_or(fallback); }

// Null both when the mask itself is null and when it has no such panel, so callers test the result
// before binding a tap.
platform::ui::Widget* maskPanel(platform::Node* mask)
{
    return mask ? mask->findByName<platform::ui::Panel>("mask") : nullptr;
}

// A missing root, a missing node or a node that is not a Text is passed over silently, so a layout
// may lack a label without stopping the panel from opening.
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
    // An unset subType counts as an ordinary stage.
    const bool worldBoss = subType && *subType == board::levelType::worldBoss;
    // The win is stored before any request of it goes out, so a lost reply is replayed later.
    if (!worldBoss)
        game::stageData::storeWin(game::stageData::getInstance()->getCurStage(), game::Value(_endScore.value_or(0)));
    else
        sendBossDamage();
    // The tap handler uses the scene through a plain pointer, so it first asks this weak one
    // whether the scene still exists. A shared pointer would let a handler held by the scene's own
    // child keep the scene alive.
    std::weak_ptr<platform::Node> weak = shared_from_this();
    const auto size = platform::Director::getInstance().getVisibleSize();

    auto mask = addScreenMask(*this, "winPanel_one_mask", 99);
    auto group = std::make_shared<platform::Node>();
    group->setName("winPanel_one");
    group->setPosition(size.width / 2, size.height / 2);
    addChild(group, 100);
    auto ribbon = platform::ui::ImageView::create("tex/common/battle/end_bg_1.png");
    // Stretches the ribbon to the full visible width: a 480 wide image on a 960 wide view is
    // scaled by 2. The lower bound of 1 avoids dividing by zero when the image has no width.
    ribbon->setScaleX(size.width / std::max(1.0f, ribbon->getContentSize().width));
    group->addChild(ribbon, 1);
    auto rays = platform::ui::ImageView::create("tex/common/battle/end_bg_2.png");
    platform::runAction(*rays, platform::RepeatForever::create(platform::RotateBy::create(10.0f, 360.0f)));
    group->addChild(rays, 0);
    const int moves = _eliminateData ? _eliminateData->getStep() : 0;
    auto title = platform::ui::ImageView::create(winTitle(moves, game::textCfg.isEn(), worldBoss));
    title->setName("title");
    title->setPosition(0, 365);
    // The title drops from y 365 to 35 in 0.3 seconds and then bobs by 15. The endless bobbing is
    // started by a callback at the end of the drop, since both actions move the same node and must
    // not overlap.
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
    // A tap and two timers can each end the banner. None of them is cancelled when another comes
    // first; leaveWinBanner turns the later calls into no-ops.
    delay(kEndAutoSeconds, [this] { leaveWinBanner(); });
}

// Ends the banner for whichever caller comes first, stops the board and moves on to either the
// card choice or the reward panel. The flag is set before any other work, so a second call cannot
// open the next panel again.
void eliminateGmaeScene::leaveWinBanner()
{
    if (m_bannerLeft)
        return;
    m_bannerLeft = true;
    for (const char* name : {"winPanel_one", "winPanel_one_mask"})
        if (auto* n = getChildByName(name))
            n->removeFromParent(true);
    // The label is hidden rather than removed because createWinPanel may show it again with the
    // text for continuing.
    if (auto* skip = getChildByName("clickSkipTx"))
        skip->setVisible(false);
    gameStop();
    setState(gs::stop);
    _isSkipEnd = true;
    if (_eliminateView)
        _eliminateView->setVisible(false);
    const bool worldBoss = subType && *subType == board::levelType::worldBoss;
    // Returning here keeps the reward panel from opening together with the card choice.
    if (leadsToCardChoice(game::stageData::getInstance()->getCurStage(), worldBoss)) {
        chooseAwardPanel_win();
        return;
    }
    createWinPanel();
}

// --- reward panel ------------------------------------------------------------------------------

void eliminateGmaeScene::createWinPanel(std::vector<std::pair<int, long long>> extras)
{
    // This method pays the rewards as well as showing them, so the flag guards the bag too:
    // without it a second call would grant everything twice and advance the stage again.
    if (m_winPanelOpened)
        return;
    m_winPanelOpened = true;
    playEffById("1004");
    const auto size = platform::Director::getInstance().getVisibleSize();
    auto mask = addScreenMask(*this, "winNode_mask", 99);
    auto panel = platform::ui::loadLayout(kWinLayout);
    // A layout that fails to load costs only the display. The code goes on, because the grants and
    // the step to the next stage below must happen with or without a panel.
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
    // The stage number and the gift flag are read before gotoNextStage runs. The tutorial test and
    // leadsToNextStage further down need the values of the stage just won, not those of the one
    // that follows.
    const long long wonStage = stage->getCurStage();
    const bool hasGift = stage->isExcessAward();
    std::string shown;
    if (worldBoss) {
        for (const auto& [id, n] : award)
            bag->setItemNumById(game::Value(id), game::Value(n));
    } else {
        const WinReward r = winReward(award, _endScore.value_or(0), stage->judgeIsDoubleCoin(), heroEndSkill());
        // setItemNumById takes a change, not a new total: loseContinue passes a negative price to
        // the same call. Coins and their bonus are paid here in one sum, which is why the loop
        // below skips the coin item.
        bag->setItemNumById(game::Value(kCoinItem), game::Value(r.coins + r.coinBonus));
        shown = "coins " + std::to_string(r.coins);
        for (const auto& [id, n] : award) {
            if (id == kCoinItem)
                continue;
            // Only diamonds and jig items carry a bonus in this loop. Two diamonds with a
            // diamondBonus of 1 are granted as 3; an item of another kind is granted at its plain
            // count.
            const long long bonus = id == kDiamondItem ? r.diamondBonus : id == kJigItem ? r.jigBonus : 0;
            bag->setItemNumById(game::Value(id), game::Value(n + bonus));
            shown += ", " + std::to_string(id) + " x" + std::to_string(n + bonus);
        }
        // Without board data an empty object stands in for the collected elements, so the stage
        // still advances.
        stage->gotoNextStage(game::Value(_endScore.value_or(0)), game::Value(_eliminateData ? game::Value(
            _eliminateData->collectElemList) : game::Value::object()), r.cardCounted);
        // The first stage won during the tutorial moves it past the battle, kept on the server.
        if (wonStage == 1)
            newcomer().disRecord(104);
        Log::i("battle: reward of stage %d: %s", static_cast<int>(wonStage), shown);
    }
    if (panel) {
        if (auto* award_node = panel->findByName("award_node")) {
            // The extras are added to the displayed list only. This method does not put them in
            // the bag, so a caller passing them must not count on a grant from here.
            std::vector<std::pair<int, long long>> shownItems(award.begin(), award.end());
            shownItems.insert(shownItems.end(), extras.begin(), extras.end());
            // Centres the labels around 0 at steps of 50: three items start at -50 and end at 50,
            // and a single item sits at 0. The size is made a float before the subtraction, so an
            // empty list cannot wrap around as an unsigned number would.
            float x = -50.0f * (static_cast<float>(shownItems.size()) - 1) / 2;
            for (const auto& [id, n] : shownItems) {
                auto label = platform::ui::Text::create("x" + std::to_string(n), platform::ui::Text::kDefaultFont, 24);
                label->setPosition(x, -40);
                award_node->addChild(label);
                x += 50.0f;
            }
        }
        if (!extras.empty())
            Log::i("battle: the reward panel lists %d bought cards", static_cast<int>(extras.size()));
        setText(panel.get(), "text", uiText("ret", "Back"));
    }

    std::weak_ptr<platform::Node> weak = shared_from_this();
    auto* exitBt = panel ? dynamic_cast<platform::ui::Widget*>(panel->findByName("exit_bt")) : nullptr;
    if (exitBt)
        game::buttonClick(exitBt, [weak, this](platform::ui::Widget&) {
            if (!weak.expired())
                exitGame();
        });
    // When the game leads straight on to the next stage, the exit button gives way to a tap
    // anywhere on the mask, and the skip label left hidden by leaveWinBanner is reused as the
    // hint.
    if (leadsToNextStage(game::qz.isGuide, wonStage, hasGift, worldBoss) && exitBt) {
        exitBt->setVisible(false);
        if (auto* skip = getChildByName("clickSkipTx")) {
            skip->setVisible(true);
            if (auto* t = dynamic_cast<platform::ui::Text*>(skip))
                t->setString(uiText("ClickContinue", "Tap to continue"));
        }
        if (auto* m = maskPanel(mask.get()))
            game::buttonClick(m, [weak, this](platform::ui::Widget&) {
                // The handler removes winNode itself, so this test also stops a repeated tap from
                // starting the share and the stage panel a second time.
                if (weak.expired() || !getChildByName("winNode"))
                    return;
                for (const char* name : {"winNode", "winNode_mask"})
                    if (auto* n = getChildByName(name))
                        n->removeFromParent(true);
                // The next stage's panel is created in the callback, so it appears when
                // game_end_share calls back and not together with it.
                game_end_share(_eliminateData ? _eliminateData->getStep() : 0, [this] {
                    auto next = std::dynamic_pointer_cast<stageView>(makeStageView("stage"));
                    addChild(next, 103);
                    next->show(game::Value());
                    next->setAgainStage([this] { exitGame(); }, false);
                });
            });
    }
}

// --- lose, continues and retry ------------------------------------------------------------------

namespace {
// One opener shared by all battle scenes, empty until setLostGift fills it. As a static inside the
// function it is built on first use, so it may be set before any scene exists. loseExit checks
// that it is filled before openLostGift calls it.
std::function<void(platform::Node&)>& lostGift()
{
    static std::function<void(platform::Node&)> open;
    return open;
}

// A null node or one that is not an image is ignored, so callers can pass the result of a lookup
// directly.
void showIcon(platform::Node* node, int itemId)
{
    if (auto* image = dynamic_cast<platform::ui::ImageView*>(node)) {
        const auto icon = game::ui::getIconFilePath(game::Value(itemId));
        image->loadTexture(icon.path, icon.fromSheet);
    }
}
} // namespace

// Replaces the earlier opener. Passing an empty function turns the gift off, because loseExit then
// goes to the retry panel.
void eliminateGmaeScene::setLostGift(std::function<void(platform::Node&)> open) { lostGift() = std::move(open); }

// Handles each failure of a battle. curResurrection is raised first and has three uses: it limits
// the continues, picks the offer's row and marks the round for late video rewards. With
// kMaxContinues at 5, failures 1 to 5 show the lose panel and the sixth shows the no-more panel.
void eliminateGmaeScene::fristFail()
{
    // continueGame takes back both this flag and the state below when play resumes, so a change to
    // one of the two places needs the same change in the other.
    if (m_driver)
        m_driver->_isOver = true;
    setState(gs::gameover);
    ++curResurrection;
    if (curResurrection > kMaxContinues) {
        onNotRecPanel();
        return;
    }
    playEffById("10032");
    // The collected elements are reported and then cleared. Otherwise the next failure, or the win
    // that also reports this list, would count the same elements again.
    if (_eliminateData) {
        game::stageData::getInstance()->passFail(game::Value(_eliminateData->collectElemList));
        _eliminateData->collectElemList.clear();
    }
    std::weak_ptr<platform::Node> weak = shared_from_this();
    const auto size = platform::Director::getInstance().getVisibleSize();
    addScreenMask(*this, "loseNode_mask", 99);
    auto panel = platform::ui::loadLayout(kLoseLayout);
    // The mask is already on the scene at this point; openRetryPanel removes it by name along with
    // the panel that did not load.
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

    // The offer is kept in a member because loseContinue reads it when the button is tapped, and
    // continueGame clears it once it has been used.
    m_offer = continueOffer(game::cfg.getInfoById(game::cfg.fileName.resurrection, game::Value(curResurrection)));
    auto* cont = dynamic_cast<platform::ui::Widget*>(panel->findByName("continue_bt"));
    if (!m_offer) {
        Log::e("battle: no continue row %d; only the exit is offered", curResurrection);
        if (cont)
            cont->setVisible(false);
    } else if (cont) {
        setText(cont, "item_num", std::to_string(m_offer->price));
        auto* icon = cont->findByName("icon");
        // A video offer has no price to show, so the words and the number set just above are
        // hidden and the icon is exchanged.
        if (m_offer->type == 2) {
            for (const char* name : {"text1", "item_num"})
                if (auto* n = cont->findByName(name))
                    n->setVisible(false);
            if (auto* image = dynamic_cast<platform::ui::ImageView*>(icon))
                image->loadTexture("tex/common/battle/video_icon.png");
        } else if (icon) {
            icon->setScale(0.6f);
        }
        game::buttonClick(cont, [weak, this](platform::ui::Widget&) {
            if (!weak.expired())
                loseContinue();
        });
    }
    // The award icons: the first two, and the third in its own slot.
    const std::vector<int> awards = m_offer ? m_offer->awardIds : std::vector<int>{};
    // Node names count from 1 while the list counts from 0. With a single award icon_1 is shown,
    // and icon_2 and the third slot are hidden.
    for (std::size_t i = 0; i < 2; ++i)
        if (auto* icon = panel->findByName("icon_" + std::to_string(i + 1))) {
            icon->setVisible(i < awards.size());
            if (i < awards.size())
                showIcon(icon, awards[i]);
        }
    if (auto* slot = panel->findByName("item_bg_2")) {
        slot->setVisible(awards.size() >= 3);
        if (awards.size() >= 3)
            showIcon(slot->findByName("icon"), awards[2]);
    }
    // The targets still to collect, on plates in one centred row.
    if (auto* bg = panel->findByName("bg"); bg && _eliminateData) {
        std::vector<std::shared_ptr<platform::Node>> plates;
        // A target with nothing left to collect gets no plate, so the row can be empty; the width
        // sum below allows for that.
        for (const auto& [cfgId, entry] : _eliminateData->getTargetList_show()) {
            if (entry.num <= 0)
                continue;
            auto plate = goalPlate(cfgId, entry.num, _eliminateData.get(), *m_tables);
            bg->addChild(plate, 1);
            plates.push_back(plate);
        }
        const auto bs = bg->getContentSize();
        // Under the continue button, at the foot of the panel.
        constexpr float kPlateScale = 0.7f;
        // The row is measured first and then laid out from its left edge. Two plates 100 wide
        // scale to 70 each, 155 with the gap of 15; on a background 400 wide the row starts at
        // 122.5 and the plates are set at 157.5 and 242.5.
        float width = 0;
        for (const auto& p : plates)
            width += p->getContentSize().width * kPlateScale;
        width += 15.0f * (plates.empty() ? 0 : static_cast<float>(plates.size() - 1));
        float x = bs.width / 2 - width / 2;
        for (const auto& p : plates) {
            const float w = p->getContentSize().width * kPlateScale;
            p->setScale(kPlateScale);
            p->setPosition(x + w / 2, 45);
            x += w + 15.0f;
        }
    }
    if (auto* exit = dynamic_cast<platform::ui::Widget*>(panel->findByName("exit")))
        game::buttonClick(exit, [weak, this](platform::ui::Widget&) {
            if (!weak.expired())
                loseExit();
        });
}

void eliminateGmaeScene::loseContinue()
{
    // continueGame empties m_offer, so a second tap after a payment stops here and is not charged
    // again.
    if (!m_offer || !isOver() || m_left)
        return;
    auto bag = game::knapsackData::getInstance();
    if (m_offer->type == 1) {
        // The balance is checked before anything is taken. Holding exactly the price is enough and
        // leaves 0 coins.
        if (bag->getItemNumById(game::Value(kCoinItem)) < m_offer->price) {
            game::ui::tipsBan(game::getUITx("coinNot"));
            return;
        }
        bag->setItemNumById(game::Value(kCoinItem), game::Value(-m_offer->price));
        continueGame(false);
        return;
    }
    std::weak_ptr<platform::Node> weak = shared_from_this();
    // The round is captured by value when the video is requested. If the player continues with
    // coins and fails again, a new loseNode exists and the battle is over once more, so only the
    // changed round number shows that the late reward belongs to an earlier panel.
    const long long round = curResurrection;
    auto reward = [weak, this, round] {
        // A reward that arrives after the panel went (left, or paid another way) does nothing.
        if (weak.expired() || m_left || !isOver() || curResurrection != round || !getChildByName("loseNode"))
            return;
        continueGame(true);
    };
    const std::string id = game::qz.G_player ? game::toText(game::qz.G_player->getId()) : "";
    // With no ad object to play a video, the reward callback runs at once and the battle
    // continues.
    if (game::qz.G_ad)
        game::qz.G_ad->adPlay(std::string(C_::cpadidType::battle_first_fail), id, reward);
    else
        reward();
}

void eliminateGmaeScene::continueGame(bool byVideo)
{
    // The awards are copied out before the offer is cleared, since they are placed later, possibly
    // only after a reshuffle.
    const std::vector<int> awards = m_offer ? m_offer->awardIds : std::vector<int>{};
    m_offer.reset();
    // Play resumes without waiting for this reply, and a refusal is only logged. The request goes
    // out for coin and video continues alike; the watchVideoTask event below is sent for videos
    // only.
    game::progression::sendRequest(game::Proto::adVideo::watchVideo, game::Value{{"wvtype", 4}},
        [](const game::Value& r, const std::string&) {
            if (!game::progression::isSuccess(r))
                Log::i("battle: the server refused the continue: %s", r.value("retMsg", game::Value("")));
        });
    if (byVideo && game::G_event)
        game::G_event->send("watchVideoTask", 1);
    if (m_driver)
        m_driver->_isOver = false;
    _isWin.reset();
    setState(gs::nor);
    for (const char* name : {"loseNode", "loseNode_mask"})
        if (auto* n = getChildByName(name))
            n->removeFromParent(true);
    Log::i("battle: continue %d of stage %d%s", curResurrection, stageId, byVideo ? " after a video" : "");
    std::weak_ptr<platform::Node> weak = shared_from_this();
    auto place = [this, weak, awards] {
        if (weak.expired() || m_left)
            return;
        // The pick list is emptied first, so boosters picked earlier are not placed again with the
        // awards.
        _curPickOnList.clear();
        for (int id : awards)
            _curPickOnList[id] = true;
        onChangeELemOnItem();
    };
    // On a board with no move left, the placement is stored before continueGameEvent starts the
    // reshuffle, so it is already there when the new board is ready. On a playable board it runs
    // at once.
    if (_eliminateData && board::eliminateLogic::judgeIsDeathMap(_eliminateData->getElemList(), *_eliminateData)) {
        // The awards wait for the new board: placed on the old one they would be shuffled away.
        m_afterReshuffle = place;
        continueGameEvent();
        return;
    }
    place();
}

// Reshuffles only when the board has no move left. It repeats the caller's test, so calling it on
// a playable board or without board data changes nothing.
void eliminateGmaeScene::continueGameEvent()
{
    if (!_eliminateData || !board::eliminateLogic::judgeIsDeathMap(_eliminateData->getElemList(), *_eliminateData))
        return;
    Log::i("复活事件 死地图");
    updateAllMap(true);
}

// Shown in place of the lose panel once the continues are used up. The name lookup keeps it to one
// instance, and a tap on its mask leads to the retry panel.
void eliminateGmaeScene::onNotRecPanel()
{
    if (getChildByName("notRec"))
        return;
    Log::i("battle: no more continues in this battle");
    std::weak_ptr<platform::Node> weak = shared_from_this();
    auto mask = addScreenMask(*this, "notRec_mask", 99);
    const auto size = platform::Director::getInstance().getVisibleSize();
    auto group = platform::Node::create();
    group->setName("notRec");
    group->setPosition(size.width / 2, size.height / 2);
    addChild(group, 100);
    auto cat = game::ui::sprite("tex/common/battle/notrec_cat.png");
    // A fallback size keeps the layout usable without the cat image: the hint then sits at y -110
    // and the bubble is centred at (100, 100), the corner where the cat would end.
    platform::Size cs{200, 200};
    if (cat) {
        cat->setAnchorPoint({0.5f, 0.5f});
        cs = cat->getContentSize();
        group->addChild(cat, 0);
    }
    auto hint = game::ui::ttfLabel(20, uiText("ClickContinue", "Tap to continue"), platform::Vec2{0.5f, 1.0f});
    hint->setPosition(0, -cs.height / 2 - 10);
    group->addChild(hint, 1);
    if (auto bubble = game::ui::sprite("tex/common/battle/notrec_tips.png")) {
        bubble->setAnchorPoint({0.5f, 0.5f});
        const auto bs = bubble->getContentSize();
        bubble->setPosition(cs.width / 2, cs.height / 2);
        auto tip = game::ui::ttfLabel(16, uiText("notRecNum", "No continues left"), platform::Vec2{0.5f, 0.5f});
        tip->setPosition(bs.width / 2, bs.height / 2);
        const float w = tip->getContentSize().width;
        // Shrinks a long text to leave 10 units of the bubble's width free: 230 wide in a bubble
        // of 200 is scaled by 190/230, about 0.83. Shorter text keeps its size.
        if (w > bs.width - 10 && w > 0)
            tip->setScale((bs.width - 10) / w);
        bubble->addChild(tip, 1);
        group->addChild(bubble, 2);
    }
    if (auto* panel = maskPanel(mask.get()))
        game::buttonClick(panel, [weak, this](platform::ui::Widget&) {
            if (!weak.expired())
                openRetryPanel();
        });
}

// Leaves the lose panel by one of three ways: back to the hub in the tutorial's first stage,
// straight to the retry panel when offline, or through a question to the server whose answer
// decides between the gift and the retry panel.
void eliminateGmaeScene::loseExit()
{
    // One question, one retry panel: taps while 156 is awaited send nothing more.
    if (m_retryAsked)
        return;
    // The tutorial's first stage, lost: the tutorial resumes at its retry row once back on the hub.
    if (game::qz.isGuide && game::stageData::getInstance()->getCurStage() == 1) {
        m_retryAsked = true;
        newcomer().changeGuideId(24);
        exitGame();
        return;
    }
    m_retryAsked = true;
    if (!game::progression::canSend()) {
        openRetryPanel(); // offline: no count to ask for
        return;
    }
    std::weak_ptr<platform::Node> weak = shared_from_this();
    game::progression::sendRequest(game::Proto::adVideo::failFre, std::nullopt, [weak, this](const game::Value& r, const std::string&) {
        if (weak.expired() || m_left)
            return;
        // A refused or unreadable answer leaves the count at 0, which leads to the retry panel, so
        // the player is not stuck on the lose panel.
        long long times = 0;
        if (game::progression::isSuccess(r) && r.contains("retResult"))
            times = game::wire::field<long long>(r["retResult"], "times").value_or(0);
        times = std::clamp(times, 0LL, 5LL);
        // The opener is tested before the draw, because openLostGift calls it unconditionally. A
        // count of 3 gives a chance of 6, so by the rule of lostGiftChance a draw of 1 to 5 out of
        // 10 opens the gift.
        if (times > 1 && lostGift() && gailv(lostGiftChance(times))) {
            openLostGift();
            return;
        }
        openRetryPanel();
    });
}

// The lose panel is only hidden here; openRetryPanel removes it when the gift is done.
void eliminateGmaeScene::openLostGift()
{
    if (m_giftOpened)
        return;
    m_giftOpened = true;
    for (const char* name : {"loseNode", "loseNode_mask"})
        if (auto* n = getChildByName(name))
            n->setVisible(false);
    // The listener is added before the gift opens, so an event sent while it opens is not missed.
    // Should the event come more than once, m_retryOpened keeps the retry panel to one.
    m_listeners.push_back(game::eventMgr::getInstance()->add("videoWacth", [this](const game::EventArgs&) {
        if (!m_left)
            openRetryPanel();
    }));
    lostGift()(*this);
}

// The common end of the lost paths: the exit, the gift, the no-more panel and a lose layout that
// did not load. Since several of them can call it in one battle, the flag lets only the first
// through, and nothing opens once the scene has been left.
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
    // The flag is true here and false for the stage panel opened after a win; in both cases the
    // callback leaves the battle.
    panel->setAgainStage([this] { exitGame(); }, true);
}

// Adds a named mask centred on the visible area and returns it, or null when the layout does not
// load. The name matters: the panels remove their masks by looking it up. Callers pass 99 for z,
// just below their panels at 100.
std::shared_ptr<platform::Node> addScreenMask(platform::Node& parent, const char* name, float z, bool clear)
{
    auto mask = platform::ui::loadLayout("lyt/common/mask.lyt");
    if (!mask)
        return nullptr;
    const auto size = platform::Director::getInstance().getVisibleSize();
    mask->setName(name);
    mask->setPosition(size.width / 2, size.height / 2);
    // The panel takes the visible size whether or not it is clear; clear only makes its background
    // transparent.
    if (auto* panel = mask->findByName<platform::ui::Panel>("mask")) {
        panel->setContentSize(size);
        if (clear)
            panel->setBackGroundColorOpacity(0);
    }
    parent.addChild(mask, z);
    return mask;
}

} // namespace battle
