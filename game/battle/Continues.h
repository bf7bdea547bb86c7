#pragma once
// The rules of continuing a lost stage and of placing boosters, kept apart from the panels so
// they can be checked without a scene.
#include <optional>
#include <vector>

#include "game/shell/Value.h"

namespace battle {

inline constexpr int kAddStep3 = 202001;
inline constexpr int kChocoBomb = 202002;
inline constexpr int kWindmill = 202003;
inline constexpr int kStrawBomb = 202004;
inline constexpr int kAddStep5 = 203006;
inline constexpr int kSonicBall = 203004;
inline constexpr int kBigTen = 203005;
/// The extra colour bomb the straw bomb brings; no item has this id.
inline constexpr int kColorEntry = -1;
/// Continues one battle offers; the next failure shows the no-more panel.
inline constexpr int kMaxContinues = 5;

/// One ReviveConfig row as the lose panel offers it.
struct ContinueOffer {
    int type = 0;                 ///< 1 coins, 2 a reward video
    long long price = 0;          ///< coins, for type 1
    std::vector<int> awardIds;    ///< each id once, in the row's order
};

/// The offer of a row; nothing for an empty row or one of another type than 1 or 2 (logged).
std::optional<ContinueOffer> continueOffer(const game::Value& row);

/// The lost-stage gift's chance for the server's failure count: the gift opens when 1..10 drawn
/// at random is below it (0 never, 11 always).
int lostGiftChance(long long failures);

/// Moves a booster adds (3 or 5), else 0.
int boosterMoves(int id);
/// The special kind (tile offset) a flying booster places: the four known ones, else the
/// offset of its ElementConfig row (elemOffset); nothing when it names none.
std::optional<int> boosterSpecial(int id, std::optional<int> elemOffset);

/// The placement list of picked items: their ids in order, and with the straw bomb a colour
/// bomb more.
std::vector<int> boosterEntries(const std::vector<int>& ids);

} // namespace battle
