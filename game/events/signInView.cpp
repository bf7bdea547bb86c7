/*
 * Shows the sign-in calendar as a scrolling grid of day cells and grants the reward of the day
 * just signed. The first show builds the panel and its cells from signInData; later shows reuse
 * them and only replay the opening animation. A press on a sign button goes to signInData, which
 * changes its counts and sends "signSuccUpdateViwe"; signSuccess answers by granting, re-marking
 * two cells and refreshing the labels and buttons. The cells map, keyed by day, links the built
 * grid to that later update.
 */
#include "game/events/signInView.h"
#include "game/shell/Value.h"


#include <cmath>

#include "game/events/Awards.h"
#include "game/events/LayerKit.h"
#include "game/events/signInData.h"
#include "game/progression/knapsackData.h"
#include "game/shell/Constants.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/LayoutUt.h"
#include "game/shell/ui/ListSort.h"
#include "game/shell/ui/ShaderUtl.h"
#include "game/shell/ui/UiKit.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/sprite/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
constexpr platform::Color3B kDaysColour{251, 250, 162};
constexpr platform::Color3B kTipsColour{48, 116, 176};
constexpr float kRowPercent = 33.3f;

const char* glowFor(int type)
{
    if (type == 1)
        return "tex/common/signin/lang.png";
    if (type == 2 || type == 3 || type == 4)
        return "tex/common/signin/huangg.png";
    // Types outside 1 to 4 end here, so there is a path for any type.
    return "tex/common/signin/feng.png";
}

// A picture at the cell's centre, sized to it when asked.
void addCover(platform::Node& cell, const char* path, float z, const char* name, bool fit)
{
    // The name guards against a second copy when the same cell is marked again.
    if (cell.getChildByName(name))
        return;
    auto pic = ui::sprite(path);
    if (!pic)
        return;
    const auto size = cell.getContentSize();
    pic->setPosition(size.width / 2, size.height / 2);
    // Width and height are scaled separately, so the picture covers the cell exactly: a 60 by 50
    // picture in a 120 by 150 cell gets 2 and 3. An empty picture is left unscaled to avoid
    // dividing by zero.
    if (fit && pic->getContentSize().width > 0 && pic->getContentSize().height > 0)
        pic->setScale(size.width / pic->getContentSize().width, size.height / pic->getContentSize().height);
    cell.addChild(pic, z, name);
}
} // namespace

float signInView::rowPercent(int signedDays)
{
    // The row of the next day to sign, counted from 1 by rounding up. Were kPerRow 6, 13 signed
    // days would give (13 + 1 + 5) / 6 = 3, which scrolls to 66.6. Rows 1 to 4 give 0, 33.3, 66.6
    // and 99.9, and from row 5 on the result is a full 100.
    const int row = (signedDays + 1 + kPerRow - 1) / kPerRow;
    return row >= 5 ? 100.0f : static_cast<float>(row - 1) * kRowPercent;
}

void signInView::init_ctor()
{
    // Once per layer: a second listener would grant each signed day twice.
    std::weak_ptr<signInView> weak = std::static_pointer_cast<signInView>(shared_from_this());
    if (G_event)
        G_event->add("signSuccUpdateViwe", [weak](const EventArgs&) {
            if (auto self = weak.lock())
                self->signSuccess();
        });
}

