/*
 * Shows the hero collection and handles levelling up and recruiting. The right side is rebuilt
 * from the hero record by updateRight, and a tap on a head there leads to updateLeft for an owned
 * card or openRecruit for a locked one. leftId is the state the left side works from: updateLeft
 * draws that card and the level-up button acts on it. Other code can ask for a redraw through two
 * events registered in build. The cards belong to heroData, so callbacks keep ids and look the
 * card up again when they run.
 */
#include "game/progression/views/heroView.h"

#include "game/progression/ProgressionHooks.h"
#include "game/progression/heroData.h"
#include "game/progression/knapsackData.h"
#include "game/progression/views/ViewKit.h"
#include "game/layers/layerSkip.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/ListSort.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/Schedule.h"
#include "game/shell/ui/ShaderUtl.h"
#include "game/shell/ui/UiKit.h"
#include "platform/armature/Armature.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
constexpr const char* kOwnedBg = "tex/common/card/card_head_bg_2.png";
constexpr const char* kLockedBg = "tex/common/card/card_head_bg_1.png";
// Marks the tip's delayed hide so that a later tap can find and cancel it.
constexpr int kTipTag = 0x6864;

heroData& heroes() { return *heroData::getInstance(); }

// The hook is optional, so it is tested before the call.
void guideClick()
{
    if (const auto& fn = progression::hubHooks().guideClick)
        fn();
}
} // namespace

void heroView::init_ctor() { isNeedAction = true; }

platform::Node* heroView::getButton(std::string_view name) const { return views::find(nodes, name); }

// Called by showEvent while there is no node. It does the work needed once: button bindings, fixed
// texts, the slot template and the event handlers.
void heroView::build()
{
    auto handler = std::dynamic_pointer_cast<ButtonEventHandler>(shared_from_this());
    if (!views::loadLayerLayout(*this, kLayout, nodes))
        return;
    views::bind(nodes, {"exit_bt", "up_lv_bt", "lv_img"}, handler, true);
    list = dynamic_cast<platform::ui::ScrollView*>(views::find(nodes, "ScrollView"));
    if (list)
        list->setScrollBarEnabled(false);
    views::setLabel(views::labelIn(views::find(nodes, "jz_bt"), "text"), views::tx("cardInfo"));
    views::setLabel(views::label(nodes, "title_1"), views::tx("cardOut"));
    views::setLabel(views::label(nodes, "title_2"), views::tx("cardIn"));
    // The template is taken before the first redraw puts a hero's head into the slot, so copies
    // start out empty.
    if (auto* slot = dynamic_cast<platform::ui::Widget*>(views::find(nodes, "cur_battle_bg")))
        m_slotTemplate = slot->clone();

    // The handlers hold the layer weakly, so being registered does not keep it alive, and an event
    // that arrives after its end does nothing.
    std::weak_ptr<heroView> weak = std::static_pointer_cast<heroView>(shared_from_this());
    G_event->add("updateHeroView_right", [weak](const EventArgs&) {
        if (auto layer = weak.lock())
            layer->updateRight();
    });
    G_event->add("updateHeroView_left", [weak](const EventArgs& args) {
        auto layer = weak.lock();
        if (!layer)
            return;
        // The id may arrive as a Value or as a plain number, and both forms are read. With no
        // argument it stays empty, and updateLeft redraws the card already shown.
        std::optional<long long> id;
        if (const Value* v = args.get<Value>(0))
            id = readInteger(*v);
        else if (args.has(0))
            id = args.num<long long>(0);
        layer->updateLeft(id);
    });
}

void heroView::showEvent(const Value&)
{
    if (!node)
        build();
    // Tested again because build can fail to load the layout.
    if (!node)
        return;
    updateRight();
    const HeroCard* battle = heroes().getBattleHero();
    // Each opening goes back to the battle hero, whatever card was shown before. With no battle
    // hero leftId becomes empty, and updateLeft then only hides the tip.
    leftId = battle ? std::optional<long long>(battle->id) : std::nullopt;
    updateLeft();
}

