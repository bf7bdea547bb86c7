#pragma once
// layerSkip opens or closes a feature layer by name (C_::layerName). On first use it creates the
// layer from the factory registered for the name's module path (C_::layerPath) and hands it to
// the layer host (the hub), which adds it hidden and records it in qz.layers.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/shell/Value.h"

namespace game {

class base_layer;

/// Creates the layer of a module; the argument is the layer name, for ctor.
using LayerFactory = std::function<std::shared_ptr<base_layer>(const std::string& name)>;

/// Registers the factory of a module path ("app.gamelogic.signIn.signInView"); a module that
/// builds a feature layer calls it when it loads. A second call replaces the first.
void registerLayerModule(std::string_view modulePath, LayerFactory factory);
void clearLayerModules();

/// Where new layers go: the hub's loadLayerAndNode. Empty: no layer can be created.
void setLayerHost(std::function<void(const std::shared_ptr<base_layer>&)> host);

/// show true opens, false closes; absent only creates the layer (logged as a failed jump).
void layerSkip(std::string_view name, std::optional<bool> show, const Value& arg = Value());

} // namespace game