void signInView::build()
{
    // m_built stays false on failure, so the next show builds again and signSuccess ignores events
    // until then.
    if (!events::buildPanel(*this, kLayout))
        return;
    auto* bg = events::find(nodeAr_, "bg");
    if (auto* gd = events::find(nodeAr_, "gd_1"); gd && bg) {
        const auto size = bg->getContentSize();
        gd->setPosition(size.width / 2, size.height - 20.0f);
    }
    events::bindButtons(*this, {"exit_bt", "signin_bt", "sup_signin_bt"}, true);
    if (auto* scroll = events::find<platform::ui::ScrollView>(nodeAr_, "ScrollView"))
        scroll->setScrollBarEnabled(false);
    // The template stays hidden; initItemView makes each clone visible itself.
    if (auto* temp = events::find(nodeAr_, "temp"))
        temp->setVisible(false);
    // Returns a plain pointer to a label that its box holds, or null when the layout has no such
    // box; setCanSuSignTx checks for that null.
    auto addLabel = [this](const char* owner, int size) -> platform::ui::Text* {
        auto* box = events::find(nodeAr_, owner);
        if (!box)
            return nullptr;
        auto label = ui::ttfLabel(size);
        label->setPosition(box->getContentSize().width / 2, box->getContentSize().height / 2);
        box->addChild(label, 1.0f, "label");
        return label.get();
    };
    m_daysLabel = addLabel("info_bg", 24);
    m_tipsLabel = addLabel("tips_bg", 20);
    if (auto* tips = events::find(nodeAr_, "tips_bg"))
        tips->setVisible(false);
    // Each balloon rises for 3 seconds and sinks by the same amount for 3, so the endless loop
    // does not drift.
    const std::pair<const char*, float> balloons[] = {{"balloon_left", 15.0f}, {"balloon_right", 20.0f}};
    for (const auto& [name, rise] : balloons)
        if (auto* b = events::find(nodeAr_, name))
            platform::runAction(*b, platform::RepeatForever::create(platform::Sequence::create({
                platform::MoveBy::create(3.0f, {0.0f, rise}), platform::MoveBy::create(3.0f, {0.0f, -rise}),
            })));
    events::setText(events::find<platform::ui::Text>(nodeAr_, "title"), getUITx("signAward").value_or(""));
    if (auto* bt = events::find(nodeAr_, "signin_bt"))
        events::setText(bt->getChildByName<platform::ui::Text>("text"), getUITx("sign").value_or(""));
    if (auto* bt = events::find(nodeAr_, "sup_signin_bt")) {
        // The price is read from the data that also charges it, so the button shows what a make-up
        // costs.
        const int price = signInData::getInstance()->supSginConsume;
        events::setText(bt->getChildByName<platform::ui::Text>("text"), std::to_string(price));
        if (auto* t2 = bt->getChildByName<platform::ui::Text>("text_2")) {
            t2->setString(getUITx("sruSgin").value_or(""));
            t2->setTextColor({255, 255, 255, 255});
        }
    }
    // The cells must exist before m_built is set, because signSuccess takes the flag as leave to
    // use them.
    initItemView();
    m_built = true;
}

void signInView::initItemView()
{
    auto* scroll = events::find<platform::ui::ScrollView>(nodeAr_, "ScrollView");
    auto* temp = events::find<platform::ui::Widget>(nodeAr_, "temp");
    if (!scroll || !temp)
        return;
    // The nodes and the map are emptied together, so no cell is left pointing at a node that has
    // been taken out of the list.
    scroll->removeAllChildren();
    cells.clear();
    auto data = signInData::getInstance();
    const int signedDays = data->getCurSignInNum();
    NodeList list;
    for (int day = 1; day <= data->getMaxDays(); ++day) {
        // A day without a table row yields an empty object, so the lookup still works and the cell
        // keeps its default item.
        const auto award = events::parseAward(data->getCfgInfoByIndex(day).value("Reward", Value()));
        Cell cell;
        if (!award.empty()) {
            // The cell holds the first entry of the day's award, and signSuccess grants from the
            // cell, so the item shown is the item given.
            cell.itemId = award.front().id;
            cell.itemNum = award.front().num;
        }
        // Without a bag or a known type the cell is treated as coinRes and gets that look.
        cell.itemType = (qz.G_bag ? qz.G_bag->getItemType(cell.itemId) : std::nullopt).value_or(C_::itemType::coinRes);
        cell.node = temp->clone();
        cell.node->setVisible(true);
        auto& n = *cell.node;
        auto* look = dynamic_cast<platform::ui::ImageView*>(&n);
        auto* badge = n.getChildByName<platform::ui::ImageView>("img");
        if (cell.itemType == C_::itemType::coinRes) {
            if (look)
                look->loadTexture("tex/common/signin/2@2x.png");
            if (badge)
                badge->loadTexture("tex/common/signin/juebiao_blen.png");
        } else if (cell.itemType == C_::itemType::timeLiPreSP || cell.itemType == C_::itemType::timeLiBatSP) {
            if (look)
                look->loadTexture("tex/common/signin/3@2x.png");
            if (badge)
                badge->loadTexture("tex/common/signin/juejiao_red.png");
            if (auto clock = ui::sprite("tex/common/bag/time.png")) {
                const float w = clock->getContentSize().width;
                // Keeps the clock's right edge 12 from the cell's right side: in a cell 120 wide,
                // a clock 30 wide is centred at 120 - 12 - 15 = 93, and at 32 + 15 = 47 in height.
                clock->setPosition(n.getContentSize().width - 12.0f - w / 2, 32.0f + w / 2);
                n.addChild(clock, 9.0f, "timeIcon");
            }
        }
        if (auto* dayLabel = n.getChildByName<platform::ui::Text>("day")) {
            dayLabel->setString(std::to_string(day));
            dayLabel->setLocalZOrder(9.0f); // above the next day's glow
        }
        if (auto* num = n.getChildByName<platform::ui::Text>("num")) {
            num->setString("X" + std::to_string(cell.itemNum));
            num->setLocalZOrder(9.0f);
        }
        if (auto* place = n.getChildByName("icon"))
            events::placeIcon(*place, cell.itemId, 1.0f);
        // With 12 days signed, days 1 to 12 are covered, day 13 glows, and the days from 14 on
        // stay plain.
        if (day <= signedDays)
            markSigned(cell);
        else if (day == signedDays + 1)
            markNext(cell);
        list.push_back(cell.node);
        scroll->addChild(cell.node);
        // The move empties the local cell, so its node has to be added to the list and the scroll
        // view first.
        cells[day] = std::move(cell);
    }
    scro_double_sort({.scrov = scroll, .interval_x = 10, .interval_y = 30, .nodeList = list, .widthNum = kPerRow,
        .startIn_x = 3.0f, .startIn_y = 7.0f});
    // No animation here: showEvent jumps to the right row itself once the build is done.
    setCanSuSignTx(signedDays, data->getCurSurplusDay(), false);
}

