/*
 * Draws the prize wheel and runs its spin, the duel that some spins lead to, and the explanation
 * and purchase pop-ups. A tap on the start button only asks TurntableData for a spin; the wheel
 * turns when the "startTurntableAction" event comes back, and spinEnded then grants the item or
 * starts the duel. State changes arrive through two more events, which lead to updateItems and
 * refresh. Pop-ups share one input mask, raised while they are open and made transparent during a
 * spin. Callbacks hold the view weakly, so a late timer or event does nothing after it is gone.
 */
#include "game/events/TurntableView.h"

#include <cmath>

#include "game/events/LayerKit.h"
#include "game/events/TurntableData.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/shell/Constants.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/LayoutUt.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/UiKit.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/scene/Ease.h"
#include "platform/sprite/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadialProgress.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"

namespace game {

namespace {
constexpr std::uint8_t kDarkMask = 160;
constexpr const char* kSlotIcon = "itemicon";
constexpr const char* kDuelFrame = "tex/common/turntable/frame.png";
constexpr const char* kDuelLock = "tex/common/turntable/lock.png";
constexpr float kExplainWrap = 182.0f;

long long number(const Value& row, const char* key) { return readInteger(row.value(key, Value())).value_or(0); }

// A child label of the owner, passing a null owner through as null, so the result of a failed find
// can be handed in directly.
platform::ui::Text* label(platform::Node* owner, std::string_view name = "text")
{
    return owner ? owner->getChildByName<platform::ui::Text>(name) : nullptr;
}
} // namespace

std::shared_ptr<TurntableView> TurntableView::create()
{
    // build() runs after make_shared and not in a constructor, because it calls self(), which
    // needs a shared_ptr owner.
    auto view = std::make_shared<TurntableView>();
    view->build();
    return view;
}

std::shared_ptr<TurntableView> TurntableView::self()
{
    return std::static_pointer_cast<TurntableView>(shared_from_this());
}

// How far to turn so that the wheel stops on slot `index`, counted from 1, whatever angle it
// starts from. The part 360 - r first completes the current turn, and stop then leads to the slot,
// at 45 degrees each. From 90 degrees to slot 3 that is 270 + 270 = 540 on top of rotateInitNum;
// from 0 to slot 8 it is 0 + 45.
float TurntableView::spinDegrees(float rotation, int index)
{
    float r = std::fmod(rotation, 360.0f);
    // fmod keeps the sign of its input, so -90 becomes 270 here.
    if (r < 0.0f)
        r += 360.0f;
    // A wheel at rest counts as a completed turn; with r at 0 the sum below would add a needless
    // full circle.
    if (r == 0.0f)
        r = 360.0f;
    const float stop = 360.0f - 45.0f * static_cast<float>(index - 1);
    return rotateInitNum + (360.0f - r) + stop;
}

// Reads the purchase count out of a text field, skipping whatever is not a digit: "12a3" gives
// 123, "0" gives 0, and a text without digits gives 1.
long long TurntableView::countOf(const std::string& field)
{
    long long n = 0;
    bool any = false;
    for (char c : field) {
        if (c < '0' || c > '9')
            continue;
        any = true;
        n = n * 10 + (c - '0');
        // Leaves the loop at the eighth significant digit, so a long text cannot overflow n.
        if (n > 9'999'999)
            break; // the field holds at most 7 characters
    }
    return any ? n : 1;
}

void TurntableView::build()
{
    // Comes first, because the label binding, updateItems and refresh further down all read it.
    data = TurntableData::getInstance();
    const auto visible = platform::Director::getInstance().getVisibleSize();
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(visible);
    setPosition(visible.width / 2, visible.height / 2);
    setVisible(false);

    auto handler = std::static_pointer_cast<ButtonEventHandler>(self());
    m_panel = events::buildPanel(*this, nodeAr, handler, kLayout, &mask_);
    if (mask_) {
        // Both masks have a child called "mask", and buttonClickEvent goes by name. Renamed, a tap
        // on the backdrop closes the whole view, while a tap on the input mask below closes only a
        // pop-up.
        if (auto* shade = mask_->getChildByName<platform::ui::Widget>("mask"))
            shade->setName("mask_exit");
    }
    mask = ui::craeteMask();
    if (mask) {
        // Depth 3 puts it over the panel at 2 and under the pop-ups, which are added at 4 and
        // above.
        addChild(mask, 3.0f, "input_mask");
        if (auto* shade = mask->getChildByName<platform::ui::Widget>("mask"))
            clickEvent(shade, handler, false);
        mask->setVisible(false);
    }
    if (!m_panel)
        return;
    events::bindButtons(*this, nodeAr, {"turnBt", "doubt_bt", "explain_bt", "pointerView", "exit_bt"}, true);
    events::setText(events::find<platform::ui::Text>(nodeAr, "title"), getUITx("turntable").value_or(""));
    view = events::find(nodeAr, "bg");
    // The pointer goes one step above the wheel background and the frame two steps, so the turning
    // wheel stays beneath both.
    if (auto* pointer = events::find(nodeAr, "pointerView"))
        pointer->setLocalZOrder(view ? view->getLocalZOrder() + 1.0f : 1.0f);
    if (auto* surp = events::find(nodeAr, "surp_num"))
        surp->setVisible(false);
    if (auto* frame = events::find(nodeAr, "frame")) {
        frame->setLocalZOrder(view ? view->getLocalZOrder() + 2.0f : 2.0f);
        if (auto* place = events::find(nodeAr, "award_loading")) {
            // The progress ring takes the position and depth of the layout's own node, which
            // serves only as a marker and is then hidden.
            award_loading = ui::create_count_down_round("tex/common/turntable/mid_b2.png");
            if (award_loading) {
                award_loading->setScale(0.85f);
                award_loading->setPosition(place->getPosition());
                frame->addChild(award_loading, place->getLocalZOrder(), "award_loading_ring");
            }
            place->setVisible(false);
        }
    }
    if (auto* turn = events::find(nodeAr, "turnBt")) {
        btTime = ui::ttfLabel(20);
        btTime->setTextColor({255, 71, 51, 255});
        btTime->setPosition(turn->getContentSize().width / 2, turn->getContentSize().height / 2);
        turn->addChild(btTime, 5.0f, "btTime");
        // TurntableData keeps this label and writes the remaining time into it on each tick of a
        // running cooldown; the view itself never sets its text.
        data->bindTiemNode(btTime);
    }
    // The listeners capture a weak pointer, as a strong one would let the event manager keep the
    // view alive.
    std::weak_ptr<TurntableView> weak = self();
    auto on = [weak](std::string_view event, void (TurntableView::*fn)()) {
        if (G_event)
            G_event->add(event, [weak, fn](const EventArgs&) {
                if (auto v = weak.lock())
                    ((*v).*fn)();
            });
    };
    on("startTurntableAction", &TurntableView::startAction);
    on("updateTurntableItemView", &TurntableView::updateItems);
    on("initTurntableSrViwe", &TurntableView::refresh);
    // State that arrived before this view was built has already sent its events, so both redraws
    // are run once by hand.
    updateItems();
    refresh();
}

void TurntableView::show()
{
    setVisible(true);
    refresh();
}

void TurntableView::close() { setVisible(false); }

// Shows or hides the input mask. With dark false it is fully transparent yet still in place, which
// is how it is used while the wheel turns.
void TurntableView::setMask(bool shown, bool dark)
{
    if (!mask)
        return;
    mask->setVisible(shown);
    if (auto* shade = mask->getChildByName<platform::ui::Panel>("mask"))
        shade->setBackGroundColorOpacity(dark ? kDarkMask : 0);
}

void TurntableView::setButtonImage(const char* name, const char* path)
{
    if (auto* b = events::find<platform::ui::Button>(nodeAr, name))
        b->loadTextureNormal(path);
}

void TurntableView::refresh()
{
    events::setText(events::find<platform::ui::Text>(nodeAr, "pointer_num"), data->getAwardNumTx());
    // 5 spins of 20 fill a quarter of the ring, as the rate is already in percent.
    if (award_loading)
        award_loading->setPercent(static_cast<float>(data->getAwardRate()));
    if (auto* num = events::find<platform::ui::Text>(nodeAr, "num")) {
        num->setString("x" + std::to_string(qz.G_player ? qz.G_player->getDoubleTru() : 0));
        ui::textScale(num, 44.0, true);
    }
    setButtonImage("turnBt", data->isCanStart() ? "tex/common/button/Start.png" : "tex/common/button/trun_time_bt.png");
    // Double mode cannot outlive its items: once the player holds none, the mode is switched off
    // and the button goes back to its single look.
    if (data->getIsDoubleTur() && (!qz.G_player || qz.G_player->getDoubleTru() <= 0)) {
        data->setIsDoubleTur(false);
        setButtonImage("doubt_bt", "tex/common/button/one_bt.png");
        if (auto* text = label(events::find(nodeAr, "doubt_bt")))
            text->setVisible(false);
    }
}

void TurntableView::updateItems()
{
    // The wheel returns to 0 with each slot update, so the icons sit at their layout positions and
    // the next spin starts from there.
    if (view)
        view->setRotation(0.0f);
    if (auto* pointer = events::find(nodeAr, "pointerView"))
        pointer->setRotation(0.0f);
    setMask(false, false);
    const auto& slots = data->getData();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // The layout counts its positions from 1, so slot 0 goes to "item_pos_1". A slot without a
        // position node is skipped.
        auto* pos = view ? view->getChildByName("item_pos_" + std::to_string(i + 1)) : nullptr;
        if (!pos)
            continue;
        const Value& slot = slots[i];
        const long long id = number(slot, "ItemId");
        const long long count = number(slot, "Number");
        const bool duel = number(slot, "SecondType") == C_::itemType::playerPk;
        const auto size = pos->getContentSize();
        auto* old = pos->getChildByName(kSlotIcon);
        // The tag records what an icon shows: the item id, or -1 for a duel. An icon whose tag
        // still matches is kept and only its count is rewritten, so an unchanged wheel is not
        // rebuilt.
        if (old && old->getTag() == (duel ? -1 : static_cast<int>(id))) {
            if (!duel)
                events::setText(old->getChildByName<platform::ui::Text>("num"), "x" + std::to_string(count));
            continue;
        }
        // The old icon leaves before the new one is added under the same name, so the next
        // getChildByName finds the new one.
        if (old)
            pos->removeChildByName(kSlotIcon);
        std::shared_ptr<platform::Node> icon;
        if (duel) {
            icon = ui::sprite(kDuelFrame);
            if (icon) {
                if (auto lock = ui::sprite(kDuelLock)) {
                    lock->setPosition(icon->getContentSize().width / 2, icon->getContentSize().height / 2);
                    icon->addChild(lock);
                }
                // Must match the -1 tested above, or the duel icon would be rebuilt on every
                // update.
                icon->setTag(-1);
            }
        } else if (auto button = ui::createClickIcon(Value(id), true)) {
            button->setScale(0.8f);
            auto num = ui::ttfLabel(16, "x" + std::to_string(count), std::nullopt, platform::Color3B{91, 58, 30});
            num->setPosition(button->getContentSize().width / 2, -15.0f);
            button->addChild(num, 1.0f, "num");
            button->setTag(static_cast<int>(id));
            icon = button;
        }
        if (!icon)
            continue;
        icon->setPosition(size.width / 2, size.height / 2);
        pos->addChild(icon, 1.0f, kSlotIcon);
    }
    auto* pointer = events::find<platform::ui::Widget>(nodeAr, "pointerView");
    // With award type 1 an item button stands in for the pointer. The pointer is hidden but not
    // removed, because it supplies the parent, position and depth, and returns when the type
    // changes.
    if (data->getAwardType() == 1) {
        if (pointer)
            pointer->setVisible(false);
        // The check on awardIcon keeps repeated updates from stacking several buttons on one spot.
        if (!awardIcon && pointer && pointer->getParent()) {
            awardIcon = ui::button("tex/common/icon/item/101005.png");
            awardIcon->setName("awardIcon");
            awardIcon->setPosition(pointer->getPosition());
            pointer->getParent()->addChild(awardIcon, pointer->getLocalZOrder());
            clickEvent(awardIcon.get(), std::static_pointer_cast<ButtonEventHandler>(self()), true);
        }
    } else {
        if (pointer)
            pointer->setVisible(true);
        if (awardIcon) {
            awardIcon->removeFromParent(true);
            awardIcon.reset();
        }
    }
}

