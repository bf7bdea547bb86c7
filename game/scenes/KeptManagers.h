#pragma once
// Drops the instance every manager class keeps (the registry's twelve and the data managers
// outside it). The game calls it on the way out, while the shell's own statics still live, so
// no manager is destroyed after them; tests call it to leave nothing to the next test.
namespace game {

void clearKeptManagers();

} // namespace game
