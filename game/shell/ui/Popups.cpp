/*
 * Builds the pop-ups in code on whatever scene is running and hands the player's answer back
 * through callbacks. A call first checks for a scene and for an open pop-up with its own tag, and
 * gives up before building anything if it can't show. Apart from the toast, each one then takes a
 * masked node from makeFrame, adds its content, and puts the node on the scene through show, which
 * centres it. Closing goes through remover, which tolerates a node that is already gone. The toast
 * gate is the one piece of state kept between calls.
 */
#include "game/shell/ui/Popups.h"

#include <algorithm>

#include "game/shell/Constants.h"
#include "game/shell/Log.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/ui/ButtonBinding.h"
#include "game/shell/ui/LayoutUt.h"
#include "game/shell/ui/ListSort.h"
#include "game/shell/ui/Schedule.h"
#include "game/shell/ui/UiKit.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace game::ui {

namespace pui = platform::ui;

namespace {

// Total for both sides: the text keeps at least 30 units to the left and right.
constexpr float kToastMargin = 60;
constexpr float kToastMinWidth = 300;
constexpr float kToastHeight = 60;
constexpr float kToastFromTop = 90;
constexpr float kBubbleWidth = 215;
constexpr float kBubbleInset = 15;
constexpr float kDialogWidth = 560;
constexpr float kDialogHeight = 340;
constexpr float kButtonWidth = 180;
constexpr float kButtonHeight = 66;
// The stretchable middle of a nine-slice picture: it starts 20 units in and is 10 by 10. Boxes and
// buttons share it, so their pictures must be at least 30 units wide and high.
constexpr platform::Rect kBoxCenter{20, 20, 10, 10};

// One flag for the whole program, not one per scene: tipsBan reads it and its timers write it.
bool& toastGateOpen()
{
    static bool open = true;
    return open;
}

platform::Scene* runningScene()
{
    return platform::Director::getInstance().getRunningScene();
}

bool isShown(const platform::Scene& scene, int tag)
{
    return scene.getChildByTag(tag) != nullptr;
}

platform::Size visible()
{
    return platform::Director::getInstance().getVisibleSize();
}

std::string text(std::string_view key)
{
    // A key without a text gives an empty string, so the pop-up still opens with a blank label.
    return getUITx(key).value_or(std::string());
}

/// Removes the node from its parent if it still exists.
std::function<void()> remover(const platform::NodePtr& node)
{
    // The click handlers holding this function sit inside the node they remove. A strong pointer
    // here would make a cycle and keep the pop-up alive after its scene has dropped it.
    return [weak = std::weak_ptr(node)] {
        if (auto n = weak.lock())
            n->removeFromParent();
    };
}

/// The pop-up node with its mask; the mask panel is returned too so callers can bind or clear it.
struct Frame {
    platform::NodePtr node;
    // Not owned: it points into node's tree and is valid only as long as that tree. Null when the
    // layout has no panel named "mask", so callers test it before use.
    pui::Panel* mask = nullptr;
};

Frame makeFrame()
{
    Frame frame{platform::Node::create(), nullptr};
    auto maskRoot = loadLyt("lyt/common/mask.lyt");
    if (!maskRoot) {
        // The mask layout ships with the game; rebuild its panel so a pop-up still blocks touches.
        auto panel = pui::Panel::create();
        panel->setName("mask");
        panel->setBackGroundColor({0, 0, 0});
        panel->setBackGroundColorOpacity(150);
        maskRoot = panel;
    }
    // The mask may be the layout's root, as in the rebuilt panel above, or lie somewhere below it;
    // both cases are looked up.
    frame.mask = maskRoot->getName() == "mask" ? dynamic_cast<pui::Panel*>(maskRoot.get())
                                               : maskRoot->findByName<pui::Panel>("mask");
    if (frame.mask)
        layoutUt::uiLayer(*frame.mask);
    // Added before any content, so what callers add later with the same order is drawn over the
    // mask.
    frame.node->addChild(maskRoot);
    return frame;
}

// Puts the node's origin at the middle of the visible area, so content at (0, 0) is centred: with
// 1280 by 720 visible, the node goes to (640, 360).
void show(platform::Scene& scene, const platform::NodePtr& node, int z, int tag)
{
    const platform::Size v = visible();
    scene.addChild(node, float(z), tag);
    node->setPosition(v.width / 2, v.height / 2);
}

void growIn(platform::Node& node)
{
    node.setScale(0.0f);
    platform::runAction(node, platform::ScaleTo::create(0.1f, 1.0f));
}

std::shared_ptr<pui::ImageView> box(std::string_view path, platform::Size size, bool fromSheet = false)
{
    auto b = sprite9Sacle(path, kBoxCenter, size, fromSheet);
    // The box is placed by its centre, but its children count from its lower-left corner, hence
    // positions such as width / 2 for centred content.
    b->setAnchorPoint({0.5f, 0.5f});
    return b;
}

// Gives every button the standard size; callers that need another one call setContentSize again
// afterwards.
std::shared_ptr<pui::Button> textButton(std::string_view picture, std::string_view title, std::string name)
{
    auto b = button(picture);
    // Sized by hand: nine-slice keeps the picture's corners at any size, and the tap area does
    // not hang on the picture's pixel size.
    b->setScale9Enabled(true);
    b->setCapInsets(kBoxCenter);
    b->setContentSize({kButtonWidth, kButtonHeight});
    b->setTitleText(std::string(title));
    b->setName(std::move(name));
    return b;
}

struct Reward {
    Value id;
    Value num;
};

// Accepts a list of records, an object of records, or an object of plain counts; other entries,
// such as a bare number in a list, are skipped. An integer key becomes a number: {"1001": 5} gives
// id 1001 and num 5. A record lacking id or num still counts, with an empty value in that field.
std::vector<Reward> readRewards(const Value& rewards)
{
    std::vector<Reward> out;
    if (!rewards.is_array() && !rewards.is_object())
        return out;
    for (const auto& [key, item] : rewards.items()) {
        if (item.is_object()) {
            out.push_back({item.value("id", Value()), item.value("num", Value())});
        } else if (rewards.is_object() && item.is_number()) {
            // {item id: count}: the key is the id.
            Value id = readInteger(Value(key)) ? Value(*readInteger(Value(key))) : Value(key);
            out.push_back({id, item});
        }
    }
    return out;
}

} // namespace