void TurntableView::startAction()
{
    // Guard first: a repeated start turns the wheel once and counts one spin.
    setMask(true, false);
    if (isRuning || !view)
        return;
    isRuning = true;
    if (G_event)
        G_event->send("playTurntableTask", 1);
    // The prize is the last slot, so the slot count doubles as its index: with eight slots the
    // wheel stops on the eighth.
    const float degrees = spinDegrees(view->getRotation(), data->getCurPumpIndex());
    std::weak_ptr<TurntableView> weak = self();
    // spinEnded is the second step of the sequence, so it runs only after the eased turn is
    // complete.
    platform::runAction(*view, platform::Sequence::create({
        platform::Ease::create(platform::RotateBy::create(rotationTimes, degrees), platform::EaseKind::InOut, 2.5f),
        platform::CallFunc::create([weak] {
            if (auto v = weak.lock())
                v->spinEnded();
        }),
    }));
}

void TurntableView::spinEnded()
{
    setMask(false, false);
    // Read before refresh(), which switches double mode off when this spin used up the last item;
    // read afterwards, such a prize would not be doubled.
    const bool doubled = data->getIsDoubleTur();
    refresh();
    // Cleared before the prize or the duel is handled, so the next start event is accepted again.
    isRuning = false;
    // A duel pays no item here: its outcome and gold came with the spin reply and are shown at the
    // end of the duel.
    if (data->getCurPumpingItemType() == C_::itemType::playerPk)
        runDuel();
    else
        data->grantPrize(doubled);
}