// Puts a card's head button and name line into a slot. An owned card shows its name and opens on
// the left when tapped; a locked one shows its unlock state in place of the name and opens the
// recruit panel.
void heroView::fillSlot(platform::Node& slot, const HeroCard& card, bool owned)
{
    auto* name = views::labelIn(&slot, "cur_battle_name");
    // The battle slot is refilled on every redraw, so the old head has to go before a new one is
    // added.
    slot.removeChildByName("head");
    auto head = ui::button(owned ? heroData::getCardHead(card.display) : heroData::getNotHeroHead(card.display));
    if (!head)
        return;
    head->setScale(0.9f);
    head->setPosition(slot.getContentSize().width / 2, slot.getContentSize().height / 2 + 10.0f);
    // Lets a drag that starts on a head still scroll the list.
    head->setSwallowTouches(false);
    // The id is captured by value, because the card reference points into heroData's lists and
    // they may have changed by the time of the tap.
    const long long id = card.id;
    std::weak_ptr<heroView> weak = std::static_pointer_cast<heroView>(shared_from_this());
    buttonClick(head.get(), [weak, id, owned](platform::ui::Widget&) {
        auto layer = weak.lock();
        if (!layer)
            return;
        if (owned)
            layer->updateLeft(id);
        else
            layer->openRecruit(id);
    });
    if (!owned) {
        // The same check decides the lock picture and the text, so the two always agree. It is
        // only a snapshot; the recruit button asks again when it is tapped.
        const bool payable = heroes().judgeIsUnlockById(id);
        if (auto lock = ui::sprite(payable ? "tex/common/card/lock_can.png" : "tex/common/card/lock_not.png")) {
            lock->setScale(0.6f);
            lock->setPosition(head->getContentSize().width - 20.0f, 24.0f);
            head->addChild(lock, 2.0f, "lock");
        }
        views::setLabel(name, views::tx(payable ? "canLock" : "unLock"));
    } else {
        views::setLabel(name, views::tx(card.name));
        ui::textScale(name, 40.0 * 3, true);
    }
    slot.addChild(head, 1.0f, "head");
}

// Clones the template, names the copy after the card's id and fills it. Returns null when the
// layout had no battle slot to copy, and updateRight then leaves the card out.
std::shared_ptr<platform::Node> heroView::makeSlot(const HeroCard& card, bool owned)
{
    auto copy = m_slotTemplate ? std::static_pointer_cast<platform::ui::Widget>(m_slotTemplate)->clone() : nullptr;
    if (!copy)
        return nullptr;
    copy->setName("card" + std::to_string(card.id));
    if (auto* bg = dynamic_cast<platform::ui::ImageView*>(copy.get()))
        bg->loadTexture(owned ? kOwnedBg : kLockedBg);
    copy->setVisible(true);
    fillSlot(*copy, card, owned);
    return copy;
}

void heroView::updateRight()
{
    auto* battleSlot = views::find(nodes, "cur_battle_bg");
    if (battleSlot) {
        // Cleared first, so the slot stays empty when there is no battle hero.
        battleSlot->removeChildByName("head");
        views::setLabel(views::labelIn(battleSlot, "cur_battle_name"), "");
        if (const HeroCard* battle = heroes().getBattleHero())
            fillSlot(*battleSlot, *battle, true);
    }
    if (!list)
        return;
    // The grid is rebuilt from nothing on each call, so no slot can show an outdated state. The
    // order of adding is the order in the grid: owned cards first, then locked ones.
    list->removeAllChildren();
    DoubleSortArgs grid;
    grid.scrov = list;
    grid.widthNum = 3;
    grid.interval_x = -5.0f;
    grid.interval_y = 5.0f;
    grid.startIn_x = 0.0f;
    grid.startIn_y = 9.0f;
    for (const auto& [id, card] : heroes().getHaveHeroList()) {
        // The battle hero already has the slot of its own.
        if (card.isUp)
            continue;
        if (auto slot = makeSlot(card, true)) {
            list->addChild(slot);
            grid.nodeList.push_back(slot);
        }
    }
    for (const auto& [id, card] : heroes().getNotHeroList()) {
        if (auto slot = makeSlot(card, false)) {
            list->addChild(slot);
            grid.nodeList.push_back(slot);
        }
    }
    scro_double_sort(grid);
}

