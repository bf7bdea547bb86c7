#include "game/battle/stageView.h"

#include "game/battle/battleMgr.h"
#include "game/battle/eliminateGmaeScene.h"
#include "game/progression/ProgressionHooks.h"
#include "game/progression/heroData.h"
#include "game/progression/stageData.h"
#include "game/progression/views/heroChangeDialog.h"
#include "game/shell/Constants.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/UiKit.h"
#include "game/shell/EventMgr.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

namespace battle {

namespace {

void setText(platform::Node* node, const std::string& text)
{
    if (auto* t = dynamic_cast<platform::ui::Text*>(node))
        t->setString(text);
}

} // namespace

std::shared_ptr<game::base_layer> makeStageView(const std::string& id)
{
    return game::base_layer::create<stageView>(id);
}

void stageView::init_ctor()
{
    isNeedAction = false;
    openEff_ = "1006";
}

void stageView::initRes()
{
    if (node)
        return;
    const auto visible = platform::Director::getInstance().getVisibleSize();
    createMask();
    node = platform::ui::loadLayout(kLayout);
    if (!node) {
        game::Log::e("stage panel: %s did not load", kLayout);
        return;
    }
    node->setPosition(visible.width / 2, visible.height / 2);
    addChild(node, 2.0f);
    game::getAllChild(node.get(), &nodeAr_);
    if (mask)
        game::getAllChild(mask.get(), &nodeAr_);
    auto self = std::dynamic_pointer_cast<stageView>(shared_from_this());
    for (const char* name : {"start_bt", "exit_bt", "mask", "card_change_bt"})
        if (auto* w = dynamic_cast<platform::ui::Widget*>(getButton(name)))
            game::clickEvent(w, self, std::string(name) == "start_bt");
    setText(getButton("start_tx"), game::getUITx("start").value_or("Start"));
    if (auto* change = getButton("card_change_bt"))
        setText(change->getChildByName("text"), game::getUITx("change").value_or("Change"));
}

platform::Node* stageView::getButton(const std::string& name) const
{
    const auto it = nodeAr_.find(name);
    return it == nodeAr_.end() ? nullptr : it->second;
}

void stageView::showEvent(const game::Value&)
{
    initRes();
    _curPackOnItem.clear();
    m_started = false;
    cardUpNode();
    updateView();
    startFeatureGuides();
    openingAction();
}

void stageView::openingAction()
{
    if (!node)
        return;
    // The panel settles from 1.2; then the tutorial may look for its controls.
    node->setScale(1.2f);
    std::weak_ptr<stageView> weak = std::dynamic_pointer_cast<stageView>(shared_from_this());
    platform::runAction(*node, platform::Sequence::create({
        platform::ScaleTo::create(0.1f, 1.0f),
        platform::CallFunc::create([weak] {
            if (auto self = weak.lock())
                if (game::G_event)
                    game::G_event->send("openViewEnd" + self->ID_);
        }),
    }));
}

void stageView::startFeatureGuides()
{
    auto& newcomer = eliminateGmaeScene::newcomer();
    auto& feature = eliminateGmaeScene::tutorial();
    const long long heroes = game::qz.G_hero ? static_cast<long long>(game::qz.G_hero->getHaveHeroNum()) : 0;
    if (newcomer.judgeIsCanFuncGuide(std::string(C_::funcGuideType::change_card))
        && feature.judgeTrigger(heroes, "partner_num"))
        feature.startGide();
    if (newcomer.judgeIsCanFuncGuide(std::string(C_::funcGuideType::stage_use_item))
        && feature.judgeTrigger(game::stageData::getInstance()->getCurStage(), "stage_use_item"))
        feature.startGide();
}

void stageView::cancelEvent(const std::string& buttonName)
{
    if (buttonName == "start_bt")
        eliminateGmaeScene::newcomer().click_fail_button();
}

void stageView::changeCard()
{
    if (!m_heroChange) {
        std::weak_ptr<stageView> weak = std::dynamic_pointer_cast<stageView>(shared_from_this());
        m_heroChange = std::make_shared<game::heroChangeDialog>([weak] {
            if (auto self = weak.lock())
                self->cardUpNode();
        });
    }
    if (!m_heroChange->isOpen())
        m_heroChange->open(*this);
}

platform::Node* stageView::getChangCardNode() const
{
    return m_heroChange ? m_heroChange->getChangCardNode() : nullptr;
}

void stageView::cardUpNode()
{
    auto* slot = getButton("card_up_img");
    if (!slot)
        return;
    slot->removeAllChildren();
    const game::HeroCard* hero = game::heroData::getInstance()->getBattleHero();
    if (!hero)
        return;
    if (auto head = game::ui::sprite(game::heroData::getCardHead_stage(hero->display)))
        slot->addChild(head);
}

void stageView::updateView()
{
    auto data = game::stageData::getInstance();
    const long long stage = data->getCurStage();
    setText(getButton("title"), (game::getUITx("stage").value_or("Stage")) + " " + std::to_string(stage));
    setText(getButton("power_tx"), "-" + std::to_string(data->_onStagePower));
    const bool playable = data->getCurCfgInfo() != nullptr;
    if (auto* start = getButton("start_bt"))
        start->setVisible(playable);
}

void stageView::setAgainStage(std::function<void()> leave, bool retry)
{
    initRes();
    m_leave = std::move(leave);
    game::Log::i("stage panel: %s of stage %d", retry ? "retry" : "next stage",
        static_cast<int>(game::stageData::getInstance()->getCurStage()));
    updateView();
}

void stageView::buttonClickEvent(platform::ui::Widget& button)
{
    const std::string name = button.getName();
    if (name == "start_bt") {
        eliminateGmaeScene::newcomer().click_button();
        stageBattle();
    } else if (name == "card_change_bt") {
        changeCard();
        if (const auto& tell = game::progression::hubHooks().guideFunClick)
            tell();
    } else if (name == "exit_bt" || name == "mask") {
        if (m_leave) {
            if (name == "exit_bt") {
                auto leave = std::move(m_leave);
                m_leave = nullptr;
                leave();
            }
        } else {
            toClose();
        }
    }
}

bool stageView::stageBattle()
{
    // One battle per show: a second tap while the first is being pushed does nothing.
    if (m_started)
        return false;
    auto data = game::stageData::getInstance();
    const game::Value id = data->getCfgStageId();
    if (!id.is_number_integer()) {
        game::Log::e("stage panel: stage %d has no row to play", static_cast<int>(data->getCurStage()));
        return false;
    }
    m_started = true;
    // Leaving the ended battle comes first: its pop is queued before the new battle's push.
    if (m_leave) {
        auto leave = std::move(m_leave);
        m_leave = nullptr;
        leave();
    } else {
        toClose();
    }
    if (!battleMgr::getInstance()->startBattle(id.get<int>(), _curPackOnItem, data->isFirstIn))
        return false;
    data->inStage();
    return true;
}

} // namespace battle
