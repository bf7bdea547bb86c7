/*
 * Builds the widgets, icons, labels and small actions that screens share, as free functions over
 * the platform's factories. Icon functions turn a table id into a picture path and hand it to the
 * button or sprite factory. Two slots hold the bag and the element images; they must be filled
 * before item descriptions or icons with ids above the element limit can be given. A missing
 * picture makes sprite answer null, which createHeadNode and getRankNode pass on to their callers.
 * The scale actions run on the node at once, while parabola_action leaves running to its caller.
 */
#include "game/shell/ui/UiKit.h"

#include <cctype>
#include <cmath>
#include <numbers>

#include "game/shell/DesignTables.h"
#include "game/shell/Log.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/ui/LayoutUt.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/Schedule.h"
#include "platform/armature/Armature.h"
#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/sprite/Animate.h"
#include "platform/sprite/Animation.h"
#include "platform/sprite/SpriteFrameCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadialProgress.h"
#include "platform/ui/Text.h"

namespace game::ui {

namespace pui = platform::ui;

namespace {

// A function-local static is made on first use, so code running during static start-up cannot find
// the slot unmade. The slot shares ownership of the bag until another pointer, or null, replaces
// it.
std::shared_ptr<BagServices>& bagSlot()
{
    static std::shared_ptr<BagServices> bag;
    return bag;
}

std::shared_ptr<ElementImages>& elementSlot()
{
    static std::shared_ptr<ElementImages> images;
    return images;
}

// The limit itself is excluded: 300000 is looked up in the resource table, 300001 goes to the
// element images.
constexpr int kElementIdsAbove = 300000;
constexpr int kDefaultIcon = 201001;
constexpr int kDefaultHeadResource = 3001;

std::string iconPath(const Value& icon)
{
    return "tex/common/icon/item/" + toText(icon) + ".png";
}

/// A table id as the number the tables index by; numeric texts read as numbers.
std::optional<long long> idNumber(const Value& id)
{
    return readInteger(id);
}

// A key without a text gives an empty string, so callers need no test for absence.
std::string text(std::string_view key)
{
    return getUITx(key).value_or(std::string());
}

} // namespace

// The pointer is borrowed: null until a bag is set, and not kept alive by the caller. Ask for it
// at each use instead of storing it.
BagServices* bagServices()
{
    return bagSlot().get();
}

void setBagServices(std::shared_ptr<BagServices> bag)
{
    bagSlot() = std::move(bag);
}

ElementImages* elementImages()
{
    return elementSlot().get();
}

void setElementImages(std::shared_ptr<ElementImages> images)
{
    elementSlot() = std::move(images);
}

// --- widgets -------------------------------------------------------------------------------

std::shared_ptr<pui::Button> button(std::string_view normal, std::string_view pressed, std::string_view disabled)
{
    return pui::Button::create(normal, pressed, disabled);
}

platform::SpritePtr sprite(std::string_view path, bool fromSheet)
{
    if (fromSheet) {
        if (auto frame = platform::SpriteFrameCache::getInstance().getSpriteFrame(path))
            return platform::Sprite::createWithFrame(std::move(frame));
    }
    // Testing for the file first turns a missing picture into null and one log line, which callers
    // can check before adding children.
    if (!platform::Files::fileExists(path)) {
        platform::logError("ui.sprite: no picture " + std::string(path));
        return nullptr;
    }
    return platform::Sprite::create(path);
}

std::shared_ptr<pui::ImageView> sprite9Sacle(std::string_view path, platform::Rect center,
                                             std::optional<platform::Size> size, bool fromSheet)
{
    auto view = pui::ImageView::create(path, fromSheet);
    view->setCapInsets(center);
    if (size)
        view->setContentSize(*size);
    return view;
}

std::shared_ptr<pui::Text> ttfLabel(int size, std::optional<std::string> content, std::optional<platform::Vec2> anchor,
                                    std::optional<platform::Color3B> outline)
{
    auto label = pui::Text::create(content.value_or(std::string()), pui::Text::kDefaultFont, size);
    if (anchor)
        label->setAnchorPoint(*anchor);
    // The outline colour carries no alpha, so it is made fully opaque here.
    if (outline)
        label->enableOutline({outline->r, outline->g, outline->b, 255}, 2);
    return label;
}

std::shared_ptr<pui::Widget> loadLyt(std::string_view path)
{
    return pui::loadLayout(path);
}

std::shared_ptr<platform::Armature> loadSpine(std::string_view path)
{
    auto armature = platform::Armature::create(path);
    armature->setScale(1.0f);
    return armature;
}

std::shared_ptr<platform::Armature> loadDB(std::string_view folder, std::string_view name)
{
    return platform::Armature::create(folder, name);
}

std::shared_ptr<pui::RadialProgress> create_count_down_round(std::string_view path, bool fromSheet)
{
    auto ring = pui::RadialProgress::create(path, fromSheet);
    ring->setPercent(0);
    return ring;
}

std::shared_ptr<pui::Widget> craeteMask()
{
    auto root = loadLyt("lyt/common/mask.lyt");
    if (!root)
        return nullptr;
    // A layout without a panel of this name is still returned, only without the fitting.
    if (auto* mask = root->findByName<pui::Panel>("mask"))
        layoutUt::uiLayer(*mask);
    const platform::Size visible = platform::Director::getInstance().getVisibleSize();
    root->setPosition(visible.width / 2, visible.height / 2);
    return root;
}

// --- icons ---------------------------------------------------------------------------------

ElementImage getIconFilePath(const Value& id)
{
    // An id that does not read as an integer leaves this empty, skips both lookups and ends at the
    // default icon.
    const auto number = idNumber(id);
    if (number && *number > kElementIdsAbove) {
        if (auto* images = elementImages())
            return images->getElemImgPath(Value(*number));
        // Without an element service the answer is an empty path, not the default icon: the
        // resource table is not tried for these ids.
        platform::logError("ui.getIconFilePath: no element images for " + toText(id));
        return {};
    }
    const Value* row = number ? cfg.getInfoByIndex(cfg.fileName.elemResCfg, Value(*number)) : nullptr;
    if (row && row->is_object()) {
        const auto icon = row->find("Icon");
        // An empty Icon counts as absent; otherwise the path would end in "item/.png", with no
        // picture name.
        if (icon != row->end() && !icon->is_null() && !toText(*icon).empty())
            return {iconPath(*icon), false};
    }
    return {iconPath(Value(kDefaultIcon)), false};
}

std::shared_ptr<pui::Button> createClickIcon(const Value& id, bool showsTip)
{
    const ElementImage image = getIconFilePath(id);
    // One picture serves as both normal and pressed, so a press does not change the icon. The
    // sheet flag travels with the path because element images may be sheet frames.
    auto icon = pui::Button::create(image.path, image.path, {}, image.fromSheet);
    if (!showsTip)
        return icon;
    // The id is copied into the handler, which outlives this call. The bag is looked up at tap
    // time, so a bag set after the icon was made is used, and with none set the bubble's text is
    // empty.
    buttonClick(icon.get(), [id](pui::Widget& sender) {
        const std::string desc = bagServices() ? bagServices()->getItemDesc(id) : std::string();
        // A node's position is relative to its parent, so the parent converts it to world space
        // for the bubble. A sender without a parent gives its position as it is.
        const auto at = sender.getParent() ? sender.getParent()->convertToWorldSpace(sender.getPosition())
                                           : sender.getPosition();
        itemTips(desc, at, true);
    });
    return icon;
}

platform::SpritePtr createHeadNode(const Value& headId)
{
    // Two lookups in a row: the head's row names a resource, and that resource's row names the
    // icon. A missing ResourcePath falls back to resource 3001, and a missing Icon to icon 201001.
    const Value& head = cfg.getInfoById(cfg.fileName.headConfig, headId);
    Value resource = Value(kDefaultHeadResource);
    if (const auto it = head.find("ResourcePath"); it != head.end() && !it->is_null())
        resource = *it;
    const Value& row = cfg.getInfoById(cfg.fileName.elemResCfg, resource);
    const auto icon = row.find("Icon");
    auto picture = sprite(iconPath(icon != row.end() ? *icon : Value(kDefaultIcon)));
    if (!picture)
        return nullptr;
    if (auto frame = sprite("tex/turntable/head_frame.png", true)) {
        const platform::Size f = frame->getContentSize();
        // The head is made 7 units smaller than the frame in each direction, so the frame's edge
        // overlaps it by 3.5 on each side: a 100 by 100 frame gives a 93 by 93 head. The lower
        // bound keeps a tiny frame from giving a negative size. Without a frame picture the head
        // keeps its own size.
        picture->setContentSize({std::max(0.0f, f.width - 7), std::max(0.0f, f.height - 7)});
        const platform::Size p = picture->getContentSize();
        frame->setPosition(p.width / 2, p.height / 2);
        // The frame hangs on the head, so its position above is in the head's space and moving the
        // returned node moves both.
        picture->addChild(frame);
    }
    return picture;
}

platform::NodePtr getRankNode(int rank)
{
    if (rank >= 1 && rank <= 3)
        return sprite("tex/common/" + std::to_string(rank) + ".png");
    if (rank == 0)
        return ttfLabel(20, text("notUpRank"));
    // Rank 999 still shows as a number; 1000 and beyond show the "rankOut" text filled with 999.
    if (rank > 999)
        return ttfLabel(20, fillText(text("rankOut"), {Value(999)}));
    return ttfLabel(30, std::to_string(rank));
}

// --- texts and colours ---------------------------------------------------------------------

void textScale(pui::Text* label, std::optional<double> maxSize, std::optional<bool> byWidth, double baseScale)
{
    if (!label || !maxSize || !byWidth || !std::isfinite(*maxSize)) {
        Log::i("字体缩放异常 label=%s maxSize=%s byWidth=%s", label ? label->getString() : std::string("<none>"),
               maxSize ? std::to_string(*maxSize) : std::string("<none>"),
               byWidth ? (*byWidth ? "true" : "false") : "<none>");
        return;
    }
    // The base scale is set again on each call, so a label shrunk for a long text returns to full
    // size when a short one follows.
    label->setScale(static_cast<float>(baseScale));
    const platform::Size size = label->getContentSize();
    const double extent = *byWidth ? size.width : size.height;
    // The content size does not include the scale, hence the product. With base 1 and maxSize 200,
    // a width of 300 is too wide and gets (200 - 10) / 300, about 0.63, leaving 10 units spare;
    // with base 0.5 it measures 150 and stays.
    if (extent > 0 && extent * baseScale > *maxSize)
        label->setScale(static_cast<float>((*maxSize - 10) / extent));
}

void textAutoLf(pui::Text* label, float x, float maxWidth)
{
    if (!label)
        return;
    const platform::Size before = label->getContentSize();
    if (before.width <= maxWidth)
        return;
    // The top edge is worked out before wrapping changes the height. Half a height above the
    // position is the top only for a label anchored at its vertical middle: at y 100 and height 20
    // the top is 110.
    const float top = label->getPositionY() + before.height / 2;
    label->setWrapWidth(maxWidth);
    // With the anchor at the top left, added lines grow downwards and the top edge stays where it
    // was.
    label->setAnchorPoint({0.0f, 1.0f});
    label->setPosition(x, top);
}

void setLabelColor(pui::Text* label, std::optional<std::string> part, std::optional<platform::Color3B> color)
{
    if (!label) {
        Log::i("text is nil");
        return;
    }
    if (!part) {
        Log::i("need set color char is nil");
        return;
    }
    if (!color) {
        Log::i("color is nil");
        return;
    }
    const std::string& all = label->getString();
    const auto at = all.find(*part);
    // Letters are indexed by character, but find answers in bytes, so the text before the match is
    // counted as UTF-8. In "体力5" the "5" is at byte 6 but is letter 2. An empty part is found at 0
    // with a count of 0 and colours nothing.
    const std::size_t start = at == std::string::npos ? 0 : string_UTF8_Len(std::string_view(all).substr(0, at));
    const std::size_t count = string_UTF8_Len(*part);
    for (std::size_t i = start; i < start + count; ++i)
        label->setLetterColor(i, *color);
}

void recLabelColor(pui::Text* label, std::optional<platform::Color3B> color)
{
    if (!label) {
        Log::i("set text is nil");
        return;
    }
    const std::size_t count = label->getLetterCount();
    if (count == 0) {
        Log::i("set color len is 0");
        return;
    }
    if (!color)
        return;
    for (std::size_t i = 0; i < count; ++i)
        label->setLetterColor(i, *color);
}

// Each pair of digits makes one channel, high digit first: "#FF8000" gives 15 * 16 + 15 = 255, 8 *
// 16 + 0 = 128 and 0.
platform::Color3B toColor(std::string_view hex)
{
    if (!hex.empty() && hex.front() == '#')
        hex.remove_prefix(1);
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        // The cast to unsigned char matters: tolower is undefined for negative values other than
        // EOF, which bytes of non-ASCII text can be where char is signed.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    int v[6] = {};
    bool ok = hex.size() == 6;
    // The loop runs only for a length of six and stops at the first character that is not a hex
    // digit, so the index never passes the end of the text.
    for (std::size_t i = 0; ok && i < 6; ++i) {
        v[i] = digit(hex[i]);
        ok = v[i] >= 0;
    }
    if (!ok) {
        Log::e("ui.toColor: not a colour: %s", hex);
        return {0, 0, 0};
    }
    return {static_cast<std::uint8_t>(v[0] * 16 + v[1]), static_cast<std::uint8_t>(v[2] * 16 + v[3]),
            static_cast<std::uint8_t>(v[4] * 16 + v[5])};
}

void item_tips_supr(int itemId)
{
    if (itemId == itemIdMap::diamond)
        tipsBan(text("diamondNot"));
    else if (itemId == itemIdMap::colaCan)
        tipsBan(text("colaCanNot"));
    else if (itemId == itemIdMap::coin)
        tipsBan(text("coinNot"));
}

// --- animations and actions ----------------------------------------------------------------

void AnimSprite::runActionAndFun(std::function<void()> callback)
{
    // Without an animation nothing runs, and the callback is not called either; do not rely on it
    // for clean-up in that case.
    if (!animation)
        return;
    std::vector<platform::IntervalActionPtr> steps{platform::Animate::create(animation)};
    if (callback)
        steps.push_back(platform::CallFunc::create(std::move(callback)));
    platform::runAction(*this, platform::Sequence::create(std::move(steps)));
}

std::shared_ptr<AnimSprite> animateSprite(float duration, std::string_view prefix, int count, bool loop,
                                          std::string_view suffix, std::string_view separator)
{
    // A count below 1 would divide by zero in the frame time and leave no first name to show.
    if (count < 1)
        return nullptr;
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        // With the default separator and suffix, prefix "a/run" gives "a/run(1).png",
        // "a/run(2).png" and so on; numbering starts at 1.
        std::string name = std::string(prefix) + std::string(separator) + std::to_string(i) + std::string(suffix);
        if (!platform::Files::exists(name)) {
            platform::logInfo("文件不存在 " + name);
            return nullptr;
        }
        names.push_back(std::move(name));
    }
    // The duration covers the whole run, so it is shared out among the frames: 0.6 s over 6 frames
    // is 0.1 s each.
    auto anim = platform::Animation::createWithNames(names, duration / float(count));
    if (!anim)
        return nullptr;
    auto result = std::make_shared<AnimSprite>();
    // The first frame is set at once so the sprite has a picture and a size before the animation
    // is played.
    result->setSpriteFrame(names.front());
    result->animation = anim;
    if (loop)
        platform::runAction(*result, platform::RepeatForever::create(platform::Animate::create(anim)));
    return result;
}

