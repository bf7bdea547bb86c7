#pragma once
// Small pieces every progression screen builds the same way: a layout fitted and centred in a
// holder node (so a pop-in animation can scale the holder while the layout keeps its fit), the
// shared mask bound to a button handler, and typed look-ups of named widgets.
#include <memory>
#include <string>
#include <string_view>

#include "game/shell/Value.h"
#include "game/shell/ui/ButtonBinding.h"

namespace platform {
class Node;
namespace ui {
class Button;
class ImageView;
class Text;
class Widget;
} // namespace ui
} // namespace platform

namespace game {
class base_layer;
}

namespace game::views {

/// The text of a key; "" when the table has none.
std::string tx(std::string_view key);
std::string tx(const Value& key);
inline std::string tx(const char* key) { return tx(std::string_view(key)); }

/// A holder at the screen's centre holding the layout scaled to fit; its named widgets go into
/// nodes. Null (logged by the loader) when the layout is missing.
std::shared_ptr<platform::Node> loadFitted(std::string_view path, NodeMap& nodes);

/// A feature layer's panel: the layout fitted as layer.node at z 2 over the shared mask at z 1,
/// both reporting their taps to the layer. False when the layout is missing.
bool loadLayerLayout(base_layer& layer, std::string_view path, NodeMap& nodes);

/// The shared mask, fitted and centred, added to parent at z; its panel "mask" reports its taps
/// to the handler. Null when the mask layout is missing.
std::shared_ptr<platform::ui::Widget> addMask(platform::Node& parent, float z,
                                              const std::shared_ptr<ButtonEventHandler>& handler);

platform::Node* find(const NodeMap& nodes, std::string_view name);
platform::ui::Widget* widget(const NodeMap& nodes, std::string_view name);
platform::ui::Text* label(const NodeMap& nodes, std::string_view name);
/// The label named child under parent (direct child first, then anywhere below).
platform::ui::Text* labelIn(platform::Node* parent, std::string_view child);
void setLabel(platform::ui::Text* label, const std::string& text);
void show(platform::Node* node, bool visible);

/// Binds the named widgets of nodes to the handler through clickEvent, with or without zoom.
void bind(const NodeMap& nodes, std::initializer_list<std::string_view> names,
          const std::shared_ptr<ButtonEventHandler>& handler, bool zoom);

} // namespace game::views
