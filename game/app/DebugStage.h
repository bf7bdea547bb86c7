#pragma once
// The debug start of one stage (--stage N): no logo and no login, the hub offline, then the
// battle of the stage, with its scripted drags (--swap) and the bot (--bot).
#include <string>
#include <vector>

#include "game/app/AppOptions.h"
#include "platform/scene/TimerHandle.h"

namespace game::run {

/// Runs the hub and schedules the battle; the timers live as long as the run keeps them.
/// The bot (--bot MODE) plays whichever battle is on screen whenever its board is idle.
void scheduleBot(const std::string& modeName, std::vector<platform::TimerHandle>& timers);

void startDebugStage(const AppOptions& options, std::vector<platform::TimerHandle>& timers);

} // namespace game::run
