/*
 * Sells and uses power packs and refills power to full, with the counts and prices kept in the bag
 * and the player record rather than in the panel. create builds the nodes and adds the listeners,
 * show fills in the prices, and taps arrive in buttonClickEvent, which leads to useItem, buyAll or
 * closePanel. After a pack is used or bought, useItem redraws the pack buttons, the countdown and
 * the refill price; two bus events redraw parts of the same display when the change comes from
 * elsewhere.
 */
#include "game/progression/views/buyPower.h"

#include "game/link/Proto.h"
#include "game/progression/Item.h"
#include "game/progression/ProgressionHooks.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/progression/views/ViewKit.h"
#include "game/layers/CountdownMgr.h"
#include "game/shell/Constants.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/UiKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
struct Pack {
    const char* button;
    long long id;
    long long power;
};
// The order matters: index 0 belongs to "buy_bt_1", "item_bg_1" and "desc_bg_1", and
// buttonClickEvent passes the same index to useItem. The power figure is used for the coloured
// number in the description and for the toast; the gain itself comes from using the item.
constexpr Pack kPacks[] = {
    {"buy_bt_1", itemIdMap::power_s, 1},
    {"buy_bt_2", itemIdMap::power_m, 5},
    {"buy_bt_3", itemIdMap::power_b, 30},
};
constexpr long long kDiamond = 101001;

knapsackData& bag() { return *knapsackData::getInstance(); }
player& record() { return *player::getInstance(); }

// Scales each axis on its own, so the picture fills the box exactly and may be stretched: 96 by 64
// fitted to 48 by 48 gets scales 0.5 and 0.75. A node with an empty side is left alone, which
// avoids a division by zero.
void fitTo(platform::Node* node, float w, float h)
{
    if (!node)
        return;
    const auto size = node->getContentSize();
    if (size.width > 0 && size.height > 0)
        node->setScale(w / size.width, h / size.height);
}
} // namespace

// Building is a separate step because build calls shared_from_this, which works only once
// make_shared has finished.
std::shared_ptr<buyPower> buyPower::create()
{
    auto panel = std::make_shared<buyPower>();
    panel->build();
    return panel;
}

void buyPower::build()
{
    auto handler = std::dynamic_pointer_cast<ButtonEventHandler>(shared_from_this());
    views::addMask(*this, 0.0f, handler);
    auto holder = views::loadFitted(kLayout, nodes);
    // With no layout the panel keeps just its mask, whose tap can still close it, and no listeners
    // are added.
    if (!holder)
        return;
    addChild(holder, 1.0f);
    views::bind(nodes, {"buy_bt_1", "buy_bt_2", "buy_bt_3", "buy_all_bt", "exit_bt"}, handler, true);
    views::setLabel(views::labelIn(views::find(nodes, "title_bg"), "title"), views::tx("powerTitle"));
    views::setLabel(views::label(nodes, "text_1"), views::tx("powerRecTime"));
    views::setLabel(views::label(nodes, "explain"), views::tx("powerExplain"));
    for (int i = 0; i < 3; ++i) {
        const Pack& pack = kPacks[i];
        const std::string n = std::to_string(i + 1);
        if (auto* slot = views::find(nodes, "item_bg_" + n)) {
            if (auto icon = ui::createClickIcon(Value(pack.id), false)) {
                icon->setPosition(slot->getContentSize().width / 2, slot->getContentSize().height / 2);
                slot->addChild(icon, 1.0f, "icon");
            }
        }
        if (auto* desc = views::labelIn(views::find(nodes, "desc_bg_" + n), "text")) {
            desc->setString(bag().getItemDesc(Value(pack.id)));
            ui::setLabelColor(desc, std::to_string(pack.power), platform::Color3B{255, 255, 254});
        }
    }
    // Multiplies the scale the layout gave each icon, so a second run would shrink it again: 0.7,
    // then 0.49.
    for (auto name : {"buy_bt_1", "buy_bt_2", "buy_bt_3", "buy_all_bt"})
        if (auto* icon = views::find(nodes, name) ? views::find(nodes, name)->getChildByName("icon") : nullptr)
            icon->setScale(icon->getScaleX() * 0.7f, icon->getScaleY() * 0.7f);
    startRecTime();

    // The bus keeps these callbacks, so a strong pointer in them would keep the panel alive after
    // closing. The parent check also skips a panel that is still referenced but no longer on
    // screen.
    std::weak_ptr<buyPower> weak = std::static_pointer_cast<buyPower>(shared_from_this());
    G_event->add("updateItemEndEvent", [weak](const EventArgs&) {
        if (auto panel = weak.lock(); panel && panel->getParent())
            panel->updateItemInfo();
    });
    G_event->add("powerRecOneEvent", [weak](const EventArgs&) {
        if (auto panel = weak.lock(); panel && panel->getParent()) {
            panel->startRecTime();
            panel->countRecAllPowerPrice();
        }
    });
}

