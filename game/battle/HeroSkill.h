#pragma once
// The battle hero's skill: its data, whether it fires at a battle's start, and the props it
// lends. Lent props are the battle's own count: shown beside the bag's and used first, they
// never reach the bag or the server, so nothing is taken back when the battle ends.
#include <map>
#include <optional>
#include <string>

namespace battle {

struct HeroSkill {
    int type = 0;   ///< 1-3 raise the win's coins, diamonds, jigsaw pieces; 4 specials, 5 props, 6 moves
    int chance = 0; ///< c, percent
    int a = 0;
    int b = 0;
};

/// The skill of a card; nothing (logged) for a type outside 1-6 or a skillPro that is not
/// three whole numbers joined by "_".
std::optional<HeroSkill> parseHeroSkill(long long type, const std::string& skillPro);

/// Whether the card is tried at all: not in a world-boss battle, not on stage 1 of the line.
bool heroCardTried(long long curStage, bool worldBoss);
/// Whether a tried skill fires: the pity counter says so, stages up to 6 always, else a roll of
/// 1-100 below the chance.
bool heroSkillFires(long long curStage, bool certain, int roll, int chance);

/// Props lent by a type-5 skill, by item id. use() takes a lent copy first: true when it did
/// (the bag and the server are not told), false when the bag's own must be used.
class LentProps {
public:
    void lend(int item, int n);
    int count(int item) const;
    bool use(int item);
    const std::map<int, int>& all() const { return m_lent; }

private:
    std::map<int, int> m_lent;
};

} // namespace battle
