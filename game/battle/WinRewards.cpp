/*
 * Works out what a won stage pays, which title its banner shows, whether a share is offered and
 * which step comes next. The functions depend on their arguments alone and keep no state, so they
 * can be called in any order.
 */
#include "game/battle/WinRewards.h"

namespace battle {

namespace {
// An item that the award does not list counts as 0.
long long countOf(const std::map<int, int>& award, int id)
{
    const auto it = award.find(id);
    return it == award.end() ? 0 : it->second;
}
} // namespace

WinReward winReward(const std::map<int, int>& award, long long endScore, bool doubleCoins, std::optional<FiredCard> card)
{
    WinReward r;
    const long long coins = countOf(award, kCoinItem);
    // Whole coins only: a score of 1250 adds 12. With 30 award coins that is 42, or 84 when
    // doubled.
    r.coins = coins + (endScore > 0 ? endScore / kWinCoinRate : 0);
    if (doubleCoins)
        r.coins *= 2;
    if (card && card->skillType >= 1 && card->skillType <= 3) {
        r.cardCounted = true;
        const int base[] = {0, kCoinItem, kDiamondItem, kJigItem};
        // The bonus is taken from the award's own count, before score coins and doubling. It
        // multiplies first and then drops the fraction: 30 coins at 15 percent give 450 / 100 = 4.
        const long long bonus = countOf(award, base[card->skillType]) * card->percent / 100;
        (card->skillType == 1 ? r.coinBonus : card->skillType == 2 ? r.diamondBonus : r.jigBonus) = bonus;
    }
    return r;
}

std::string winTitle(int movesLeft, bool english, bool worldBoss)
{
    const std::string dir = "tex/common/battle/";
    if (worldBoss)
        return dir + (english ? "boss_end_1_en.png" : "boss_end_1.png");
    // The "_en" pictures of the two last kinds belong to the other language.
    if (movesLeft <= 1)
        return dir + (english ? "Closecall.png" : "Closecall_ch.png");
    // 2 to 14 moves left fall here; 15 is already a victory.
    if (movesLeft < 15)
        return dir + (english ? "Welldone.png" : "Welldone_en.png");
    return dir + (english ? "Victory.png" : "Victory_en.png");
}

bool leadsToCardChoice(long long stage, bool worldBoss) { return !worldBoss && stage > 0 && stage % 3 == 0; }

int shareOffer(bool bossStage, bool replay, int movesLeft, int continues, int startMoves)
{
    // The order sets the priority: a boss's first win gives 1 even when it was also won on the
    // last move.
    if (bossStage && !replay)
        return 1;
    if (movesLeft == 0 && continues == 0)
        return 2;
    // Whole numbers: 14 of 20 is exactly 70 percent and does not count.
    if (movesLeft * 10 > startMoves * 7)
        return 3;
    return 0;
}

bool leadsToNextStage(bool tutorial, long long stage, bool hasGift, bool worldBoss)
{
    return !worldBoss && !tutorial && stage > 6 && !hasGift;
}

} // namespace battle
