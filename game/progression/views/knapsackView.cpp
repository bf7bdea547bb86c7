/*
 * Shows the bag as a grid with one cell for each item stack. showEvent adds cells for stacks that
 * have none yet, and updateView then refreshes the counts and arranges the grid by the stacks'
 * order. Cells are kept between openings and found again by a name made from the stack's key; the
 * deleteItemOnBag event removes them one at a time. Everything depends on list, which stays null
 * until build has loaded the layout.
 */
#include "game/progression/views/knapsackView.h"

#include <algorithm>

#include "game/progression/Item.h"
#include "game/progression/knapsackData.h"
#include "game/progression/views/ViewKit.h"
#include "game/layers/layerSkip.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "game/shell/ui/ListSort.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/UiKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
constexpr float kCell = 108.0f;
constexpr float kGapX = 6.0f;
constexpr float kGapY = 12.0f;
constexpr float kRibbon = 52.0f; // the corner ribbon, drawn larger

std::shared_ptr<knapsackData> theBag() { return knapsackData::getInstance(); }
} // namespace

// The one link between a stack and its cell: key 12 gives "item12". Adding, finding and deleting
// cells must all go through it.
std::string knapsackView::cellName(const Value& key) { return "item" + toText(key); }

void knapsackView::init_ctor()
{
    isNeedAction = true;
    // Registered before the layout exists, so events can arrive before the first opening. Both
    // handlers therefore cope with a null list, and the weak pointer lets the layer be freed.
    std::weak_ptr<knapsackView> weak = std::static_pointer_cast<knapsackView>(shared_from_this());
    G_event->add("updateKnapsackView", [weak](const EventArgs&) {
        // A hidden layer skips the update, because showEvent refreshes the grid at the next
        // opening.
        if (auto layer = weak.lock(); layer && layer->isVisible())
            layer->updateView();
    });
    G_event->add("deleteItemOnBag", [weak](const EventArgs& args) {
        auto layer = weak.lock();
        const Value* key = args.get<Value>(0);
        // Accepts the key as a Value or as a plain number; with no argument it becomes an empty
        // Value.
        Value k = key ? *key : (args.has(0) ? Value(args.num<long long>(0)) : Value());
        if (layer && layer->list)
            if (auto* cell = layer->list->getChildByName(cellName(k)))
                cell->removeFromParent();
    });
}

void knapsackView::build()
{
    auto handler = std::dynamic_pointer_cast<ButtonEventHandler>(shared_from_this());
    if (!views::loadLayerLayout(*this, kLayout, nodes))
        return;
    views::bind(nodes, {"exit_bt"}, handler, true);
    list = dynamic_cast<platform::ui::ScrollView*>(views::find(nodes, "ScrollView"));
    if (list)
        list->setScrollBarEnabled(false);
    views::show(views::find(nodes, "ornament_bt"), false);
    views::setLabel(views::labelIn(views::find(nodes, "item_bt"), "text"), views::tx("item"));
}

void knapsackView::showEvent(const Value&)
{
    if (!node)
        build();
    if (!list)
        return;
    auto bag = theBag();
    // Only missing cells are built. A cell from an earlier opening is kept, and updateView brings
    // its count up to date.
    for (const auto& [key, item] : bag->getItemList()) {
        if (!list->getChildByName(cellName(key)))
            addCell(*item);
    }
    updateView();
    auto* bg = views::find(nodes, "bg");
    auto* empty = bg ? bg->getChildByName("notItemTips") : nullptr;
    // The "nothing here" picture is made once and then found by name; only its visibility changes
    // from one opening to the next.
    if (bg && !empty) {
        if (auto picture = ui::sprite("tex/common/zwnr.png")) {
            picture->setPosition(bg->getContentSize().width / 2, bg->getContentSize().height / 2);
            bg->addChild(picture, 5.0f, "notItemTips");
            empty = picture.get();
        }
    }
    views::show(empty, bag->isEmpty());
}