void resetPopupsForTest()
{
    toastGateOpen() = true;
}

void tipsBan(std::optional<std::string> message)
{
    platform::Scene* scene = runningScene();
    // The tag covers the time the toast is visible, the gate covers the pause after it. Together
    // they leave at least 3 s between the starts of two toasts on one scene.
    if (!scene || isShown(*scene, popupTag::tipsBan) || !toastGateOpen())
        return;
    auto label = ttfLabel(24, message.value_or(std::string()));
    label->setName("tips_text");
    label->setAnchorPoint({0.5f, 0.5f});
    // A text 500 wide gives a 560 box; one 100 wide gets the minimum of 300.
    const float width = std::max(kToastMinWidth, label->getContentSize().width + kToastMargin);
    auto toast = box("tex/common/tips.png", {width, kToastHeight});
    toast->setName("tips_box");
    label->setPosition(width / 2, kToastHeight / 2);
    toast->addChild(label);
    const platform::Size v = visible();
    scene->addChild(toast, float(C_::tiers::tips), popupTag::tipsBan);
    toast->setPosition(v.width / 2, v.height - kToastFromTop);
    growIn(*toast);
    (void)delayTrigger(2.0, [weak = std::weak_ptr<platform::Node>(toast)] {
        if (auto t = weak.lock())
            t->removeFromParent();
        // Runs even if the toast has already gone with its scene, so the pause follows in that
        // case too.
        toastGateOpen() = false;
        (void)delayTrigger(1.0, [] { toastGateOpen() = true; });
    });
}