void scaleAcOut(platform::Node& node)
{
    // scaleAcIn leaves its node hidden at scale 0, so the node must be made visible here for the
    // same one to open again.
    node.setVisible(true);
    node.setScale(0.0f);
    platform::runAction(node, platform::ScaleTo::create(0.1f, 1.0f));
}

void scaleAcIn(platform::Node& node, bool remove)
{
    // The steps run one after another: hiding before the shrink ended would cut it off, and
    // removal has to come last because it takes the node out of its parent.
    std::vector<platform::IntervalActionPtr> steps{platform::ScaleTo::create(0.1f, 0.0f), platform::Hide::create()};
    if (remove)
        steps.push_back(platform::RemoveSelf::create());
    platform::runAction(node, platform::Sequence::create(std::move(steps)));
}

platform::IntervalActionPtr parabola_action(platform::Vec2 from, platform::Vec2 to, platform::Vec2 control, float duration,
                                            std::optional<float> spin)
{
    platform::IntervalActionPtr move = platform::BezierTo::create(duration, from, control, to);
    if (!spin)
        return move;
    // Spawn runs both actions together, and the equal durations make the move and the turn end at
    // the same moment.
    return platform::Spawn::create({move, platform::RotateBy::create(duration, *spin)});
}

// --- input ---------------------------------------------------------------------------------

