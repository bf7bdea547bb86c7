#pragma once
// The boss stage: the boss's hit points as the stage row gives them, its attack groups (the first
// is used up, the last repeats) and its attack countdowns. The boss cell itself is the level
// state's bossObj; its hit points as play goes live on that cell. Held by the level state, which
// forwards trigger_boss and trigger_hitBoss here; a value, copied with the board.
#include <optional>
#include <string>
#include <vector>

namespace board {

class eliminateData;

struct AtkEntry {
    int id = 0;
    int num = 0;
    std::string type;
};

class BossState {
public:
    /// The stage row: hit points, attack groups in order, moves between attacks, moves before the first.
    void configure(int hp, std::vector<std::vector<AtkEntry>> atk, int interCd, int firstCd);
    int getBossHp() const { return bossHp; }

    /// The move's countdown: true when an attack started, false when not yet, absent when it cannot
    /// (no attacks, no boss, or a dead one).
    std::optional<bool> trigger(eliminateData& board);
    /// The cat balls, dogs and oil tanks wait for the attack to end (`_waitBossAction`).
    void waitForAttack() { _waitBossAction = true; }
    bool isWaiting() const { return _waitBossAction; }
    /// Hits on the boss cell; the last one plays its death, bracketed until it was counted.
    static void hit(eliminateData& board, int hits);

private:
    /// The attack's effect: the first group turns random free elements into obstacles or covers.
    void attack(eliminateData& board);

    int bossHp = 0;
    std::vector<std::vector<AtkEntry>> atkData; ///< attack groups in order; the last one repeats
    int bossInterCd = 0;                        ///< moves between attacks
    int bossFirstCd = 0;                        ///< moves before the first attack
    int curBossInterCd = 0;                     ///< moves left to the next attack
    bool _waitBossAction = false;
};

} // namespace board
