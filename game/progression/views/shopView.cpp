/*
 * Fills two shop layers with offers from the shop config table and hands purchases to shopData.
 * shopView rebuilds its rows on each opening and tab change: buildTab filters and sorts the
 * offers, itemRow or packageRow clones a layout template for each, and fillBuyButton ties the
 * button to buy with its own copy of the offer. Its slider follows the list through _sHeight,
 * _initY and _sliderH, which build and buildTab must have set. shopDiamonView builds its rows once
 * and sends each tap straight to buyRMB.
 */
#include "game/progression/views/shopView.h"

#include <algorithm>
#include <cmath>

#include "game/progression/ProgressionHooks.h"
#include "game/progression/knapsackData.h"
#include "game/progression/shopData.h"
#include "game/progression/views/ViewKit.h"
#include "game/layers/layerSkip.h"
#include "game/shell/DesignTables.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/ui/ListSort.h"
#include "game/shell/ui/UiKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
constexpr long long kDiamond = 101001;

/// The amount of a "currency_amount" price as it is written ("1.99", "120").
std::string amountText(const Value& row)
{
    // "101001_120" gives "120". The amount stays text, so "1.99" is shown as written; anything but
    // exactly two parts gives an empty text.
    const auto parts = splitText(toText(row.value("Price", Value(""))), '_');
    return parts.size() == 2 ? parts[1] : std::string();
}

std::string numberText(double v)
{
    if (v == std::floor(v))
        return std::to_string(static_cast<long long>(v));
    // to_string writes six decimals, so 1.99 comes out as "1.990000" and is cut to "1.99". A value
    // such as 2.0000001 becomes "2.000000" and is cut to "2.", which is why a point left at the
    // end is dropped too.
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

std::string dollarOf(const Value& row)
{
    // The price is taken from the payment row the offer points to, not from its Price. A Dollar
    // that is not a number is shown as its own text.
    const Value& payment = cfg.getInfoById(cfg.fileName.payment, row.value("Payment", Value()));
    const Value dollar = payment.value("Dollar", Value());
    const auto n = readNumber(dollar);
    return "$" + (n ? numberText(*n) : toText(dollar));
}

void addClockBadge(platform::Node& icon, long long itemId)
{
    if (!knapsackData::getInstance()->isLimitItem(itemId))
        return;
    if (auto clock = ui::sprite("tex/common/bag/time.png")) {
        clock->setScale(0.45f);
        clock->setPosition(icon.getContentSize().width - 8.0f, icon.getContentSize().height - 8.0f);
        icon.addChild(clock, 3.0f, "timeBadge");
    }
}

std::shared_ptr<platform::Node> pieceIcon(long long itemId)
{
    auto icon = ui::createClickIcon(Value(itemId), true);
    if (icon)
        addClockBadge(*icon, itemId);
    return icon;
}
} // namespace

// --- shop ------------------------------------------------------------------------------------

void shopView::init_ctor()
{
    isNeedAction = true;
    _data = shopData::getInstance();
}

std::string shopView::discountText(const Value& row)
{
    const double discount = readNumber(row.value("Discount", Value(0))).value_or(0);
    // Scales the fraction to tenths and rounds to two decimals: 0.85 gives 850 / 100 = 8.5, and
    // 0.3333 gives 333 / 100 = 3.33.
    std::string value = numberText(std::round(discount * 10 * 100) / 100);
    if (textCfg.isEn())
        value += "%";
    return fillText(views::tx("discount"), {Value(value)});
}

std::string shopView::surpText(const Value& row) const
{
    // A limit of -1, also used when the field is missing or unreadable, means unlimited and gives
    // no text. With a limit of 5 and a getLimit of 2 the text gets 3 and 5.
    const long long limit = readInteger(row.value("limit", Value(-1))).value_or(-1);
    if (limit == -1)
        return {};
    return fillText(views::tx("surNum"), {Value(limit - _data->getLimit(row.value("Id", Value()))), Value(limit)});
}