void buyPower::show()
{
    setVisible(true);
    updateItemInfo();
    countRecAllPowerPrice();
}

void buyPower::startRecTime()
{
    auto* time = views::label(nodes, "time");
    if (!time || !qz.G_countDMgr)
        return;
    auto shared = std::static_pointer_cast<platform::ui::Text>(time->shared_from_this());
    std::weak_ptr<buyPower> weak = std::static_pointer_cast<buyPower>(shared_from_this());
    // The clock is in milliseconds and the countdown works in seconds: a clock of 1000500 with 600
    // seconds to go ends at 1600. The fixed key is what lets buyAll cancel the countdown.
    const long long end = get_curtimes() / 1000 + record().getRecAllPowerTime();
    qz.G_countDMgr->add(shared, end, kTimeKey, false, [weak] {
        if (auto panel = weak.lock())
            views::show(views::find(panel->nodes, "text_1"), false);
    });
}

void buyPower::updateItemInfo()
{
    for (const Pack& pack : kPacks) {
        auto* button = views::find(nodes, pack.button);
        if (!button)
            continue;
        auto* text = views::labelIn(button, "text");
        auto* icon = dynamic_cast<platform::ui::ImageView*>(button->getChildByName("icon"));
        const float width = button->getContentSize().width;
        const float mid = button->getContentSize().height / 2;
        // A pack held in the bag is offered for use, with the word centred and the price icon
        // hidden; otherwise the price is shown, starting at x 52 to leave room for the icon.
        // useItem also looks in the bag first, so label and action must keep the same order.
        if (auto stack = bag().getItmeMinObjById(pack.id)) {
            if (stack->getTimes())
                bag().bindUpdateId(pack.id);
            views::setLabel(text, views::tx("use"));
            if (text) {
                text->setAnchorPoint({0.5f, 0.5f});
                text->setPosition(width / 2, mid);
            }
            views::show(icon, false);
            continue;
        }
        const auto price = bag().getPriceInfo(pack.id);
        views::setLabel(text, price.amount1 ? std::to_string(*price.amount1) : "");
        if (text) {
            text->setAnchorPoint({0.0f, 0.5f});
            text->setPosition(52.0f, mid);
        }
        if (icon) {
            icon->setVisible(true);
            const long long currency = price.currency1.value_or(kDiamond);
            // For diamonds the button keeps the texture it has; another currency loads its own
            // icon.
            if (currency != kDiamond) {
                const auto path = ui::getIconFilePath(Value(currency));
                icon->loadTexture(path.path, path.fromSheet);
                fitTo(icon, 48.0f, 48.0f);
            }
        }
    }
}

long long buyPower::countRecAllPowerPrice()
{
    const long long cost = record().getLeaveMaxPowerNum() * C_::gameParameter::buyOnePower;
    // Only the label is held at zero or above; the returned cost is the raw product.
    views::setLabel(views::labelIn(views::find(nodes, "buy_all_bt"), "text"), std::to_string(std::max<long long>(0, cost)));
    return cost;
}