void TurntableView::runDuel()
{
    if (G_event)
        G_event->send("playPkTask", 1);
    setMask(true, true);
    pkNode = ui::loadLyt(kPkLayout);
    // Asks for the next wheel while the duel plays. The state reply does not write winOrLost or
    // getCoin, so the result shown later is still that of this spin.
    data->getServerData();
    if (!pkNode)
        return;
    pkNode->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    layoutUt::getScale(*pkNode);
    for (auto name : {"action_1", "action_2", "action_3"})
        if (auto* n = pkNode->findByName(name))
            n->setVisible(false);
    // Both sides use the same child names, so the marks are looked up within each side and not
    // across the whole layout.
    for (auto side : {"left_bg", "right_bg"})
        if (auto* s = pkNode->findByName(side))
            for (auto name : {"win_bg", "win_icon", "lose_bg", "lose_icon"})
                if (auto* n = s->getChildByName(name))
                    n->setVisible(false);
    addChild(pkNode, 9.0f, "pkNode");
    showDuelStep(1);
}

// Plays the duel as a chain of timers. Steps 1 to 3 each wait 0.15 seconds, show one "action_"
// node and start the next step; step 4 marks the winner and waits 1.5 seconds before the result.
// From the first call to the result that is 4 * 0.15 + 1.5 = 2.1 seconds.
void TurntableView::showDuelStep(int step)
{
    std::weak_ptr<TurntableView> weak = self();
    m_duel = delayTrigger(0.15, [weak, step] {
        // The view or the duel node may be gone by the time the timer fires, and the chain then
        // simply ends.
        auto v = weak.lock();
        if (!v || !v->pkNode)
            return;
        if (step <= 3) {
            for (int i = 1; i <= 3; ++i)
                if (auto* n = v->pkNode->findByName("action_" + std::to_string(i)))
                    n->setVisible(i == step);
            v->showDuelStep(step + 1);
            return;
        }
        const bool won = v->data->getWinOrLostAndCoin().first == 0;
        auto mark = [&](const char* side, bool winner) {
            if (auto* s = v->pkNode->findByName(side)) {
                for (auto name : {"win_bg", "win_icon"})
                    if (auto* n = s->getChildByName(name))
                        n->setVisible(winner);
                for (auto name : {"lose_bg", "lose_icon"})
                    if (auto* n = s->getChildByName(name))
                        n->setVisible(!winner);
            }
        };
        // The player stands on the left: a win lights the left side's win marks and the right
        // side's lose marks, and a loss does the reverse.
        mark("left_bg", won);
        mark("right_bg", !won);
        v->m_duel = delayTrigger(1.5, [weak] {
            if (auto w = weak.lock())
                w->showDuelResult();
        });
    });
}