void shopView::build()
{
    auto handler = std::dynamic_pointer_cast<ButtonEventHandler>(shared_from_this());
    if (!views::loadLayerLayout(*this, kLayout, nodes))
        return;
    views::bind(nodes, {"exit_bt", "package_bt"}, handler, true);
    if (textCfg.isEn())
        if (auto* title = dynamic_cast<platform::ui::ImageView*>(views::find(nodes, "title")))
            title->loadTexture("tex/common/shop/Store.png");
    for (auto* label : {views::labelIn(views::find(nodes, "title_bg"), "explain"), views::label(nodes, "explain")})
        views::setLabel(label, views::tx("shopExplain"));
    auto* itemBt = views::widget(nodes, "item_bt");
    auto* packageBt = views::widget(nodes, "package_bt");
    if (itemBt) {
        itemBt->setEnabled(false);
        // buildTab swaps the two buttons between these places, so both are read from the layout
        // before the first swap.
        btPos1 = itemBt->getPosition();
    }
    if (packageBt)
        btPos2 = packageBt->getPosition();
    list = dynamic_cast<platform::ui::ScrollView*>(views::find(nodes, "ScrollView"));
    auto* track = views::find(nodes, "slider_bg");
    auto* thumb = views::find(nodes, "slider");
    if (track && thumb) {
        // The thumb's travel and its lowest centre. A track of 400 and a thumb of 60 give _sliderH
        // = 335 and _initY = 30, so the thumb moves between 30 and 365 and starts at the top.
        _sliderH = track->getContentSize().height - thumb->getContentSize().height - 5.0f;
        _initY = thumb->getContentSize().height / 2;
        thumb->setPositionY(_initY + _sliderH);
    }
    if (list) {
        list->setScrollBarEnabled(false);
        // The layer owns the list and the list owns this listener, so a strong reference to the
        // layer would form a cycle.
        std::weak_ptr<shopView> weak = std::static_pointer_cast<shopView>(shared_from_this());
        list->addEventListener([weak](platform::ui::ScrollView&, platform::ui::ScrollView::EventType type) {
            if (type != platform::ui::ScrollView::EventType::ContainerMoved)
                return;
            if (auto layer = weak.lock())
                layer->updateSlider();
        });
    }
}

void shopView::showEvent(const Value&)
{
    if (!node)
        build();
    if (!node)
        return;
    // Each opening starts on the packages and builds the rows anew, so the remaining counts are
    // current.
    buildTab(false);
}

void shopView::updateSlider()
{
    auto* thumb = views::find(nodes, "slider");
    if (!thumb || !list || _sHeight <= 0)
        return;
    // The container's y is -_sHeight at the top of the list and 0 at its end, so the fraction
    // falls from 1 to 0. With _sHeight 600 and y -150 it is 0.25, which puts a thumb with _initY
    // 30 and _sliderH 335 at 113.75. The clamp keeps it on the track when the list is pulled past
    // its ends, and the test above avoids dividing by zero.
    const float fraction = std::clamp(-list->getInnerContainerPosition().y / _sHeight, 0.0f, 1.0f);
    thumb->setPositionY(_initY + _sliderH * fraction);
}

void shopView::fillBuyButton(platform::Node& row, const Value& offer, bool itemTab)
{
    auto* button = row.findByName<platform::ui::Widget>("buy_bt");
    if (!button)
        return;
    auto* text = views::labelIn(button, "text");
    auto* icon = dynamic_cast<platform::ui::ImageView*>(button->getChildByName("icon"));
    const float w = button->getContentSize().width;
    const float h = button->getContentSize().height;
    // Real-money offers show a dollar price without an icon, centred in the button. On the item
    // tab the figure comes from Price, on the package tab from the payment table.
    if (shopData::isRealMoney(offer)) {
        views::show(icon, false);
        views::setLabel(text, itemTab ? "$" + amountText(offer) : dollarOf(offer));
        if (text)
            text->setPosition(w / 2, h / 2);
    } else {
        const auto price = progression::readIdCount(offer.value("Price", Value()));
        views::setLabel(text, amountText(offer));
        // For kDiamond the icon of the layout stays as it is; another currency loads its own
        // picture.
        if (icon && price && price->first != kDiamond) {
            const auto path = ui::getIconFilePath(Value(price->first));
            icon->loadTexture(path.path, path.fromSheet);
            const auto size = icon->getContentSize();
            // Each axis is scaled by itself to 35 units: a picture of 70 by 50 gets 0.5 and 0.7.
            // An empty picture is skipped, as it would divide by zero.
            if (size.width > 0 && size.height > 0)
                icon->setScale(35.0f / size.width, 35.0f / size.height);
        }
    }
    ui::textScale(text, 65.0, true);
    std::weak_ptr<shopView> weak = std::static_pointer_cast<shopView>(shared_from_this());
    // The row contains the button, so holding it strongly in the callback would keep it alive
    // after a tab change. The offer is copied because the vector it comes from ends with buildTab.
    std::weak_ptr<platform::Node> weakRow = row.shared_from_this();
    buttonClick(button, [weak, weakRow, offer](platform::ui::Widget&) {
        auto layer = weak.lock();
        auto r = weakRow.lock();
        if (layer && r)
            layer->buy(offer, *r);
    }, true);
}

