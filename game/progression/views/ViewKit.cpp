/*
 * Loads layouts, looks up their named nodes and binds taps for the progression screens. The loader
 * fills a NodeMap with raw pointers into the tree it returns, and find, widget and label read that
 * map, so its entries are good only while the tree lives. Look-ups give null for a missing node,
 * and setLabel and show accept null, so calls can be nested without checks between them.
 */
#include "game/progression/views/ViewKit.h"

#include "game/layers/base_layer.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/LayoutUt.h"
#include "game/shell/ui/UiKit.h"
#include "platform/scene/Director.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

namespace game::views {

std::string tx(std::string_view key) { return getUITx(key).value_or(""); }
std::string tx(const Value& key) { return getUITx(key).value_or(""); }

std::shared_ptr<platform::Node> loadFitted(std::string_view path, NodeMap& nodes)
{
    auto layout = ui::loadLyt(path);
    if (!layout)
        return nullptr;
    const auto visible = platform::Director::getInstance().getVisibleSize();
    // The holder is as large as the visible area, so its centre has the same numbers on screen and
    // in its own coordinates: at 720 by 1280 both nodes sit at 360, 640.
    auto holder = platform::Node::create();
    holder->setContentSize(visible);
    holder->setAnchorPoint({0.5f, 0.5f});
    holder->setPosition(visible.width / 2, visible.height / 2);
    layout->setAnchorPoint({0.5f, 0.5f});
    layout->setPosition(visible.width / 2, visible.height / 2);
    layoutUt::getScale(*layout);
    holder->addChild(layout);
    getAllChild(layout.get(), &nodes);
    return holder;
}

bool loadLayerLayout(base_layer& layer, std::string_view path, NodeMap& nodes)
{
    // shared_from_this needs a layer already owned by a shared_ptr, so this cannot be called from
    // the layer's constructor.
    auto handler = std::dynamic_pointer_cast<ButtonEventHandler>(layer.shared_from_this());
    layer.node = loadFitted(path, nodes);
    if (!layer.node)
        return false;
    layer.addChild(layer.node, 2.0f);
    layer.mask = addMask(layer, 1.0f, handler);
    return true;
}

std::shared_ptr<platform::ui::Widget> addMask(platform::Node& parent, float z,
                                              const std::shared_ptr<ButtonEventHandler>& handler)
{
    auto mask = ui::craeteMask();
    if (!mask)
        return nullptr;
    parent.addChild(mask, z);
    // Without a child of that name the mask is still added and returned, but no tap is bound to
    // it.
    if (auto* panel = mask->findByName<platform::ui::Widget>("mask"))
        clickEvent(panel, handler, false);
    return mask;
}

platform::Node* find(const NodeMap& nodes, std::string_view name)
{
    auto it = nodes.find(name);
    return it == nodes.end() ? nullptr : it->second;
}

platform::ui::Widget* widget(const NodeMap& nodes, std::string_view name)
{
    // Null both when the name is absent and when the node is of another type.
    return dynamic_cast<platform::ui::Widget*>(find(nodes, name));
}

platform::ui::Text* label(const NodeMap& nodes, std::string_view name)
{
    return dynamic_cast<platform::ui::Text*>(find(nodes, name));
}

platform::ui::Text* labelIn(platform::Node* parent, std::string_view child)
{
    if (!parent)
        return nullptr;
    if (auto* direct = parent->getChildByName<platform::ui::Text>(child))
        return direct;
    return parent->findByName<platform::ui::Text>(child);
}

void setLabel(platform::ui::Text* label, const std::string& text)
{
    if (label)
        label->setString(text);
}

void show(platform::Node* node, bool visible)
{
    if (node)
        node->setVisible(visible);
}

void bind(const NodeMap& nodes, std::initializer_list<std::string_view> names,
          const std::shared_ptr<ButtonEventHandler>& handler, bool zoom)
{
    for (auto name : names)
        clickEvent(widget(nodes, name), handler, zoom);
}

} // namespace game::views
