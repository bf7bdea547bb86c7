#pragma once
// The game's managers, listed once: how each is made, how it is dropped, and the registry slot
// that holds it (when it has one). Start-up, shutdown and the tests' reset all walk this table,
// so a new manager is one line in Managers.cpp.
#include <span>
#include <string_view>

namespace game::start {

struct Manager {
    std::string_view name;
    /// Drops the kept instance, makes it anew, fills the registry slot and wires it.
    void (*make)();
    /// Unwires it, empties the registry slot and drops the kept instance.
    void (*clear)();
};

/// In the order initGameObj makes them: the registry's managers first, then the data managers
/// outside it.
std::span<const Manager> managers();

/// Makes every manager anew, in table order.
void makeManagers();
/// Drops every manager, in reverse table order. The game calls it on the way out, while the
/// shell's own statics still live, so no manager is destroyed after them.
void clearManagers();

} // namespace game::start