std::shared_ptr<platform::Node> shopView::itemRow(const Value& offer, platform::Node& temp)
{
    // temp must really be a Widget, as this cast is not checked. Labels are then looked up in the
    // clone, because the names in nodes lead to the template.
    auto row = static_cast<platform::ui::Widget&>(temp).clone();
    row->setVisible(true);
    row->setName("offer" + toText(offer.value("Id", Value())));
    const double discount = readNumber(offer.value("Discount", Value(0))).value_or(0);
    auto* tips = dynamic_cast<platform::ui::ImageView*>(row->findByName("tips"));
    auto* explain = row->findByName<platform::ui::Text>("explain");
    views::setLabel(explain, discountText(offer));
    views::show(tips, discount > 0);
    // Values above 0 and up to 0.5 get the red badge and matching outline: 0.5 does, 0.6 keeps the
    // template's look, and 0 hides the badge.
    if (discount > 0 && discount <= 0.5) {
        if (tips)
            tips->loadTexture("tex/common/shop/red_tips.png");
        if (explain) {
            explain->enableOutline(platform::Color4B{200, 30, 20, 255}, 2);
            explain->enableShadow(platform::Color4B{120, 0, 0, 255});
        }
    }
    views::setLabel(row->findByName<platform::ui::Text>("surp_num"), surpText(offer));
    if (const auto piece = progression::readIdCount(offer.value("Content", Value()))) {
        if (auto icon = pieceIcon(piece->first)) {
            icon->setPosition(row->getContentSize().width / 2, row->getContentSize().height / 2 + 15.0f);
            row->addChild(icon, 2.0f, "itemIcon");
        }
        views::setLabel(row->findByName<platform::ui::Text>("num"), "x" + std::to_string(piece->second));
    }
    fillBuyButton(*row, offer, true);
    return row;
}

std::shared_ptr<platform::Node> shopView::packageRow(const Value& offer, platform::Node& temp)
{
    auto row = static_cast<platform::ui::Widget&>(temp).clone();
    row->setVisible(true);
    row->setName("offer" + toText(offer.value("Id", Value())));
    const double discount = readNumber(offer.value("Discount", Value(0))).value_or(0);
    auto* tips = row->findByName("tips");
    views::show(tips, discount > 0);
    views::setLabel(views::labelIn(tips, "text"), discountText(offer));
    views::setLabel(row->findByName<platform::ui::Text>("surp_num"), surpText(offer));
    const Value& gift = cfg.getInfoById(cfg.fileName.giftPackage, offer.value("Content", Value()));
    views::setLabel(row->findByName<platform::ui::Text>("title"), views::tx(gift.value("Name", Value())));
    std::vector<std::pair<long long, long long>> pieces;
    // The gift's Content is a list such as "201_5|202_1|203_2". Entries that do not read as an id
    // with a count are left out, so they do not affect the split into columns.
    for (const auto& entry : splitText(toText(gift.value("Content", Value(""))), '|'))
        if (const auto p = progression::readIdCount(Value(entry)))
            pieces.push_back(*p);
    // Two columns: the first takes the pieces up to half their number, the second the rest.
    const float w = row->getContentSize().width;
    const float mid = row->getContentSize().height / 2 + 20.0f;
    // The division rounds down, so an odd piece goes to the second column: three pieces split into
    // 1 and 2, and a single piece into 0 and 1.
    const std::size_t firstColumn = pieces.size() / 2;
    NodeList columns[2];
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        auto plate = ui::sprite("tex/common/shop/xiaoyuand9.png");
        if (!plate)
            continue;
        plate->setScale(0.8f);
        plate->setName("piece" + std::to_string(i + 1));
        if (auto icon = pieceIcon(pieces[i].first)) {
            icon->setScale(0.7f);
            icon->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
            plate->addChild(icon, 1.0f, "icon");
        }
        auto count = ui::ttfLabel(20, "x" + std::to_string(pieces[i].second), platform::Vec2{1.0f, 0.0f}, platform::Color3B{58, 26, 0});
        count->setPosition(plate->getContentSize().width, 0.0f);
        plate->addChild(count, 2.0f, "num");
        row->addChild(plate, 2.0f);
        columns[i < firstColumn ? 0 : 1].push_back(plate);
    }
    sort_center_y(columns[0], 10.0f, w * 0.3f, mid);
    // With nothing in the first column, as with a single piece, the second moves to the middle of
    // the row instead of 0.7 of its width.
    sort_center_y(columns[1], 10.0f, columns[0].empty() ? w * 0.5f : w * 0.7f, mid);
    fillBuyButton(*row, offer, false);
    return row;
}