void TurntableView::showDuelResult()
{
    // The duel node goes first, so the result panel does not open on top of it.
    if (pkNode) {
        pkNode->removeFromParent(true);
        pkNode.reset();
    }
    endNode = ui::loadLyt(kEndLayout);
    if (!endNode)
        return;
    endNode->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    layoutUt::getScale(*endNode);
    const auto [result, gold] = data->getWinOrLostAndCoin();
    auto* rays = endNode->findByName("bg_rata");
    // Only a win swaps pictures and turns the rays, one circle in 5 seconds. Otherwise the
    // layout's own pictures stay, and the rays and background are hidden.
    if (result == 0) {
        if (auto* t = endNode->findByName<platform::ui::ImageView>("titile"))
            t->loadTexture("tex/common/turntable/win.png");
        if (auto* w = endNode->findByName<platform::ui::ImageView>("win_lose"))
            w->loadTexture("tex/common/turntable/win_coin.png");
        if (rays)
            platform::runAction(*rays, platform::RepeatForever::create(platform::RotateBy::create(5.0f, 360.0f)));
    } else {
        if (rays)
            rays->setVisible(false);
        if (auto* bg = endNode->findByName("bg"))
            bg->setVisible(false);
    }
    events::setText(endNode->findByName<platform::ui::Text>("icon_num"), std::to_string(gold));
    // Stays until the input mask is tapped, which buttonClickEvent handles by removing endNode.
    addChild(endNode, 10.0f, "endNode");
}