// The slot must be 0 to 2, as it indexes kPacks unchecked. A pack in the bag is used up before
// anything is bought.
void buyPower::useItem(int slot)
{
    const Pack& pack = kPacks[slot];
    auto toastAdded = [&pack] { ui::tipsBan(fillText(views::tx("poweradd"), {Value(pack.power)})); };
    // Tested before the bag and the price, so a player with full power spends neither a pack nor
    // currency.
    if (record().isMaxPower()) {
        ui::tipsBan(views::tx("OnMaxPower"));
        return;
    }
    if (auto stack = bag().getItmeMinObjById(pack.id)) {
        stack->useEffect(false);
        startRecTime();
        updateItemInfo();
        countRecAllPowerPrice();
        toastAdded();
        return;
    }
    const auto price = bag().getPriceInfo(pack.id);
    if (!price.currency1 || !price.amount1)
        return;
    const long long currency = *price.currency1;
    const long long amount = *price.amount1;
    if (bag().getItemNumById(Value(currency)) < amount) {
        ui::item_tips_supr(static_cast<int>(currency));
        return;
    }
    // setItemNumById takes a change, not a total: a price of 20 is passed as -20 here and as 20
    // when it is given back. The callback captures just the two numbers and no panel, so the
    // return works even after the panel has closed.
    bag().setItemNumById(Value(currency), Value(-amount));
    // A purchase the server refuses, or that is given up, gives the taken price back.
    bag().buyItemAndUse(pack.id, [currency, amount](bool sold) {
        if (!sold)
            knapsackData::getInstance()->setItemNumById(Value(currency), Value(amount));
    });
    updateItemInfo();
    startRecTime();
    countRecAllPowerPrice();
    toastAdded();
}

void buyPower::buyAll()
{
    if (record().isMaxPower()) {
        ui::tipsBan(views::tx("OnMaxPower"));
        return;
    }
    // Worked out before recAllPower changes the missing amount it depends on. With 12 power
    // missing at 5 diamonds each the cost is 60, and a bag holding 59 is turned away.
    const long long cost = record().getLeaveMaxPowerNum() * C_::gameParameter::buyOnePower;
    if (bag().getItemNumById(Value(kDiamond)) < cost) {
        ui::tipsBan(views::tx("diamondNot"));
        return;
    }
    progression::sendRequest(Proto::buy::RMBBuy);
    record().recAllPower();
    bag().setItemNumById(Value(kDiamond), Value(-cost));
    // The countdown is stopped before its labels are blanked, so that it cannot write a time into
    // them again.
    if (qz.G_countDMgr)
        qz.G_countDMgr->remove(std::string(kTimeKey));
    views::setLabel(views::label(nodes, "text_1"), "");
    views::setLabel(views::label(nodes, "time"), "");
    views::setLabel(views::labelIn(views::find(nodes, "buy_all_bt"), "text"), "0");
    ui::tipsBan(views::tx("powerfull"));
    closePanel();
}

void buyPower::closePanel()
{
    // The parent may hold the last reference, so this one keeps the panel alive until the method
    // returns.
    auto keep = shared_from_this();
    removeFromParent();
}

void buyPower::buttonClickEvent(platform::ui::Widget& button)
{
    // Dispatch is by widget name, so renaming a button in the layout disconnects it here. A tap on
    // the mask closes the panel just as the exit button does.
    const std::string name = button.getName();
    if (name == "buy_bt_1")
        useItem(0);
    else if (name == "buy_bt_2")
        useItem(1);
    else if (name == "buy_bt_3")
        useItem(2);
    else if (name == "buy_all_bt")
        buyAll();
    else if (name == "mask" || name == "exit_bt")
        closePanel();
}

} // namespace game