void tipsPanle(std::string question, std::function<void(bool)> onAnswer, bool transparentMask, int z)
{
    platform::Scene* scene = runningScene();
    if (!scene || !onAnswer || isShown(*scene, popupTag::tipsPanle))
        return;
    Frame frame = makeFrame();
    auto back = box("tex/common/bag/bg.png", {kDialogWidth, kDialogHeight}, true);
    back->setName("tips_panel");
    frame.node->addChild(back);

    auto label = ttfLabel(26, std::move(question));
    label->setName("tips_question");
    // Leaves 40 free on each side, so lines break at 480.
    label->setWrapWidth(kDialogWidth - 2 * 40);
    label->setTextHorizontalAlignment(pui::TextHAlignment::Center);
    // Anchored at its top edge, so a longer question grows downwards, towards the buttons.
    label->setAnchorPoint({0.5f, 1.0f});
    label->setPosition(kDialogWidth / 2, kDialogHeight - 50);
    back->addChild(label);

    auto confirm = textButton("tex/common/button/button_22.png", text("confirm"), "tips_confirm");
    auto cancel = textButton("tex/common/button/button_33.png", text("cancel"), "tips_cancel");
    // The centres land at 150 and 410; with buttons 180 wide this leaves a gap of 80 between them.
    confirm->setPosition(kDialogWidth / 2 - 130, 70);
    cancel->setPosition(kDialogWidth / 2 + 130, 70);
    back->addChild(confirm);
    back->addChild(cancel);

    // Shared, so that both handlers refer to one callback object instead of each holding a copy.
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(onAnswer));
    auto close = remover(frame.node);
    buttonClick(confirm.get(), [answer, close](pui::Widget&) {
        // Closing first frees the tag, so the callback can ask the next question straight away;
        // the other order would get that question dropped.
        close();
        (*answer)(true);
    }, true);
    buttonClick(cancel.get(), [answer, close](pui::Widget&) {
        close();
        (*answer)(false);
    }, true);

    show(*scene, frame.node, z, popupTag::tipsPanle);
    // Only the colour goes: the mask panel stays in place under the dialog.
    if (transparentMask && frame.mask)
        frame.mask->setBackGroundColorType(pui::BackGroundColorType::None);
}

void getAwardPanle(const Value& rewards)
{
    platform::Scene* scene = runningScene();
    // Read before the checks, so rewards with no readable entry are refused just like empty ones.
    const auto list = readRewards(rewards);
    if (!scene || list.empty() || isShown(*scene, popupTag::getAwardPanle)) {
        Log::i("奖励面板显示失败");
        return;
    }
    playEffect("1004");
    Frame frame = makeFrame();
    auto layout = loadLyt("lyt/common/get_item.lyt");
    if (!layout) {
        Log::e("reward pop-up: lyt/common/get_item.lyt did not load");
        // Nothing has been put on the scene yet, so returning here simply drops the unfinished
        // frame.
        return;
    }
    frame.node->addChild(layout);
    auto* scroll = layout->findByName<pui::ScrollView>("ScrollView_1");
    if (scroll)
        scroll->setScrollBarEnabled(false);
    Log::dump(rewards, "获取物品提示");

    NodeList icons;
    for (const Reward& r : list) {
        auto icon = createClickIcon(r.id, true);
        icon->setName("award_icon");
        auto count = ttfLabel(22, "x" + toText(r.num));
        count->setName("award_num");
        count->setAnchorPoint({0.5f, 1.0f});
        // The top edge of the count sits 4 units under the icon's lower edge, so it hangs below
        // the picture.
        count->setPosition(icon->getContentSize().width / 2, -4);
        icon->addChild(count);
        layout->addChild(icon, 100);
        icons.push_back(icon);
    }
    float rowY = -30;
    // Up to four icons stand in a centred row and the list view is hidden; from five on they move
    // into the list view. Without a list view the row takes any number.
    if (icons.size() < 5 || !scroll) {
        sort_center(icons, 60, rowY, 0);
        if (scroll)
            scroll->setVisible(false);
    } else {
        for (const auto& icon : icons) {
            // An icon must leave the layout before it can join the list view. Passing false skips
            // the cleanup, as the icon is moved and not discarded; icons keeps it alive in
            // between.
            icon->removeFromParent(false);
            scroll->addChild(icon, 100);
        }
        scro_broad_sort(scroll, 28, icons);
        // The prompt below hangs 110 under whichever arrangement was used: at -140 for the plain
        // row.
        rowY = scroll->getPositionY();
    }
    auto more = ttfLabel(22, text("ClickContinue"));
    more->setName("award_continue");
    more->setAnchorPoint({0.5f, 0.5f});
    more->setPosition(0, rowY - 110);
    layout->addChild(more, 100);

    if (frame.mask)
        frame.mask->addClickEventListener([close = remover(frame.node)](pui::Widget&) { close(); });
    growIn(*frame.node);
    show(*scene, frame.node, C_::tiers::itemTips, popupTag::getAwardPanle);

    const platform::Size v = visible();
    // Stretches the picture to the screen's width: 640 wide on a 1280 screen gives a scale of 2.
    // The width test avoids dividing by zero.
    if (auto* img3 = layout->findByName("img_3"); img3 && img3->getContentSize().width > 0)
        img3->setScaleX(v.width / img3->getContentSize().width);
    if (auto* img4 = layout->findByName("img_4"))
        scaleAcOut(*img4);
    if (auto* title = layout->findByName("title")) {
        scaleAcOut(*title);
        // Bobs the title up 15 and back down in 6 s; the two moves cancel out, so it doesn't drift
        // however long the pop-up stays open.
        platform::runAction(*title, platform::RepeatForever::create(platform::Sequence::create(
                                        {platform::MoveBy::create(3.0f, {0, 15}), platform::MoveBy::create(3.0f, {0, -15})})));
    }
}