void TurntableView::showExplain()
{
    setMask(true, true);
    expNode = ui::loadLyt(kExplainLayout);
    if (!expNode)
        return;
    expNode->setName("expNode");
    expNode->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    // The fitted scale is remembered, because the node is set to 0 below and grows back to exactly
    // this value.
    const float s = layoutUt::getScale(*expNode);
    const char* keys[] = {"trunExp1", "trunExp2", "trunExp3"};
    for (int i = 0; i < 3; ++i) {
        auto* img = expNode->findByName("img_" + std::to_string(i + 1));
        if (!img)
            continue;
        auto text = ui::ttfLabel(16, getUITx(keys[i]).value_or(""));
        text->setTextColor({48, 116, 176, 255});
        const auto size = img->getContentSize();
        // Text wider than 182 is anchored at its top left and wrapped to that width; shorter text
        // stays on one line, placed by the middle of the image.
        if (text->getContentSize().width > kExplainWrap) {
            text->setAnchorPoint({0.0f, 1.0f});
            text->setPosition(66.0f, size.height - 9.0f);
            img->addChild(text, 1.0f, "text");
            ui::textAutoLf(text.get(), 66.0f, kExplainWrap);
        } else {
            text->setPosition(size.width / 2 + 10.0f, size.height / 2);
            img->addChild(text, 1.0f, "text");
        }
    }
    if (auto* exit = expNode->findByName<platform::ui::Widget>("exit_bt")) {
        events::setText(label(exit), getUITx("understand").value_or(""));
        std::weak_ptr<TurntableView> weak = self();
        buttonClick(exit, [weak](platform::ui::Widget&) {
            if (auto v = weak.lock())
                v->closeExplain();
        }, true);
    }
    addChild(expNode, 4.0f);
    expNode->setScale(0.0f);
    platform::runAction(*expNode, platform::ScaleTo::create(0.1f, s));
}

// Reached from the pop-up's own button and from a tap on the mask; with no pop-up open it only
// lowers the mask.
void TurntableView::closeExplain()
{
    setMask(false, false);
    if (expNode) {
        expNode->removeFromParent(true);
        expNode.reset();
    }
}