void shopView::buildTab(bool items)
{
    isShowItem = items;
    auto* itemBt = views::widget(nodes, "item_bt");
    auto* packageBt = views::widget(nodes, "package_bt");
    // The disabled item_bt marks the tab shown; the other place holds package_bt.
    if (itemBt && packageBt) {
        // On the package tab item_bt stands at btPos2 with the package caption, and package_bt at
        // btPos1 with the item caption. On the item tab places and captions are the other way
        // round.
        itemBt->setPosition(items ? btPos1 : btPos2);
        packageBt->setPosition(items ? btPos2 : btPos1);
        views::setLabel(views::labelIn(itemBt, "text"), views::tx(items ? "itemShopTitle" : "package"));
        auto* caption = views::labelIn(packageBt, "text");
        views::setLabel(caption, views::tx(items ? "package" : "itemShopTitle"));
        ui::textScale(caption, 72.0, true);
    }
    if (!list)
        return;
    // Both the list and nodeList refer to the rows of the previous tab, so both are emptied before
    // new ones are made.
    list->removeAllChildren();
    nodeList.clear();
    auto* temp = views::find(nodes, items ? "temp_item" : "temp_package");
    const Value* rows = cfg.getAllData(cfg.fileName.shopConfig);
    if (!temp || !rows)
        return;
    std::vector<Value> offers;
    for (const Value& row : *rows) {
        if (readInteger(row.value("Type", Value())) != (items ? kItemType : kPackageType))
            continue;
        Value offer = row;
        // Writes the limit into the copy as a whole number, with -1 for a missing or unreadable
        // one; the config row itself stays unchanged.
        offer["limit"] = readInteger(row.value("limit", Value(-1))).value_or(-1);
        offers.push_back(std::move(offer));
    }
    // Offers with equal Sort, including those without one, which count as 0, keep their order from
    // the table.
    std::stable_sort(offers.begin(), offers.end(), [](const Value& a, const Value& b) {
        return readNumber(a.value("Sort", Value(0))).value_or(0) < readNumber(b.value("Sort", Value(0))).value_or(0);
    });
    DoubleSortArgs grid;
    grid.scrov = list;
    grid.widthNum = items ? 4 : 3;
    grid.interval_x = items ? 14.0f : 18.0f;
    grid.interval_y = 14.0f;
    for (const Value& offer : offers) {
        auto row = items ? itemRow(offer, *temp) : packageRow(offer, *temp);
        list->addChild(row);
        nodeList.push_back(row);
        grid.nodeList.push_back(row);
    }
    scro_double_sort(grid);
    list->jumpToTop();
    // The distance the list can scroll: an inner height of 1400 in a view of 800 gives 600.
    // Content that fits gives 0, and updateSlider then leaves the thumb alone.
    _sHeight = std::max(0.0f, list->getInnerContainerSize().height - list->getContentSize().height);
    // Set here directly, since updateSlider does nothing for a list that cannot scroll and the
    // thumb could keep its place from the other tab.
    if (auto* thumb = views::find(nodes, "slider"))
        thumb->setPositionY(_initY + _sliderH);
}

