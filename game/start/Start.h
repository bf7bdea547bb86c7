#pragma once
// The composition root: what the game does before its first scene and after its last. Every
// hook through which one subsystem reaches another built above it is installed here, so no
// getter or scene hides one.
#include <memory>
#include <string_view>

namespace platform {
class Scene;
}

namespace game::start {

/// Start-up stopped on a missing or broken design table: the log line (after one line per table
/// naming it) and the text on screen.
inline constexpr const char* kTablesBrokenLog = "start-up stopped: a design table is missing or broken";
inline constexpr const char* kTablesBrokenText = "游戏数据损坏,无法启动";

/// A scene that only shows `text`, centred: the end of a start-up that cannot go on.
std::shared_ptr<platform::Scene> failureScene(std::string_view text);

/// The shell's modules in their order: the link's module, the start-up volumes, the design
/// tables, texts and server settings, a fresh event bus, the layer module; then the hooks.
/// False when a design table is missing or broken: the reason is logged and start-up stops.
bool loadModules();

/// qz.initGameObj's and qz.initServerData's steps: the managers' table and the data managers'
/// requests. installHooks() and resetForTest() install them.
void installStartSteps();

/// Wires the subsystems together: the daily events' layers with layerSkip, the hub's view of the
/// progression records (unless a test set its own), the records' hub hooks, the layer manager's
/// tutorial trigger, the board's element pictures behind the UI kit, the player id in crash reports.
void installHooks();

/// The way out: every manager dropped, hooks and the registry cleared, while the shell's own
/// statics still live.
void shutdown();

/// Test-only: every game global back to its start value (managers, registry, bus, layer
/// manager, hooks, pop-ups, the shell's clock). Every game test fixture starts and ends with it.
void resetForTest();

} // namespace game::start
