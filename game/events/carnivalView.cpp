/*
 * Shows the carnival's tasks, milestones and countdown in one layer that is built on its first
 * show and only refreshed after that. Progress and claims belong to taskData; the view reads them
 * again after each claim instead of keeping its own copy. A claim on a milestone button or on a
 * task row ends in updateMilestones, which repaints the bar and the buttons. The countdown runs on
 * its own through qz.G_countDMgr and can close the layer. The rules panel is part of the same
 * layout and opens over a shade made when first needed.
 */
#include "game/events/carnivalView.h"
#include "game/shell/Value.h"


#include "game/events/LayerKit.h"
#include "game/events/activityMgr.h"
#include "game/layers/CountdownMgr.h"
#include "game/shell/Constants.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/ShaderUtl.h"
#include "game/shell/ui/UiKit.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LoadingBar.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
constexpr int kWobbleTag = 0x776f;
constexpr float kRulesTextWidth = 180.0f;
} // namespace

void carnivalView::build()
{
    // On a failed layout m_built stays false, so the next showEvent tries the build again.
    if (!events::buildPanel(*this, kLayout))
        return;
    m_built = true;
    events::bindButtons(*this, {"exit_bt", "help_bt"}, true);
    events::setText(events::find<platform::ui::Text>(nodeAr_, "title"), getUITx("carnivalTile").value_or(""));
    events::setText(events::find<platform::ui::Text>(nodeAr_, "text_1"), getUITx("countDown").value_or(""));
    events::setText(events::find<platform::ui::Text>(nodeAr_, "text_4"), getUITx("carnival_tip").value_or(""));
    auto data = taskData::getInstance();
    const auto& milestones = data->getCarnivalAwardList();
    for (int i = 1; i <= kMaxMilestones; ++i) {
        auto* button = events::find<platform::ui::Widget>(nodeAr_, "award_" + std::to_string(i));
        if (!button)
            continue;
        // Buttons count from 1, the milestone list from 0. With four milestones, button 4 reads
        // milestones[3] and buttons 5 and 6 are hidden. A num of 8 with 20 tasks in all is shown
        // as "8/20".
        if (i > static_cast<int>(milestones.size())) {
            button->setVisible(false);
            continue;
        }
        events::setText(events::find<platform::ui::Text>(nodeAr_, "num_" + std::to_string(i)),
            std::to_string(milestones[static_cast<std::size_t>(i - 1)].num) + "/" + std::to_string(data->getAllCarnivalNum()));
        // The handler lives on a button inside this view's own tree, so it holds the view weakly;
        // a strong pointer would let the view keep itself alive. The claim goes to taskData by the
        // 1-based number, and the repaint is skipped when the view is gone.
        std::weak_ptr<carnivalView> weak = std::static_pointer_cast<carnivalView>(shared_from_this());
        buttonClick(button, [weak, i](platform::ui::Widget&) {
            taskData::getInstance()->receiveCarnivalAward(i);
            if (auto self = weak.lock())
                self->updateMilestones();
        }, true);
    }
    auto* scroll = events::find<platform::ui::ScrollView>(nodeAr_, "ScrollView");
    auto* temp = events::find<platform::ui::Widget>(nodeAr_, "temp");
    if (scroll && temp) {
        scroll->setScrollBarEnabled(false);
        m_rows.build(*this, *scroll, *temp, taskData::Kind::carnivalTask,
            {.buttonTextSize = 20, .receiveColour = {64, 124, 36}, .progressOnClaimable = false, .bar = false});
        const std::string day = data->getCarnivalDayTx();
        // The badges come after m_rows.build because that call fills the rows walked here. Every
        // row gets the same day text, read once before the loop.
        for (auto& row : m_rows.rows) {
            if (auto* left = row.node->getChildByName<platform::ui::ImageView>("left_bg")) {
                left->loadTexture("tex/common/carnival/car_left_bg.png");
                events::setText(left->getChildByName<platform::ui::Text>("text"), day);
            }
        }
        std::weak_ptr<carnivalView> weak = std::static_pointer_cast<carnivalView>(shared_from_this());
        // A claimed task also moves the milestone bar, which the rows know nothing of, so they
        // call back here.
        m_rows.afterClaim = [weak] {
            if (auto self = weak.lock())
                self->updateMilestones();
        };
    }
    // The rules: four texts, fitted to their images.
    for (int i = 1; i <= 4; ++i) {
        auto* img = events::find(nodeAr_, "img_" + std::to_string(i));
        auto* text = img ? img->getChildByName<platform::ui::Text>("exp_tx") : nullptr;
        if (!text)
            continue;
        text->setString(getUITx(std::string_view("carnivalExp" + std::to_string(i))).value_or(""));
        ui::textScale(text, kRulesTextWidth, true);
    }
    if (auto* rules = events::find(nodeAr_, "explain_mid"))
        rules->setVisible(false);

    auto* label = events::find<platform::ui::Text>(nodeAr_, "time");
    // Registered once, from build, so showing the layer again adds no second countdown. With no
    // G_activity the end time is 0, the same value getActivityTime gives for a carnival that is
    // not open.
    if (label && qz.G_countDMgr) {
        const long long end = qz.G_activity ? qz.G_activity->getActivityTime(C_::activityType::carnival) : 0;
        std::weak_ptr<carnivalView> weak = std::static_pointer_cast<carnivalView>(shared_from_this());
        qz.G_countDMgr->add(std::static_pointer_cast<platform::ui::Text>(label->shared_from_this()), end, "carnivalView", false, [weak] {
            // At the end the layer closes itself only if it is on screen, but "carnivalButtonView"
            // is sent in any case, even when the view no longer exists.
            auto self = weak.lock();
            if (self && self->isVisible())
                self->toClose();
            if (G_event)
                G_event->send("carnivalButtonView", false);
        });
    }
}

