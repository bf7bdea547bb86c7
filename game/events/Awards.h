#pragma once
// The award form of the design tables and server bodies ("id_count|id_count"), and granting
// one into the bag: every claim of the daily events reads and grants its reward this way.
#include <vector>

#include "game/shell/Value.h"

namespace game::events {

struct AwardEntry {
    long long id = 0;
    long long num = 0;
};

/// The entries of an award text; a piece without a numeric id and count is skipped.
std::vector<AwardEntry> parseAward(const Value& text);
/// Adds each entry to the bag (qz.G_bag) and returns them as {id, num} records for the reward
/// pop-up, in order.
Value grantAward(const std::vector<AwardEntry>& award);
/// The {id, num} records of the entries, without granting.
Value awardRecords(const std::vector<AwardEntry>& award);

} // namespace game::events