void itemTips(ItemTipsSubject subject, std::optional<platform::Vec2> anchor, bool forceAbove, std::optional<float> anchorGap)
{
    platform::Scene* scene = runningScene();
    if (!scene || isShown(*scene, popupTag::itemTips))
        return;
    // Null in text mode, which is how the rest of the function tells the two modes apart.
    const auto* item = std::get_if<std::shared_ptr<BagItem>>(&subject);
    if (item && !*item)
        return;
    Frame frame = makeFrame();

    // In item mode the description is a text key to look up; in text mode the string is shown as
    // it is.
    const std::string content = item ? text((*item)->getDesc()) : std::get<std::string>(subject);
    auto label = ttfLabel(20, content);
    label->setName("item_tips_text");
    const float inner = kBubbleWidth - 2 * kBubbleInset;
    // The wrap width has to be set before the lines are counted and the height is read, since both
    // depend on it.
    label->setWrapWidth(inner);
    const bool oneLine = label->getLines().size() <= 1;
    if (oneLine)
        label->setTextHorizontalAlignment(pui::TextHAlignment::Center);
    const float h = label->getContentSize().height;

    // A usable item gets the button even if it is also timed; its remaining time is then not asked
    // for.
    const bool usable = item && (*item)->isCanBagUse();
    const auto times = item && !usable ? (*item)->getTimes() : std::nullopt;
    // The extra 40 makes room for the button or the time at the bottom: a text 24 high gives a box
    // of 104 instead of 64.
    const float boxHeight = (usable || times) ? 80 + h : 40 + h;
    auto bubble = box("tex/common/tips.png", {kBubbleWidth, boxHeight});
    bubble->setName("item_tips_box");
    label->setAnchorPoint({oneLine ? 0.5f : 0.0f, 1.0f});
    label->setPosition(oneLine ? kBubbleWidth / 2 : kBubbleInset, boxHeight - 20);
    bubble->addChild(label);
    frame.node->addChild(bubble);

    if (usable) {
        auto use = textButton("tex/common/button/button_4.png", text("use"), "item_tips_use");
        use->setContentSize({120, 40});
        use->setPosition(kBubbleWidth / 2, 30);
        bubble->addChild(use);
        // The handler shares ownership of the stack, so the item exists for as long as the button
        // can be tapped.
        buttonClick(use.get(), [item = *item, close = remover(frame.node)](pui::Widget&) {
            item->useEffect();
            close();
        }, true);
    } else if (times) {
        auto timeLabel = ttfLabel(20, text("JnhRmTime") + get_counttime(*times));
        timeLabel->setName("item_tips_time");
        constexpr auto red = C_::colorMap::red;
        timeLabel->setTextColor({std::uint8_t(red.r), std::uint8_t(red.g), std::uint8_t(red.b), 255});
        timeLabel->setAnchorPoint({0.5f, 0.5f});
        timeLabel->setPosition(kBubbleWidth / 2, 30);
        bubble->addChild(timeLabel);
        // Without a bag the label keeps the time it was created with.
        if (auto* bag = bagServices())
            bag->bindShowItemNode(timeLabel, (*item)->getIndexId());
    }

    if (frame.mask)
        frame.mask->addClickEventListener([close = remover(frame.node)](pui::Widget&) { close(); });
    show(*scene, frame.node, C_::tiers::itemTips, popupTag::itemTips);
    if (frame.mask)
        frame.mask->setBackGroundColorType(pui::BackGroundColorType::None);

    const platform::Size v = visible();
    platform::Vec2 p = anchor.value_or(platform::Vec2{});
    if (!anchor && item) {
        // A node's position is relative to its parent, so the parent converts it to screen
        // coordinates. An item that isn't drawn leaves the anchor at (0, 0).
        if (platform::Node* shown = (*item)->node())
            p = shown->getParent() ? shown->getParent()->convertToWorldSpace(shown->getPosition()) : shown->getPosition();
    }
    const float gap = anchorGap.value_or(70.0f);
    const float half = kBubbleWidth / 2;
    // Screen coordinates count from the lower-left corner but the frame sits at the centre, so
    // half the screen is subtracted, here and for y.
    float x = p.x - v.width / 2;
    if (!item) {
        // On a 1280 screen an anchor at 1250 would push the bubble past the right edge; x becomes
        // 522.5, which leaves 10 units free. The left side mirrors this.
        if (p.x + half > v.width)
            x = v.width / 2 - 10 - half;
        else if (p.x - half < 0)
            x = -v.width / 2 + 10 + half;
    }
    // The bubble goes below by default and above when the anchor is in the lowest third of the
    // screen, where there is least room under it.
    const bool below = p.y >= v.height / 3 && !forceAbove;
    // With a height of 720, an anchor at 500, a gap of 70 and a box of 104, y is 45: the bubble's
    // top edge is 43 below the anchor.
    const float y = below ? p.y - 8 - gap / 2 - boxHeight / 2 - v.height / 2 : p.y + 8 + gap / 2 + boxHeight / 2 - v.height / 2;
    bubble->setPosition(x, y);
}

