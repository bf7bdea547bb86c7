#pragma once
// The progression screens the game opens by name: registers the factories of the layers
// "card", "choseRole", "knapsack", "set", "shop" and "shop_diamon" with layerSkip, and makes the
// power panel the hub shows from its power bar.
#include <memory>

namespace platform {
class Node;
}

namespace game {

void registerProgressionLayers();
/// A new power panel, built and not yet shown.
std::shared_ptr<platform::Node> createPowerPanel();

} // namespace game
