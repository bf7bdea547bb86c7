/*
 * Gives event layers a panel over a dimming mask and the small tools that work on the panel's
 * nodes. buildPanel comes first, because it fills the node map in which bindButtons then looks up
 * its names. Taps travel from a button or the mask to a shared ButtonEventHandler, which is
 * usually the layer itself. placeIcon and awardSlot add nodes beside existing ones, so both need a
 * node that already has a parent. pulse and stopPulse share one action tag, by which a running
 * pulse is found again.
 */
#include "game/events/LayerKit.h"
#include "game/shell/Value.h"


#include "game/shell/ui/LayoutUt.h"
#include "game/shell/ui/UiKit.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Text.h"

namespace game::events {

std::shared_ptr<platform::ui::Widget> buildPanel(platform::Node& host, NodeMap& nodes,
    const std::shared_ptr<ButtonEventHandler>& handler, std::string_view layoutPath, std::shared_ptr<platform::Node>* maskOut)
{
    auto panel = platform::ui::loadLayout(layoutPath);
    // The layout is loaded before anything is added, so a failure leaves the host without a stray
    // mask and nodes and maskOut untouched.
    if (!panel)
        return nullptr;
    const auto visible = platform::Director::getInstance().getVisibleSize();
    if (auto mask = ui::craeteMask()) {
        if (maskOut)
            *maskOut = mask;
        host.addChild(mask, 1.0f);
        if (auto* shade = mask->getChildByName<platform::ui::Widget>("mask"))
            clickEvent(shade, handler, false);
    }
    panel->setPosition(visible.width / 2, visible.height / 2);
    layoutUt::getScale(*panel);
    host.addChild(panel, 2.0f);
    getAllChild(panel.get(), &nodes);
    return panel;
}

bool buildPanel(base_layer& layer, std::string_view layoutPath)
{
    // Needs a layer that a shared_ptr already owns, so this cannot run from the layer's
    // constructor.
    auto handler = std::dynamic_pointer_cast<ButtonEventHandler>(layer.shared_from_this());
    auto panel = buildPanel(layer, layer.nodeAr_, handler, layoutPath, &layer.mask);
    layer.node = panel;
    return panel != nullptr;
}

void setText(platform::ui::Text* label, std::string text)
{
    if (label)
        label->setString(std::move(text));
}

void bindButtons(base_layer& layer, std::initializer_list<std::string_view> names, bool zoom)
{
    bindButtons(layer, layer.nodeAr_, names, zoom);
}

void bindButtons(ButtonEventHandler& handler, const NodeMap& nodes, std::initializer_list<std::string_view> names, bool zoom)
{
    // The handler is reached through its Node side, as that is where shared_from_this comes from;
    // a handler that is no Node binds nothing.
    auto* node = dynamic_cast<platform::Node*>(&handler);
    if (!node)
        return;
    auto shared = std::dynamic_pointer_cast<ButtonEventHandler>(node->shared_from_this());
    for (auto name : names)
        clickEvent(find<platform::ui::Widget>(nodes, name), shared, zoom);
}

std::shared_ptr<platform::ui::Widget> placeIcon(platform::Node& placeholder, long long itemId, float scale)
{
    auto* parent = placeholder.getParent();
    if (!parent)
        return nullptr;
    auto icon = ui::createClickIcon(Value(itemId), true);
    if (!icon)
        return nullptr;
    icon->setPosition(placeholder.getPosition());
    icon->setScale(scale);
    // The icon takes over the placeholder's depth and name. The placeholder's own name is emptied
    // below, so a lookup by name among the parent's children finds the icon and not the hidden
    // node.
    parent->addChild(icon, placeholder.getLocalZOrder(), placeholder.getName());
    placeholder.setVisible(false);
    placeholder.setName("");
    return icon;
}

platform::ui::Widget* awardSlot(platform::ui::Widget& first, std::size_t i, float gap)
{
    auto* row = first.getParent();
    if (i == 0 || !row)
        return &first;
    auto copy = first.clone();
    // With a slot 100 wide and a gap of 10, i = 2 lands 220 to the right of the first slot and is
    // named "award_bg3".
    copy->setPosition(first.getPositionX() + static_cast<float>(i) * (first.getContentSize().width + gap), first.getPositionY());
    row->addChild(copy, first.getLocalZOrder(), "award_bg" + std::to_string(i + 1));
    return copy.get();
}

void pulse(platform::Node& node, float factor, float seconds)
{
    // The old pulse goes before the new one is added, so two of them never pull at the same scale.
    stopPulse(node);
    const float sx = node.getScaleX();
    const float sy = node.getScaleY();
    // Both steps aim at absolute scales, so rounds do not drift: from 1.0 with factor 1.2 the node
    // goes to 1.2 and back to 1.0.
    auto forever = platform::RepeatForever::create(platform::Sequence::create({
        platform::ScaleTo::create(seconds, sx * factor, sy * factor),
        platform::ScaleTo::create(seconds, sx, sy),
    }));
    forever->setTag(kPulseTag);
    platform::runAction(node, forever);
}

void stopPulse(platform::Node& node)
{
    platform::Director::getInstance().getActionManager().removeActionByTag(node, kPulseTag);
}

} // namespace game::events
