/*
 * Ties each progression screen's class to its layer name so that a lookup by name can build it. It
 * also makes the power panel, a plain node that is not registered as a layer.
 */
#include "game/progression/views/ProgressionLayers.h"

#include "game/progression/views/buyPower.h"
#include "game/progression/views/choseRoleView.h"
#include "game/progression/views/heroView.h"
#include "game/progression/views/knapsackView.h"
#include "game/progression/views/setView.h"
#include "game/progression/views/shopView.h"
#include "game/layers/layerSkip.h"
#include "game/shell/Constants.h"

namespace game {

namespace {
template <class T>
void registerLayer(std::string_view name)
{
    // A name without a path is skipped silently; otherwise the path becomes the key of a factory
    // that makes a T for the id it is handed.
    if (const auto path = C_::layerPath(name))
        registerLayerModule(*path, [](const std::string& id) { return base_layer::create<T>(id); });
}
} // namespace

void registerProgressionLayers()
{
    registerLayer<heroView>(C_::layerName::card);
    registerLayer<choseRoleView>(C_::layerName::choseRole);
    registerLayer<knapsackView>(C_::layerName::knapsack);
    registerLayer<setView>(C_::layerName::set);
    registerLayer<shopView>(C_::layerName::shop);
    registerLayer<shopDiamonView>(C_::layerName::shop_diamon);
}

std::shared_ptr<platform::Node> createPowerPanel() { return buyPower::create(); }

} // namespace game
