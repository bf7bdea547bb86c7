#pragma once
// Registers the daily events' feature layers (sign-in, mail, tasks, carnival, videos) with
// layerSkip under their module paths, as the login scene's module loading does.
namespace game {

void registerEventLayers();

} // namespace game