void signInView::markSigned(Cell& cell)
{
    // The cover and tick lie at 10 and 11, above the day and number labels at 9.
    addCover(*cell.node, "tex/common/signin/bg2.png", 10.0f, "cover", true);
    addCover(*cell.node, "tex/common/Tick.png", 11.0f, "tick", false);
    if (auto* icon = cell.node->getChildByName("icon")) {
        // The cell may have been the pulsing next day. The pulse is stopped before the scale is
        // reset, as it would otherwise go on changing it, and it may have stopped at any size.
        events::stopPulse(*icon);
        icon->setScale(1.0f);
    }
    cell.node->removeChildByName("itemBg");
}

void signInView::markNext(Cell& cell)
{
    auto* icon = cell.node->getChildByName("icon");
    // The glow is added once, at 3, and the icon is raised to 4 so that it stays in front.
    if (auto glow = ui::sprite(glowFor(cell.itemType)); glow && !cell.node->getChildByName("itemBg")) {
        glow->setPosition(icon ? icon->getPosition() : platform::Vec2{cell.node->getContentSize().width / 2, cell.node->getContentSize().height / 2});
        cell.node->addChild(glow, 3.0f, "itemBg");
    }
    if (icon) {
        icon->setLocalZOrder(4.0f);
        events::pulse(*icon, 0.8f, 2.0f);
    }
}

void signInView::setCanSuSignTx(int signedDays, int remaining, bool animate)
{
    auto data = signInData::getInstance();
    if (m_daysLabel) {
        const std::string part = fillText(getUITx("surDays").value_or(""), {Value(remaining)});
        m_daysLabel->setString(part + getUITx("UpdateSign").value_or(""));
        // The whole text turns white first and the days part is coloured after it; the other way
        // round, the white would cover the highlight.
        recLabelColor(m_daysLabel, platform::Color3B{255, 255, 255});
        setLabelColor(m_daysLabel, part, kDaysColour);
    }
    auto* tips = events::find(nodeAr_, "tips_bg");
    auto* sign = events::find<platform::ui::Button>(nodeAr_, "signin_bt");
    auto* makeUp = events::find<platform::ui::Button>(nodeAr_, "sup_signin_bt");
    const int left = data->getCanSupSignInNum();
    const bool today = data->getisAlrSignIn();
    // There are three states. Unsigned today: the sign button is shown and enabled. Signed with
    // make-ups left: the make-up button and the tip replace it. Signed with none left: the sign
    // button stays, grey and disabled.
    if (tips)
        tips->setVisible(today && left > 0);
    if (today && left > 0 && m_tipsLabel) {
        m_tipsLabel->setString(fillText(getUITx("canSuSignin").value_or(""), {Value(left)}));
        m_tipsLabel->setTextColor({kTipsColour.r, kTipsColour.g, kTipsColour.b, 255});
    }
    if (sign) {
        sign->setVisible(!(today && left > 0));
        sign->setEnabled(!today);
        if (today)
            shaderMgr().setGray(*sign);
        else
            shaderMgr().setOriginal(*sign);
    }
    if (makeUp)
        makeUp->setVisible(today && left > 0);

    // Labels and buttons are already up to date at this point, so leaving early skips nothing but
    // the scroll.
    if (isScrolling() || !animate)
        return;
    auto* scroll = events::find<platform::ui::ScrollView>(nodeAr_, "ScrollView");
    if (!scroll)
        return;
    const float target = rowPercent(signedDays);
    const float current = scroll->getScrolledPercentVertical();
    // Only a move further down is stepped; a target at or above the current position is set at
    // once. The 0.01 keeps a rounding difference from starting a scroll.
    if (target <= current + 0.01f) {
        scroll->jumpToPercentVertical(target);
        return;
    }
    // Five equal steps, one every 0.1 seconds: from 33.3 to 66.6 each step is 6.66 and the move
    // takes about half a second.
    scrollStep((target - current) / 5.0f, target, 5);
}