// No listener is set on the mask here, so the close button is the player's way out.
void explainPanle(std::string message, std::string title)
{
    platform::Scene* scene = runningScene();
    if (!scene || isShown(*scene, popupTag::explainPanle))
        return;
    Frame frame = makeFrame();
    auto back = box("tex/common/bag/bg.png", {kDialogWidth, kDialogHeight}, true);
    back->setName("explain_box");
    frame.node->addChild(back);
    auto heading = ttfLabel(28, std::move(title));
    heading->setName("explain_title");
    heading->setAnchorPoint({0.5f, 0.5f});
    heading->setPosition(kDialogWidth / 2, kDialogHeight);
    back->addChild(heading);
    auto body = ttfLabel(22, std::move(message));
    body->setName("explain_text");
    body->setWrapWidth(kDialogWidth - 80);
    body->setAnchorPoint({0.5f, 1.0f});
    body->setPosition(kDialogWidth / 2, kDialogHeight - 50);
    back->addChild(body);
    auto close = textButton("tex/common/button/close.png", {}, "explain_close");
    close->setContentSize({60, 60});
    // The centre is 20 inside the corner and the button is 60 wide, so it sticks out 10 beyond the
    // top and right edges.
    close->setPosition(kDialogWidth - 20, kDialogHeight - 20);
    back->addChild(close);
    buttonClick(close.get(), [remove = remover(frame.node)](pui::Widget&) { remove(); }, true);
    growIn(*frame.node);
    show(*scene, frame.node, C_::tiers::itemTips, popupTag::explainPanle);
}

} // namespace game::ui
