/*
 * Turns a card's skill text into checked numbers, decides whether the card is tried and fires, and
 * counts lent props. Parsing yields a complete skill or none, so callers never see half-read
 * values. The two decisions depend on their arguments alone, while the lent counts live in one map
 * that lend fills and use draws down.
 */
#include "game/battle/HeroSkill.h"

#include <charconv>

#include "game/shell/Log.h"

namespace battle {

namespace {

std::optional<int> wholePart(std::string_view s)
{
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must use up the whole part: "12a", an empty part and a value too big for int are
    // all refused.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    return v;
}

} // namespace

std::optional<HeroSkill> parseHeroSkill(long long type, const std::string& skillPro)
{
    if (type < 1 || type > 6) {
        game::Log::e("hero skill: type %d is outside 1-6; no skill", static_cast<int>(type));
        return std::nullopt;
    }
    int values[3] = {};
    std::string_view rest = skillPro;
    for (int i = 0; i < 3; ++i) {
        const auto cut = rest.find('_');
        // The last part takes everything left, so "30_8_2_1" ends with "2_1" and is refused as a
        // fourth number.
        const std::string_view part = i < 2 ? rest.substr(0, cut) : rest;
        const auto v = wholePart(part);
        if (!v || (i < 2 && cut == std::string_view::npos)) {
            game::Log::e("hero skill: skillPro '%s' is not three numbers joined by '_'; no skill", skillPro);
            return std::nullopt;
        }
        values[i] = *v;
        if (i < 2)
            rest = rest.substr(cut + 1);
    }
    return HeroSkill{static_cast<int>(type), values[0], values[1], values[2]};
}

bool heroCardTried(long long curStage, bool worldBoss) { return !worldBoss && curStage > 1; }

bool heroSkillFires(long long curStage, bool certain, int roll, int chance)
{
    return certain || curStage <= 6 || roll < chance;
}

void LentProps::lend(int item, int n)
{
    if (n > 0)
        m_lent[item] += n;
}

int LentProps::count(int item) const
{
    const auto it = m_lent.find(item);
    return it == m_lent.end() ? 0 : it->second;
}

bool LentProps::use(int item)
{
    auto it = m_lent.find(item);
    if (it == m_lent.end() || it->second <= 0)
        return false;
    --it->second;
    return true;
}

} // namespace battle