void shopView::buy(const Value& offer, platform::Node& rowNode)
{
    // Real-money purchases are only started here, and the row is not redrawn. For the others the
    // result is known at once, so a limited offer gets its new remaining count in place, without
    // rebuilding the tab. isShowItem matches the tapped row because the rows shown belong to the
    // current tab.
    if (shopData::isRealMoney(offer)) {
        _data->buyRMB(offer, isShowItem ? shopData::kPayItem : shopData::kPayPackage);
        return;
    }
    const bool bought = isShowItem ? _data->buyItem(offer) : _data->buyPackage(offer);
    if (bought && readInteger(offer.value("limit", Value(-1))).value_or(-1) != -1)
        views::setLabel(rowNode.findByName<platform::ui::Text>("surp_num"), surpText(offer));
}

// package_bt carries the caption of the tab that is not shown, so tapping it switches over in
// either direction. The disabled item_bt needs no case.
void shopView::buttonClickEvent(platform::ui::Widget& button)
{
    const std::string name = button.getName();
    if (name == "mask" || name == "exit_bt")
        layerSkip(C_::layerName::shop, false);
    else if (name == "package_bt")
        buildTab(!isShowItem);
}

// --- diamond shop ----------------------------------------------------------------------------

void shopDiamonView::showEvent(const Value&)
{
    // The rows show no remaining counts, so later openings keep those made the first time.
    if (node)
        return;
    auto handler = std::dynamic_pointer_cast<ButtonEventHandler>(shared_from_this());
    if (!views::loadLayerLayout(*this, kLayout, nodes))
        return;
    views::bind(nodes, {"exit"}, handler, true);
    if (textCfg.isEn())
        if (auto* title = dynamic_cast<platform::ui::ImageView*>(views::find(nodes, "title_img2")))
            title->loadTexture("tex/common/shop/FortuneCatStore.png");
    list = dynamic_cast<platform::ui::ScrollView*>(views::find(nodes, "scrollView"));
    auto* temp = dynamic_cast<platform::ui::Widget*>(views::find(nodes, "item_img"));
    const Value* rows = cfg.getAllData(cfg.fileName.shopConfig);
    if (!list || !temp || !rows)
        return;
    list->setScrollBarEnabled(false);
    DoubleSortArgs grid;
    grid.scrov = list;
    grid.widthNum = 3;
    grid.interval_x = 20.0f;
    grid.interval_y = 16.0f;
    auto shop = shopData::getInstance();
    for (const Value& offer : *rows) {
        if (readInteger(offer.value("Type", Value())) != shopType)
            continue;
        auto row = temp->clone();
        row->setVisible(true);
        row->setName("name_" + toText(offer.value("Id", Value())));
        const Value* res = cfg.getInfoByIndex(cfg.fileName.elemResCfg, offer.value("Discount_icon", Value()));
        if (auto* img = row->findByName<platform::ui::ImageView>("zuanshi_img"); img && res && res->is_object())
            img->loadTexture("tex/common/shop/" + toText(res->value("Icon", Value(""))) + ".png");
        if (const auto piece = progression::readIdCount(offer.value("Content", Value())))
            views::setLabel(row->findByName<platform::ui::Text>("reward_txt"), "x" + std::to_string(piece->second));
        const auto bonus = progression::readIdCount(offer.value("Give", Value("")));
        auto* badge = row->findByName("zeng_img");
        // The badge shows only when Give reads as an id with a count; its two labels are filled
        // just then.
        views::show(badge, bonus.has_value());
        if (bonus) {
            views::setLabel(views::labelIn(badge, "z_txt"), "x" + std::to_string(bonus->second));
            views::setLabel(views::labelIn(badge, "zeng_txt"), views::tx("zeng"));
        }
        auto* buyBtn = row->findByName<platform::ui::Button>("buy_btn");
        views::setLabel(views::labelIn(buyBtn, "txt"), dollarOf(offer));
        if (buyBtn) {
            buyBtn->setPressedActionEnabled(false);
            buyBtn->setSwallowTouches(false);
            // Needs neither the row nor the layer, as nothing is redrawn after the tap; the
            // callback carries shopData and its own copy of the offer.
            buttonClick(buyBtn, [shop, offer](platform::ui::Widget&) { shop->buyRMB(offer, shopData::kPayDiamond); });
        }
        list->addChild(row);
        nodeList.push_back(row);
        grid.nodeList.push_back(row);
    }
    scro_double_sort(grid);
    list->jumpToTop();
}

void shopDiamonView::buttonClickEvent(platform::ui::Widget& button)
{
    const std::string name = button.getName();
    if (name == "mask" || name == "exit")
        layerSkip(C_::layerName::shop_diamon, false);
}

} // namespace game