void TurntableView::openBuy()
{
    setMask(true, true);
    buyNode = ui::loadLyt(kBuyLayout);
    if (!buyNode)
        return;
    buyNode->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    layoutUt::getScale(*buyNode);
    // The map holds plain pointers into buyNode, so entries from an earlier pop-up must go before
    // the new nodes are collected.
    buyNodes.clear();
    getAllChild(buyNode.get(), &buyNodes);
    const long long item = TurntableData::kDoubleItem;
    events::setText(events::find<platform::ui::Text>(buyNodes, "title"), getUITx("Shield").value_or(""));
    // The buy button has a child named "icon" too. If the map holds that one, it is the currency
    // picture and must not be replaced by the item.
    if (auto* place = events::find(buyNodes, "icon"); place && place->getParent() != events::find(buyNodes, "buy_bt"))
        events::placeIcon(*place, item, 1.0f);
    const auto price = qz.G_bag ? qz.G_bag->getPriceInfo(item) : knapsackData::PriceInfo{};
    // The currency and unit price are kept for as long as the pop-up is open: setBuyCount shows
    // the total from them and buyButton checks the funds with them.
    m_priceItem = price.currency1.value_or(TurntableData::kDiamond);
    m_unitPrice = price.amount1.value_or(0);
    if (auto* buy = events::find(buyNodes, "buy_bt")) {
        if (auto* icon = buy->getChildByName<platform::ui::ImageView>("icon")) {
            // Diamonds need no extra picture on the button; another currency shows its own icon.
            icon->setVisible(m_priceItem != TurntableData::kDiamond);
            if (m_priceItem != TurntableData::kDiamond)
                icon->loadTexture(ui::getIconFilePath(Value(m_priceItem)).path);
        }
    }
    if (auto* title = events::find(buyNodes, "titile_bg"); title && qz.G_bag) {
        auto desc = ui::ttfLabel(20, qz.G_bag->getItemDesc(Value(item)));
        desc->setTextColor({122, 74, 32, 255});
        desc->setAnchorPoint({0.0f, 1.0f});
        if (auto* bg = events::find(buyNodes, "bg")) {
            desc->setPosition(170.0f, title->getPositionY() - 60.0f);
            bg->addChild(desc, 2.0f, "desc");
            ui::textAutoLf(desc.get(), 170.0f, 201.0f);
        }
    }
    if (auto* field = events::find<platform::ui::TextField>(buyNodes, "TextField")) {
        field->setMaxLength(7);
        field->setMaxLengthEnabled(true);
        std::weak_ptr<TurntableView> weak = self();
        field->addEventListener([weak](platform::ui::TextField& f, platform::ui::TextField::EventType type) {
            auto v = weak.lock();
            if (!v)
                return;
            if (type == platform::ui::TextField::EventType::InsertText) {
                std::string digits;
                for (char c : f.getString())
                    if (c >= '0' && c <= '9')
                        digits += c;
                // Writes the digits back, so typed or pasted "1a2" becomes "12". Deleting adds no
                // characters, so that branch only recounts.
                f.setString(digits);
                v->setBuyCount(countOf(digits), 83.0f);
            } else if (type == platform::ui::TextField::EventType::DeleteBackward) {
                v->setBuyCount(countOf(f.getString()), 83.0f);
            }
        });
    }
    for (auto name : {"buy_bt", "add_bt", "subtract_bt"})
        if (auto* b = events::find<platform::ui::Widget>(buyNodes, name)) {
            std::weak_ptr<TurntableView> weak = self();
            buttonClick(b, [weak](platform::ui::Widget& w) {
                if (auto v = weak.lock())
                    v->buyButton(w);
            }, true);
        }
    if (auto* exit = events::find<platform::ui::Widget>(buyNodes, "exit_bt")) {
        std::weak_ptr<TurntableView> weak = self();
        buttonClick(exit, [weak](platform::ui::Widget&) {
            if (auto v = weak.lock())
                v->closeBuy();
        }, true);
    }
    // Starts at 1, the same count that countOf gives for a field without digits, so the price
    // shown and the amount bought agree.
    setBuyCount(1, 86.0f);
    addChild(buyNode, 10.0f, "buyNode");
}

