/*
 * Lets the player pick one owned hero from a scrolling grid and confirm it as the battle hero.
 * open clones a template card for each owned hero into heroNodeList; taps reach tapCard, which
 * moves the index _curPcikCard, and the confirm button acts on the card at that index. The list
 * and the index belong together, so both are reset whenever the dialog opens or closes. The object
 * must be owned by a shared_ptr, because open and the confirm step call shared_from_this.
 */
#include "game/progression/views/heroChangeDialog.h"

#include <algorithm>

#include "game/progression/ProgressionHooks.h"
#include "game/progression/heroData.h"
#include "game/progression/views/ViewKit.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/ListSort.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/UiKit.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
constexpr platform::Color3B kPickedName{240, 122, 124};
constexpr platform::Color3B kName{50, 115, 177};
} // namespace

heroChangeDialog::heroChangeDialog(std::function<void()> cardUpNode) : m_cardUpNode(std::move(cardUpNode)) {}

void heroChangeDialog::open(platform::Node& parent)
{
    // A second open replaces the dialog instead of stacking another one on the parent.
    close();
    auto self = shared_from_this();
    m_root = views::loadFitted(kLayout, m_nodes);
    // Leaving before the mask is added means a failed layout puts nothing on the parent, and
    // isOpen stays false.
    if (!m_root)
        return;
    m_mask = views::addMask(parent, 9.0f, nullptr);
    parent.addChild(m_root, 10.0f, "choose_hero");
    views::bind(m_nodes, {"exit_bt", "choose_bt"}, self, true);
    views::setLabel(views::labelIn(views::find(m_nodes, "choose_bt"), "text"), views::tx("confirm"));
    m_list = dynamic_cast<platform::ui::ScrollView*>(views::find(m_nodes, "scrollView"));
    auto* temp = dynamic_cast<platform::ui::Widget*>(views::find(m_nodes, "temp"));
    heroNodeList.clear();
    _curPcikCard = -1;
    // temp is the layout's sample card and is only cloned. Without it or the list the dialog still
    // opens, but with no cards.
    if (m_list && temp) {
        m_list->setScrollBarEnabled(false);
        DoubleSortArgs grid;
        grid.scrov = m_list;
        grid.widthNum = 3;
        grid.interval_x = 12.0f;
        grid.interval_y = 12.0f;
        grid.startIn_x = 3.0f;
        grid.startIn_y = 5.0f;
        for (const auto& [id, hero] : heroData::getInstance()->getHaveHeroList()) {
            auto card = temp->clone();
            card->setVisible(true);
            card->setName("hero" + std::to_string(id));
            auto* stateBg = dynamic_cast<platform::ui::ImageView*>(card->findByName("state_bg"));
            if (stateBg && textCfg.isEn()) {
                stateBg->loadTexture("tex/common/card/wcen.png");
                // The label is centred from the size read after loadTexture, so it follows the
                // English picture and not the one it replaced.
                if (auto* stateTx = card->findByName("state_tx"))
                    stateTx->setPosition(stateBg->getContentSize().width / 2, stateBg->getContentSize().height / 2);
            }
            if (auto* headBg = card->findByName("head_bg")) {
                if (auto head = ui::sprite(heroData::getCardHead(hero.display))) {
                    head->setScale(0.8f);
                    // The head sits above the slot's centre by 5 points, or by 17 for display
                    // 6001.
                    const float lift = readInteger(hero.display) == 6001 ? 17.0f : 5.0f;
                    head->setPosition(headBg->getContentSize().width / 2, headBg->getContentSize().height / 2 + lift);
                    headBg->addChild(head, 1.0f, "head");
                }
            }
            // The layout's own skill texts are hidden because a wrapped label made here takes
            // their place.
            views::show(card->findByName("skill_desc"), false);
            views::show(card->findByName("skill_desc_2"), false);
            auto skill = ui::ttfLabel(10, views::tx(hero.skillDesc), platform::Vec2{0.0f, 0.0f}, std::nullopt);
            skill->setWrapWidth(170.0f);
            skill->setPosition(10.0f, 8.0f);
            card->addChild(skill, 2.0f, "skill");
            auto name = ui::ttfLabel(16, views::tx(hero.name), platform::Vec2{0.0f, 1.0f}, std::nullopt);
            name->setWrapWidth(200.0f);
            name->setPosition(8.0f, card->getContentSize().height - 6.0f);
            card->addChild(name, 2.0f, "name");
            if (hero.isUp)
                views::setLabel(views::labelIn(card.get(), "state_tx"), views::tx("outing"));
            else
                views::show(stateBg, false);
            // The dialog owns the card and the card owns its click callback, so strong pointers
            // here would form a cycle and neither would be freed.
            std::weak_ptr<heroChangeDialog> weak = self;
            std::weak_ptr<platform::Node> weakCard = card;
            card->setTouchEnabled(true);
            // Touches pass through the card so that a drag starting on it can still scroll the
            // list.
            card->setSwallowTouches(false);
            buttonClick(card.get(), [weak, weakCard](platform::ui::Widget&) {
                auto dialog = weak.lock();
                auto c = weakCard.lock();
                if (dialog && c)
                    dialog->tapCard(*c);
            });
            heroNodeList.push_back({card, id, hero.isUp});
            // The battle hero starts as the pick, so confirming without a tap finds the same id
            // and only closes the dialog.
            if (hero.isUp)
                _curPcikCard = static_cast<int>(heroNodeList.size()) - 1;
            // Must follow the creation of the name label, since draw looks that child up to colour
            // it.
            draw(heroNodeList.back(), hero.isUp);
            m_list->addChild(card);
            grid.nodeList.push_back(card);
        }
        // The grid is arranged once, when nodeList holds every card.
        scro_double_sort(grid);
        std::weak_ptr<heroChangeDialog> weak = self;
        m_list->addEventListener([weak](platform::ui::ScrollView&, platform::ui::ScrollView::EventType type) {
            if (type != platform::ui::ScrollView::EventType::ContainerMoved)
                return;
            if (auto dialog = weak.lock())
                dialog->updateSlider();
        });
        // The thumb is placed by hand the first time, as the listener only reacts when the
        // container moves.
        updateSlider();
    }
    m_root->setScale(0.0f);
    // The sequence runs its steps in order, so the event goes out only after the 0.1 second growth
    // has finished.
    platform::runAction(*m_root, platform::Sequence::create({
        platform::ScaleTo::create(0.1f, 1.0f),
        platform::CallFunc::create([] {
            if (G_event)
                G_event->send("openViewEndchange_card");
        }),
    }));
}