void carnivalView::showEvent(const Value&)
{
    // The second check is not redundant: build may have failed, and then there are no rows or
    // buttons to update.
    if (!m_built)
        build();
    if (m_built)
        updateView();
}

void carnivalView::updateView()
{
    m_rows.updateView();
    updateMilestones();
}

void carnivalView::updateMilestones()
{
    auto data = taskData::getInstance();
    // The data gives a fraction and the bar takes a percentage, so 0.25 becomes 25.
    if (auto* bar = events::find<platform::ui::LoadingBar>(nodeAr_, "loading"))
        bar->setPercent(static_cast<float>(data->getCarnivalLoadingd() * 100.0));
    const auto& milestones = data->getCarnivalAwardList();
    for (int i = 1; i <= kMaxMilestones && i <= static_cast<int>(milestones.size()); ++i) {
        auto* button = events::find<platform::ui::Widget>(nodeAr_, "award_" + std::to_string(i));
        if (!button)
            continue;
        auto* star = events::find<platform::ui::Widget>(nodeAr_, "star_" + std::to_string(i));
        const auto& m = milestones[static_cast<std::size_t>(i - 1)];
        // Reaching the count exactly is enough: with num 8, seven completed tasks leave the button
        // grey and disabled, and eight enable it.
        if (data->getCurCarnivalComNum() < m.num) {
            shaderMgr().setGray(*button);
            if (star)
                shaderMgr().setGray(*star);
            button->setEnabled(false);
            continue;
        }
        shaderMgr().setOriginal(*button);
        if (star)
            shaderMgr().setOriginal(*star);
        button->setEnabled(true);
        // This runs on every refresh, so the old wobble is removed first or the actions would pile
        // up. The swing may be cut off at any angle, hence the reset to 0, which also leaves a
        // claimed button upright.
        platform::Director::getInstance().getActionManager().removeAllActions(*button);
        button->setRotation(0.0f);
        if (!m.isDr) {
            // RotateTo takes absolute angles, so the button swings between -10 and 10 degrees, 0.3
            // s each way, until a later refresh finds isDr set.
            auto wobble = platform::RepeatForever::create(platform::Sequence::create({
                platform::RotateTo::create(0.3f, -10.0f), platform::RotateTo::create(0.3f, 10.0f),
            }));
            wobble->setTag(kWobbleTag);
            platform::runAction(*button, wobble);
        }
    }
}

void carnivalView::showRules(bool shown)
{
    auto* rules = events::find(nodeAr_, "explain_mid");
    if (!rules || !node)
        return;
    // The shade is made on the first call and kept, so its click handler is bound once and later
    // calls only switch its visibility.
    if (!m_rulesMask) {
        auto shade = platform::ui::Panel::create();
        shade->setName("rules_mask");
        // Centred on the node's origin, the shade reaches 2000 units each way. It takes touches,
        // so a tap outside the rules closes them through the handler below.
        shade->setContentSize({4000.0f, 4000.0f});
        shade->setAnchorPoint({0.5f, 0.5f});
        shade->setBackGroundColor({0, 0, 0});
        shade->setBackGroundColorOpacity(120);
        shade->setTouchEnabled(true);
        shade->setVisible(false);
        node->addChild(shade, 49.0f);
        // One above the shade's 49, so that the rules are not dimmed with the rest.
        rules->setLocalZOrder(50.0f);
        std::weak_ptr<carnivalView> weak = std::static_pointer_cast<carnivalView>(shared_from_this());
        buttonClick(shade.get(), [weak](platform::ui::Widget&) {
            if (auto self = weak.lock())
                self->showRules(false);
        });
        m_rulesMask = shade;
    }
    m_rulesMask->setVisible(shown);
    if (shown)
        ui::scaleAcOut(*rules);
    else
        ui::scaleAcIn(*rules, false);
}

void carnivalView::buttonClickEvent(platform::ui::Widget& button)
{
    const std::string name = button.getName();
    if (name == "mask" || name == "exit_bt")
        toClose();
    else if (name == "help_bt")
        showRules(true);
}

} // namespace game