void heroView::updateLeft(std::optional<long long> cardId)
{
    // The new id is stored before the card is looked up, so later calls without an argument stay
    // with it.
    if (cardId)
        leftId = cardId;
    // A tip still showing from the previous card is hidden on every redraw.
    views::show(views::find(nodes, "hdg"), false);
    const auto& owned = heroes().getHaveHeroList();
    auto it = leftId ? owned.find(*leftId) : owned.end();
    // With no id, or an id that is not owned, the rest of the panel keeps what it showed before.
    if (it == owned.end())
        return;
    const HeroCard& card = it->second;
    if (textCfg.isEn())
        if (auto* state = dynamic_cast<platform::ui::ImageView*>(views::find(nodes, "state_bg")))
            state->loadTexture("tex/common/card/wcen.png");
    if (auto* left = views::find(nodes, "left_bg")) {
        // The picture is replaced under a fixed name, so pictures do not pile up as cards are
        // switched.
        left->removeChildByName("bigImg");
        if (auto picture = ui::sprite(heroData::getCardImg(card.display))) {
            picture->setPosition(left->getContentSize().width / 2, left->getContentSize().height / 2);
            left->addChild(picture, -1.0f, "bigImg");
        }
        // The label is made on the first draw and kept; later draws only change its text. The same
        // goes for m_skill below.
        if (!m_desc) {
            m_desc = ui::ttfLabel(16, std::nullopt, platform::Vec2{0.5f, 1.0f});
            m_desc->setWrapWidth(341.0f);
            m_desc->setPosition(left->getContentSize().width / 2, 70.0f);
            left->addChild(m_desc, 3.0f, "descLabel");
        }
        m_desc->setString(views::tx(card.desc));
    }
    views::setLabel(views::label(nodes, "left_name"), views::tx(card.name));
    views::setLabel(views::label(nodes, "state_tx"), views::tx(card.isUp ? "outing" : "ining"));
    if (auto* lv = dynamic_cast<platform::ui::Button*>(views::find(nodes, "lv_img")))
        lv->loadTextureNormal("tex/common/card/lv" + std::to_string(card.lv) + ".png");
    if (auto* skillBg = views::find(nodes, "skill_desc_bg")) {
        // The layout's own text is hidden because the wrapped label stands in its place.
        views::show(skillBg->getChildByName("text"), false);
        if (!m_skill) {
            m_skill = ui::ttfLabel(16, std::nullopt, std::nullopt, platform::Color3B{90, 58, 30});
            m_skill->setWrapWidth(300.0f);
            m_skill->setPosition(skillBg->getContentSize().width / 2, skillBg->getContentSize().height / 2);
            skillBg->addChild(m_skill, 1.0f, "skillLabel");
        }
        m_skill->setString(views::tx(card.skillDesc));
    }
    auto* up = dynamic_cast<platform::ui::Widget*>(views::find(nodes, "up_lv_bt"));
    if (up) {
        // A limit of 0 hides the button; a limit of 5 shows it with "X5".
        up->setVisible(card.limit > 0);
        views::setLabel(views::labelIn(up, "text_sl"), "X" + std::to_string(card.limit));
        if (textCfg.isEn())
            views::setLabel(views::labelIn(up, "text_py"), views::tx("train"));
        // One button serves every card, so the normal look has to be restored as well as the grey
        // one set.
        if (card.nextId == -1)
            shaderMgr().setGray(*up);
        else
            shaderMgr().setOriginal(*up);
    }
    // Shows how many the bag holds of the item named by limitType, as ":12" for twelve.
    views::setLabel(views::labelIn(views::find(nodes, "Image_1"), "Text_1"),
                    ":" + std::to_string(knapsackData::getInstance()->getItemNumById(Value(card.limitType))));
}

// Raises the card's level if the hero record allows it and plays a short effect over the level
// picture. The panel's texts are not touched here; updateLeft redraws them.
void heroView::upLevel(long long cardId)
{
    // A refusal ends here with a message, before the record is changed.
    if (!heroes().judgeIsCanUpLv(cardId)) {
        ui::tipsBan(views::tx("notJigs"));
        return;
    }
    heroes().upLvById(cardId);
    auto* lv = views::find(nodes, "lv_img");
    if (!lv)
        return;
    auto effect = ui::loadDB("add_step", "jiabushu");
    effect->setScale(0.8f);
    effect->setPosition(lv->getContentSize().width / 2, lv->getContentSize().height / 2);
    // The effect takes itself off the level picture when its movement ends; otherwise one more
    // would stay there after each level-up.
    effect->setMovementEventCallback([](platform::Armature& armature, platform::ArmatureMovementEvent event, const std::string&) {
        if (event == platform::ArmatureMovementEvent::End)
            armature.removeFromParent();
    });
    lv->addChild(effect, 5.0f, "jiabushu");
    effect->play("start", false);
}

