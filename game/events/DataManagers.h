#pragma once
// The data managers outside the registry (turntable, sign-in, tasks, mail, rankings, videos):
// dropped together, so a fresh registry start or the next test makes each anew.
namespace game {

void clearDataManagers();

} // namespace game
