/*
 * Keeps one shared services object in a function-local static; setHubServices swaps it,
 * hubServices lends it unowned.
 */
#include "game/scenes/HubServices.h"

namespace game {

namespace {
std::shared_ptr<HubServices>& slot()
{
    static std::shared_ptr<HubServices> services;
    return services;
}
} // namespace

void setHubServices(std::shared_ptr<HubServices> services) { slot() = std::move(services); }

HubServices* hubServices() { return slot().get(); }

} // namespace game