// Builds the recruit panel for a locked card, with a mask beneath it. An id that is not in the
// locked list is ignored, so a late tap on a card that has since been unlocked opens nothing.
void heroView::openRecruit(long long cardId)
{
    const auto& locked = heroes().getNotHeroList();
    auto it = locked.find(cardId);
    if (it == locked.end())
        return;
    const HeroCard card = it->second;
    // Removes a panel that may still be open, so there is never more than one.
    closeRecruit();
    auto handler = std::dynamic_pointer_cast<ButtonEventHandler>(shared_from_this());
    m_recruitNodes.clear();
    recruitMask = views::addMask(*this, 10.0f, nullptr);
    recruitPanel = views::loadFitted(kRecruitLayout, m_recruitNodes);
    if (!recruitPanel)
        return;
    // One above the mask's z of 10, so the panel is drawn over it.
    addChild(recruitPanel, 11.0f);
    views::setLabel(views::label(m_recruitNodes, "title"), views::tx("recruit"));
    views::setLabel(views::label(m_recruitNodes, "name_1"), views::tx("name"));
    views::setLabel(views::label(m_recruitNodes, "name_2"), views::tx(card.name));
    if (auto* desc = views::label(m_recruitNodes, "desc_1")) {
        desc->setString(views::tx("resumeInfo"));
        // Placed relative to the heading: anchored at its top centre, 24 points lower, so longer
        // texts grow downwards.
        auto body = ui::ttfLabel(20, views::tx(card.desc), platform::Vec2{0.5f, 1.0f}, std::nullopt);
        body->setWrapWidth(340.0f);
        body->setPosition(desc->getPositionX(), desc->getPositionY() - 24.0f);
        desc->getParent()->addChild(body, 1.0f, "descBody");
    }
    auto* recruit = views::widget(m_recruitNodes, "recruit_bt");
    views::setLabel(views::labelIn(recruit, "text"), views::tx("hire"));
    views::setLabel(views::labelIn(recruit, "num"), std::to_string(card.unlockNum));
    if (auto* picture = dynamic_cast<platform::ui::ImageView*>(views::find(m_recruitNodes, "card_bg")))
        picture->loadTexture(heroData::getNotHeroHead(card.display));
    std::weak_ptr<heroView> weak = std::static_pointer_cast<heroView>(shared_from_this());
    buttonClick(views::widget(m_recruitNodes, "exit_bt"), [weak](platform::ui::Widget&) {
        if (auto layer = weak.lock())
            layer->closeRecruit();
    }, true);
    buttonClick(recruit, [weak, cardId](platform::ui::Widget&) {
        auto layer = weak.lock();
        if (!layer)
            return;
        // Asked again at the tap, since the answer may have changed while the panel was open. On
        // refusal the panel stays open.
        if (!heroes().judgeIsUnlockById(cardId)) {
            ui::tipsBan(views::tx("notJigs"));
            return;
        }
        // Looked up again by id, because the card may have left the locked list in the meantime.
        const auto found = heroes().getNotHeroList().find(cardId);
        if (found == heroes().getNotHeroList().end())
            return;
        // Copied so that the call below does not depend on an entry of a list that recruiting may
        // change.
        const HeroCard chosen = found->second;
        layer->closeRecruit();
        heroes().getNewCard(chosen, false);
    }, true);
}

// Takes the panel and its mask off the layer. Each is tested on its own, so calling this with
// nothing open does nothing.
void heroView::closeRecruit()
{
    if (recruitPanel)
        recruitPanel->removeFromParent();
    if (recruitMask)
        recruitMask->removeFromParent();
    recruitPanel.reset();
    recruitMask.reset();
}

void heroView::buttonClickEvent(platform::ui::Widget& button)
{
    const std::string name = button.getName();
    if (name == "mask" || name == "exit_bt") {
        layerSkip(C_::layerName::card, false);
    } else if (name == "up_lv_bt") {
        if (leftId)
            upLevel(*leftId);
        // Runs after every tap on the button, even when the level-up was refused.
        guideClick();
    } else if (name == "lv_img") {
        auto* tip = views::find(nodes, "hdg");
        if (!tip)
            return;
        // The tip label is created on the first tap and reused after that.
        if (!m_tip) {
            views::show(tip->getChildByName("Text_2"), false);
            m_tip = ui::ttfLabel(16, std::nullopt, std::nullopt, platform::Color3B{90, 58, 30});
            m_tip->setWrapWidth(236.0f);
            m_tip->setPosition(tip->getContentSize().width / 2, tip->getContentSize().height / 2);
            tip->addChild(m_tip, 1.0f, "tipLabel");
        }
        m_tip->setString(views::tx("cardTips1"));
        tip->setVisible(true);
        // Cancels the hide left from an earlier tap. With taps at 0 and 1.5 seconds, the tip would
        // otherwise vanish at 2.0; this way it stays until 3.5.
        platform::Director::getInstance().getActionManager().removeActionByTag(*tip, kTipTag);
        auto hide = platform::Sequence::create({platform::DelayTime::create(2.0f), platform::Hide::create()});
        hide->setTag(kTipTag);
        platform::runAction(*tip, hide);
    }
}

void heroView::cancelEvent(const std::string& name)
{
    // Only the level-up button reports a cancelled press to the guide hook.
    if (name == "up_lv_bt")
        if (const auto& fn = progression::hubHooks().guideClickFail)
            fn();
}

} // namespace game
