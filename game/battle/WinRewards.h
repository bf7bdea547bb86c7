#pragma once
// What a won stage pays and how its banner reads: the reward panel's sums, kept apart from the
// panel so the rules can be checked without a scene.
#include <map>
#include <optional>
#include <string>

namespace battle {

inline constexpr int kCoinItem = 101002;
inline constexpr int kDiamondItem = 101001;
inline constexpr int kJigItem = 101007;
/// End score points per coin.
inline constexpr int kWinCoinRate = 100;

/// The battle hero's card when it fired at the start: its skill type and the percent of its
/// skillPro.
struct FiredCard {
    int skillType = 0;
    int percent = 0;
};

struct WinReward {
    long long coins = 0;        ///< award coins + score coins, doubled on a double-coin stage
    long long coinBonus = 0;    ///< the card's end bonus on the award's coins
    long long diamondBonus = 0;
    long long jigBonus = 0;
    bool cardCounted = false;   ///< a card of skill type 1-3 fired (reported as istrigger 2)
};

/// award: item id -> count from the stage's Award; endScore whole and not negative.
WinReward winReward(const std::map<int, int>& award, long long endScore, bool doubleCoins, std::optional<FiredCard> card);

/// The banner's title picture for the moves left (a world-boss battle has its own).
std::string winTitle(int movesLeft, bool english, bool worldBoss);

/// The stage the banner leads to: the card choice every third stage (never in a world-boss battle).
bool leadsToCardChoice(long long stage, bool worldBoss);

/// The share offer after a win: 1 a boss stage at its first attempt (not a replay), 2 the last
/// move without a continue, 3 more than 70 percent of the moves left; 0 none.
int shareOffer(bool bossStage, bool replay, int movesLeft, int continues, int startMoves);
inline constexpr int kShareDiamonds = 5;

/// The reward panel leads on to the next stage (else only back to the hub).
bool leadsToNextStage(bool tutorial, long long stage, bool hasGift, bool worldBoss);

} // namespace battle