void heroChangeDialog::close()
{
    // The parent holds its own reference to each node, so resetting the pointers alone would leave
    // the dialog on screen.
    if (m_root)
        m_root->removeFromParent();
    if (m_mask)
        m_mask->removeFromParent();
    m_root.reset();
    m_mask.reset();
    // A plain pointer into the tree just removed; it must not outlive that tree.
    m_list = nullptr;
    m_nodes.clear();
    heroNodeList.clear();
    _curPcikCard = -1;
}

platform::Node* heroChangeDialog::getChangCardNode() const
{
    // isUp is a copy taken when the dialog was opened. A closed dialog has an empty list and so
    // gives null.
    for (const auto& card : heroNodeList) {
        if (!card.isUp)
            return card.node.get();
    }
    return nullptr;
}

// Switches a card between its picked and plain look: background, head frame and name colour. It
// changes no state, so callers must keep _curPcikCard in step.
void heroChangeDialog::draw(const Card& card, bool picked)
{
    if (auto* bg = dynamic_cast<platform::ui::ImageView*>(card.node->findByName("card")))
        bg->loadTexture(picked ? "tex/common/card/card_bg_8.png" : "tex/common/card/card_bg_6.png");
    if (auto* head = dynamic_cast<platform::ui::ImageView*>(card.node->findByName("head_bg")))
        head->loadTexture(picked ? "tex/common/card/card_y_1.png" : "tex/common/card/card_y_2.png");
    if (auto* name = card.node->getChildByName<platform::ui::Text>("name"))
        ui::recLabelColor(name, picked ? kPickedName : kName);
}

void heroChangeDialog::tapCard(platform::Node& tapped)
{
    // Cards are matched by node identity; a node that is not in the list is ignored.
    const auto it = std::find_if(heroNodeList.begin(), heroNodeList.end(), [&](const Card& c) { return c.node.get() == &tapped; });
    if (it == heroNodeList.end())
        return;
    const int index = static_cast<int>(it - heroNodeList.begin());
    const int previous = _curPcikCard;
    // The old pick is drawn plain before the two indexes are compared, so tapping the picked card
    // again needs no further drawing.
    if (previous >= 0)
        draw(heroNodeList[previous], false);
    // With card 2 picked, tapping 2 leaves no pick (-1), while tapping 4 unmarks 2 and marks 4.
    if (previous == index) {
        _curPcikCard = -1;
        return;
    }
    _curPcikCard = index;
    draw(*it, true);
    // The hook runs for a new pick only; taking a pick back returns earlier.
    if (const auto& fn = progression::hubHooks().guideFunClick)
        fn();
}

void heroChangeDialog::buttonClickEvent(platform::ui::Widget& button)
{
    // A copy, because close removes the tree that holds the button.
    const std::string name = button.getName();
    if (name == "exit_bt") {
        close();
        return;
    }
    if (name != "choose_bt")
        return;
    // Happens after the player has tapped the picked card off, or when no card was marked at
    // opening. The dialog stays open for another try.
    if (_curPcikCard < 0) {
        ui::tipsBan(views::tx("plePckCard"));
        return;
    }
    // Copied because close clears heroNodeList, which would leave a reference dangling.
    const Card picked = heroNodeList[_curPcikCard];
    const HeroCard* battle = heroData::getInstance()->getBattleHero();
    // Keeps the dialog alive to the end of this method, even if m_cardUpNode makes the owner drop
    // its pointer.
    auto keep = shared_from_this();
    // Having no battle hero counts as a change. Confirming the hero already in battle skips the
    // change, the message and the callback.
    if (!battle || battle->id != picked.id) {
        heroData::getInstance()->changHeroUp(picked.id);
        ui::tipsBan(views::tx("changeSuc"));
        if (m_cardUpNode)
            m_cardUpNode();
    }
    close();
}

void heroChangeDialog::updateSlider()
{
    auto* track = views::find(m_nodes, "slider_bg");
    auto* thumb = views::find(m_nodes, "slider");
    if (!track || !thumb || !m_list)
        return;
    // The thumb is placed by its centre. With a track of 300 and a thumb of 40, travel is 300 - 40
    // - 5 = 255 and bottom is 20, so the centre moves between 20 and 275.
    const float travel = track->getContentSize().height - thumb->getContentSize().height - 5.0f;
    const float bottom = thumb->getContentSize().height / 2;
    const float viewH = m_list->getContentSize().height;
    const float innerH = m_list->getInnerContainerSize().height;
    // Distance of the list from its bottom end: 0 at the end, innerH - viewH at the top.
    const float fromBottom = -m_list->getInnerContainerPosition().y;
    float fraction = innerH <= viewH || viewH <= 0.0f ? 0.0f : fromBottom / viewH;
    // Pulling the list past its lower end makes fromBottom negative; the clamp keeps the thumb
    // within its travel.
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    thumb->setPositionY(bottom + travel * fraction);
}

} // namespace game