// Builds a stack's cell: frame, icon button, count badge and, for an item with times set, a corner
// ribbon. The count stays blank until updateView fills it in.
void knapsackView::addCell(Item& item)
{
    auto cell = ui::sprite9Sacle("tex/common/bag/bg1.png", {40, 40, 80, 80}, platform::Size{kCell, kCell});
    if (!cell)
        return;
    cell->setName(cellName(item.indexId));
    const auto icon = ui::getIconFilePath(Value(item.id));
    auto button = platform::ui::Button::create();
    button->loadTextureNormal(icon.path, icon.fromSheet);
    button->setScale(0.8f);
    button->setPosition(kCell / 2, kCell / 2);
    // Lets a drag that begins on an icon still scroll the list.
    button->setSwallowTouches(false);
    // The cell owns the button and the button owns this callback, so a strong pointer to the cell
    // would keep it alive for good. If the stack is gone, a tap still restores the size but opens
    // no tip.
    std::weak_ptr<platform::Node> weakCell = cell;
    std::weak_ptr<Item> weakItem = std::static_pointer_cast<Item>(item.shared_from_this());
    button->addTouchEventListener([weakCell, weakItem](platform::ui::Widget&, platform::ui::TouchEventType type) {
        auto c = weakCell.lock();
        if (!c)
            return;
        if (type == platform::ui::TouchEventType::Began) {
            c->setScale(0.9f);
        } else if (type == platform::ui::TouchEventType::Canceled) {
            // A cancelled touch restores the size without sound or tip.
            c->setScale(1.0f);
        } else if (type == platform::ui::TouchEventType::Ended) {
            c->setScale(1.0f);
            playEffect("1003");
            if (auto stack = weakItem.lock())
                ui::itemTips(std::static_pointer_cast<ui::BagItem>(stack), std::nullopt, false, std::nullopt);
        }
    });
    cell->addChild(button);

    if (auto badge = ui::sprite("tex/common/bag/yuan_900.png")) {
        badge->setScale(0.4f);
        badge->setPosition(kCell - 18.0f, 18.0f);
        // The badge is scaled to 0.4, so a font size of 32 appears as 12.8 in the cell.
        auto count = ui::ttfLabel(16 * 2);
        count->setPosition(badge->getContentSize().width / 2, badge->getContentSize().height / 2);
        badge->addChild(count, 0.0f, "numTx");
        cell->addChild(badge, 10.0f, "numBg");
    }
    if (item.times) {
        if (auto ribbon = ui::sprite("tex/common/bag/lan_.png")) {
            const float w = ribbon->getContentSize().width;
            // A ribbon 104 wide gets scale 52 / 104 = 0.5. Its text is a child and shrinks with
            // it, so the font becomes 16 / 0.5 = 32 and the width limit 66 / 0.5 = 132. A width of
            // 0 falls back to scale 1, which avoids dividing by zero.
            const float scale = w > 0 ? kRibbon / w : 1.0f;
            ribbon->setScale(scale);
            ribbon->setPosition(24.0f, kCell - 24.0f);
            // Sized in the cell's units: 16 points, fitted to 66.
            auto text = ui::ttfLabel(static_cast<int>(16 / scale), views::tx("limit"), std::nullopt, platform::Color3B{90, 40, 0});
            text->setRotation(-37.0f);
            text->setPosition(w / 2, ribbon->getContentSize().height / 2);
            ui::textScale(text.get(), 66.0 / scale, true);
            ribbon->addChild(text);
            cell->addChild(ribbon, 10.0f, "timeIcon");
        }
    }
    item.setNode(cell);
    list->addChild(cell);
}

void knapsackView::updateView()
{
    if (!list)
        return;
    // Sorted in a separate vector, since the bag's own list is ordered by key.
    std::vector<std::shared_ptr<Item>> stacks;
    for (const auto& [key, item] : theBag()->getItemList())
        stacks.push_back(item);
    // Ties by key (the map's order), so the grid never reshuffles between redraws.
    std::stable_sort(stacks.begin(), stacks.end(), [](const auto& a, const auto& b) { return a->order < b->order; });
    if (stacks.empty())
        return;
    DoubleSortArgs grid;
    grid.scrov = list;
    grid.widthNum = kPerRow;
    grid.interval_x = kGapX;
    grid.interval_y = kGapY;
    for (const auto& stack : stacks) {
        auto* cell = list->getChildByName(cellName(stack->indexId));
        // Cells are made only in showEvent, so a stack without one is left out of the grid.
        if (!cell)
            continue;
        if (auto* count = cell->findByName<platform::ui::Text>("numTx")) {
            count->setString(std::to_string(stack->getNum()));
            // Divided by the badge's scale of 0.4: 75 units inside the badge are 30 in the cell.
            ui::textScale(count, 30.0 / 0.4, true);
        }
        grid.nodeList.push_back(cell->shared_from_this());
    }
    scro_double_sort(grid);
}

void knapsackView::buttonClickEvent(platform::ui::Widget& button)
{
    const std::string& name = button.getName();
    // The background closes the layer just as the exit button does.
    if (name == "mask" || name == "exit_bt")
        layerSkip(C_::layerName::knapsack, false);
}

} // namespace game
