#pragma once
// The boss stage: the boss's hit points as the stage row gives them, its attack groups (the first
// is used up, the last repeats) and its attack countdowns. The boss cell itself is the level
// state's bossObj.
// Held by the level state; the mechanic's functions there change it.
#include <string>
#include <vector>

namespace board {

struct AtkEntry {
    int id = 0;
    int num = 0;
    std::string type;
};

struct BossState {
    int bossHp = 0;
    std::vector<std::vector<AtkEntry>> atkData; ///< attack groups in order; the last one repeats
    int bossInterCd = 0;                        ///< moves between attacks
    int bossFirstCd = 0;                        ///< moves before the first attack
    int curBossInterCd = 0;                     ///< moves left to the next attack
    bool _waitBossAction = false;               ///< the cat balls, dogs and oil tanks wait for the attack to end
};

} // namespace board