void signInView::scrollStep(float step, float target, int left)
{
    std::weak_ptr<signInView> weak = std::static_pointer_cast<signInView>(shared_from_this());
    // Each trigger runs one step and then sets up the next with one fewer left. The weak pointer
    // lets a pending step end quietly if the layer is gone.
    m_scroll = delayTrigger(0.1, [weak, step, target, left] {
        auto self = weak.lock();
        if (!self)
            return;
        auto* scroll = events::find<platform::ui::ScrollView>(self->nodeAr_, "ScrollView");
        if (!scroll)
            return;
        // The position is read again at each step, so a scroll made in between counts.
        const float next = scroll->getScrolledPercentVertical() + step;
        // The last step, or one that would overshoot, lands on the target itself, so no rounding
        // error is left over.
        scroll->jumpToPercentVertical(left <= 1 || next >= target ? target : next);
        if (left > 1 && next < target)
            self->scrollStep(step, target, left - 1);
    });
}

void signInView::signSuccess()
{
    if (!m_built)
        return;
    // The data has already counted the new day, so n is the day just signed: going from 12 to 13,
    // cell 13 is granted and covered and cell 14 becomes the next.
    const int n = signInData::getInstance()->getCurSignInNum();
    if (auto it = cells.find(n); it != cells.end()) {
        if (qz.G_bag && it->second.itemId)
            qz.G_bag->setItemNumById(Value(it->second.itemId), Value(it->second.itemNum));
        markSigned(it->second);
    }
    // After the last day there is no next cell, and the lookup simply finds nothing.
    if (auto it = cells.find(n + 1); it != cells.end())
        markNext(it->second);
    setCanSuSignTx(n, signInData::getInstance()->getCurSurplusDay(), true);
}

void signInView::showEvent(const Value&)
{
    // Later shows keep the built cells and the scroll position, since signSuccess has kept the
    // cells current.
    if (!m_built) {
        build();
        if (auto* scroll = events::find<platform::ui::ScrollView>(nodeAr_, "ScrollView"))
            scroll->jumpToPercentVertical(rowPercent(signInData::getInstance()->getCurSignInNum()));
    }
    if (!node)
        return;
    // The panel grows from nothing, overshoots and settles on s within 0.6 seconds. The factors
    // multiply the screen's scale: for s = 0.8 the stops are 0.88, 0.76 and 0.8.
    node->setScale(0.0f);
    const float s = layoutUt::scaleFor(platform::Director::getInstance().getVisibleSize());
    std::weak_ptr<signInView> weak = std::static_pointer_cast<signInView>(shared_from_this());
    platform::runAction(*node, platform::Sequence::create({
        platform::ScaleTo::create(0.3f, 1.1f * s), platform::ScaleTo::create(0.2f, 0.95f * s), platform::ScaleTo::create(0.1f, s),
        platform::CallFunc::create([weak] {
            auto self = weak.lock();
            if (!self)
                return;
            // Runs once the panel has settled. Hidden widgets are passed over, so of the two sign
            // buttons just the one in use unfolds; the scale changes in width while the height
            // stays at 1.
            for (auto name : {"title", "signin_bt", "sup_signin_bt"}) {
                auto* n = events::find(self->nodeAr_, name);
                if (!n || !n->isVisible())
                    continue;
                n->setScale(0.0f, 1.0f);
                platform::runAction(*n, platform::Sequence::create({
                    platform::ScaleTo::create(0.2f, 1.1f, 1.0f), platform::ScaleTo::create(0.1f, 0.95f, 1.0f),
                    platform::ScaleTo::create(0.1f, 1.0f, 1.0f),
                }));
            }
            playEffect("1002");
        }),
    }));
}

void signInView::buttonClickEvent(platform::ui::Widget& button)
{
    const std::string name = button.getName();
    if (name == "mask" || name == "exit_bt") {
        toClose();
    } else if (name == "signin_bt") {
        // A sign button disabled after today's sign-in gives a sound and sends no second request.
        if (!button.isEnabled()) {
            playEffect("1009");
            return;
        }
        signInData::getInstance()->sendSignInfo();
    } else if (name == "sup_signin_bt") {
        // The diamond check is made in signInData, so a refused make-up sends no event and the
        // cells stay as they are.
        signInData::getInstance()->sendSupSignIfno();
    }
}

} // namespace game
