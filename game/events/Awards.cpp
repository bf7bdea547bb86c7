/*
 * Turns award text into id and count pairs, adds them to the bag, and builds the records that
 * describe them. Parsing and granting are separate, so awardRecords can show an award without
 * giving it.
 */
#include "game/events/Awards.h"
#include "game/shell/Value.h"


#include "game/progression/knapsackData.h"
#include "game/shell/Registry.h"
#include "game/shell/Utils.h"

namespace game::events {

std::vector<AwardEntry> parseAward(const Value& text)
{
    std::vector<AwardEntry> out;
    if (!text.is_string())
        return out;
    for (const std::string& piece : splitText(text.get<std::string>(), '|')) {
        const auto parts = splitText(piece, '_');
        // "12_3|7_1" gives {12, 3} and {7, 1}; a piece such as "12" or "1_2_3" is dropped and the
        // rest still count.
        if (parts.size() != 2)
            continue;
        const auto id = readInteger(Value(parts[0]));
        const auto num = readInteger(Value(parts[1]));
        if (id && num)
            out.push_back({*id, *num});
    }
    return out;
}

Value awardRecords(const std::vector<AwardEntry>& award)
{
    Value list = Value::array();
    for (const AwardEntry& e : award)
        list.push_back(Value{{"id", e.id}, {"num", e.num}});
    return list;
}

Value grantAward(const std::vector<AwardEntry>& award)
{
    // Without a bag nothing is added, yet the records are still returned.
    for (const AwardEntry& e : award)
        if (qz.G_bag)
            qz.G_bag->setItemNumById(Value(e.id), Value(e.num));
    return awardRecords(award);
}

} // namespace game::events