// Puts the total on the buy button, for example 3 * 20 = 60, and has it scaled to the width given
// in fit.
void TurntableView::setBuyCount(long long count, float fit)
{
    if (auto* buy = events::find(buyNodes, "buy_bt"))
        if (auto* text = label(buy)) {
            text->setString(std::to_string(count * m_unitPrice));
            ui::textScale(text, fit, true);
        }
}

void TurntableView::buyButton(platform::ui::Widget& button)
{
    auto* field = events::find<platform::ui::TextField>(buyNodes, "TextField");
    // The count is read from the field on each press and not stored, so typing and the plus and
    // minus buttons work on the same number.
    const long long count = countOf(field ? field->getString() : std::string());
    const std::string name = button.getName();
    // Minus works only above 1, so pressing it never brings the count down to 0.
    if (name == "add_bt" || (name == "subtract_bt" && count > 1)) {
        const long long next = name == "add_bt" ? count + 1 : count - 1;
        if (field)
            field->setString(std::to_string(next));
        setBuyCount(next, 86.0f);
    } else if (name == "buy_bt") {
        // A typed "0" reaches this point as 0 and buys nothing.
        if (count <= 0)
            return;
        const long long cost = count * m_unitPrice;
        // Diamonds are counted on the player, other currencies in the bag. Without a bag the
        // player counts as holding nothing.
        const long long held = !qz.G_bag ? 0
            : m_priceItem == TurntableData::kDiamond ? (qz.G_player ? qz.G_player->getDiamond() : 0)
            : qz.G_bag->getItemNumById(Value(m_priceItem));
        if (held < cost) {
            ui::item_tips_supr(static_cast<int>(TurntableData::kDiamond));
            return;
        }
        // buyDoubleItem charges without looking at the funds, so the check above has to come
        // first. The event it sends redraws the item count on the panel.
        data->buyDoubleItem(count);
        closeBuy();
    }
}

void TurntableView::closeBuy()
{
    setMask(false, false);
    if (buyNode) {
        buyNode->removeFromParent(true);
        buyNode.reset();
    }
    // The pointers in the map would dangle once buyNode is released, so the map is emptied along
    // with it.
    buyNodes.clear();
}

// Receives the taps of the panel's buttons and of both masks, told apart by node name; the
// pop-ups' own buttons have separate callbacks.
void TurntableView::buttonClickEvent(platform::ui::Widget& button)
{
    const std::string name = button.getName();
    if (name == "turnBt") {
        if (!data->isCanStart()) {
            ui::tipsBan(getUITx("wait"));
            return;
        }
        // Without slots there is nothing to stop on, and a turning wheel must finish first.
        if (data->getData().empty() || isRuning)
            return;
        data->onTurntable(true);
        // Blocks further taps while the reply is awaited. After a spin, spinEnded lowers the mask;
        // after a refusal, updateItems does so when the newly requested state arrives.
        setMask(true, false);
        setButtonImage("turnBt", "tex/common/button/trun_time_bt.png");
    } else if (name == "doubt_bt") {
        if (data->getIsDoubleTur()) {
            data->setIsDoubleTur(false);
            setButtonImage("doubt_bt", "tex/common/button/one_bt.png");
        } else if (qz.G_player && qz.G_player->getDoubleTru() >= 1) {
            data->setIsDoubleTur(true);
            setButtonImage("doubt_bt", "tex/common/button/double_bt.png");
        } else {
            openBuy();
        }
    } else if (name == "explain_bt") {
        showExplain();
    } else if (name == "pointerView" || name == "awardIcon") {
        data->drawAward();
    } else if (name == "mask") {
        // Only the explanation and the duel result close on a mask tap. During a spin, a duel or a
        // purchase neither node is set, so the tap changes nothing.
        if (expNode)
            closeExplain();
        if (endNode) {
            endNode->removeFromParent(true);
            endNode.reset();
            setMask(false, false);
        }
    } else if (name == "mask_exit" || name == "exit_bt") {
        // Only hides the view. Its nodes and event listeners stay, so show() can bring it back
        // without building it again.
        close();
    }
}

} // namespace game