void click_event_button_delaypoint(pui::Widget* target, ButtonFn onTap, bool pressZoom)
{
    if (!target || !onTap)
        return;
    if (pressZoom) {
        if (auto* b = dynamic_cast<pui::Button*>(target))
            b->setPressedActionEnabled(true);
    }
    target->addTouchEventListener([onTap = std::move(onTap)](pui::Widget& sender, pui::TouchEventType type) {
        if (type != pui::TouchEventType::Ended)
            return;
        // The lock is released through a weak reference: a tap that removes its own button
        // (a panel closing itself) leaves nothing to enable again.
        std::weak_ptr<pui::Widget> weak = std::static_pointer_cast<pui::Widget>(sender.shared_from_this());
        (void)delayTrigger(1.0, [weak] {
            // This runs 1 s after the tap whatever the handler did meanwhile, so a button the
            // handler meant to keep disabled is enabled again too.
            if (auto b = weak.lock())
                b->setEnabled(true);
        });
        // The handler runs while the button is still enabled; the disabling below then overrides
        // any enabled state the handler set on it.
        onTap(sender);
        sender.setEnabled(false);
    });
}

NodeMap getAllChild(const platform::Node& node)
{
    NodeMap out;
    // The qualification is needed: inside this namespace the plain name finds the function being
    // defined and hides the one in game that fills the map.
    game::getAllChild(&node, &out);
    return out;
}

} // namespace game::ui

namespace game {

std::shared_ptr<platform::ui::Button> createButtonAndText(std::string_view path, std::optional<int> fontSize)
{
    auto b = ui::button(path);
    auto label = ui::ttfLabel(fontSize.value_or(20));
    label->setName("text");
    // The centre anchor keeps the label in the middle when the caller later gives it a text of
    // another length.
    label->setAnchorPoint({0.5f, 0.5f});
    const platform::Size size = b->getContentSize();
    label->setPosition(size.width / 2, size.height / 2);
    b->addChild(label);
    return b;
}

double getAngleByPos(std::optional<platform::Vec2> from, std::optional<platform::Vec2> to)
{
    if (!from || !to)
        return 0.0;
    // The angle is counter-clockwise from the positive x axis, with y pointing up: from (0, 0) to
    // (0, 1) is 90, to (-1, 0) is 180. Taking both differences lets atan2 pick the quadrant and
    // accept a vertical direction without dividing by zero.
    return std::atan2(double(to->y - from->y), double(to->x - from->x)) * 180.0 / std::numbers::pi;
}

} // namespace game
