#pragma once
// What the daily events' layers share: their panel loaded from a layout, centred and scaled to
// the screen over the dimming mask, widgets found by name, and the little pop and pulse moves.
#include <initializer_list>
#include <memory>
#include <string_view>

#include "game/layers/base_layer.h"
#include "game/shell/ui/ButtonBinding.h"

namespace platform::ui {
class Text;
class Widget;
} // namespace platform::ui

namespace game::events {

/// Loads the layout at z 2, centred on the screen and scaled to it, as layer.node, over the mask
/// at z 1 (ui::craeteMask) whose taps reach layer's buttonClickEvent as "mask"; fills
/// layer.nodeAr_ with the layout's named nodes. False (logged by the loader) without the layout.
bool buildPanel(base_layer& layer, std::string_view layoutPath);
/// The same for any host node: the panel (null without the layout) and, through maskOut, the mask.
std::shared_ptr<platform::ui::Widget> buildPanel(platform::Node& host, NodeMap& nodes,
    const std::shared_ptr<ButtonEventHandler>& handler, std::string_view layoutPath, std::shared_ptr<platform::Node>* maskOut);

/// A named node of the map as T; null when absent or of another type.
template <class T = platform::Node>
T* find(const NodeMap& nodes, std::string_view name)
{
    auto it = nodes.find(name);
    return it == nodes.end() ? nullptr : dynamic_cast<T*>(it->second);
}

/// Sets a label's text; nothing when the label is absent.
void setText(platform::ui::Text* label, std::string text);

/// Routes each named button of the layer to its buttonClickEvent.
void bindButtons(base_layer& layer, std::initializer_list<std::string_view> names, bool zoom);
/// Routes each named button of the map to the handler.
void bindButtons(ButtonEventHandler& handler, const NodeMap& nodes, std::initializer_list<std::string_view> names, bool zoom);

/// An item's tappable icon (its description on tap) put where the placeholder stands, under
/// the placeholder's name, scaled; the placeholder is hidden. The icon, or null.
std::shared_ptr<platform::ui::Widget> placeIcon(platform::Node& placeholder, long long itemId, float scale);

/// Reward slot i (from 0) of a row: the row's first slot, or for i > 0 a copy of it added to the
/// row beside it, i * (its width + gap) to the right, named "award_bg" + (i + 1).
platform::ui::Widget* awardSlot(platform::ui::Widget& first, std::size_t i, float gap);

/// Grows and shrinks a node by the factor for ever, in `seconds` each way (tag kPulseTag).
void pulse(platform::Node& node, float factor, float seconds);
void stopPulse(platform::Node& node);
inline constexpr int kPulseTag = 0x7075;

} // namespace game::events
