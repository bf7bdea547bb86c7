/*
 * Loads the tutorial table into a map by Id plus a list of ids in table order, and hands out
 * pointers to the stored rows, which the managers and views also write to.
 */
#include "game/events/guideRows.h"

#include "game/shell/DesignTables.h"
#include "game/shell/Log.h"

namespace game {

guideRows::guideRows()
{
    const Value* all = cfg.getAllData(cfg.fileName.guideConfig);
    if (!all || !all->is_array())
        return;
    for (const Value& r : *all) {
        const auto id = r.is_object() && r.contains("Id") ? readInteger(r["Id"]) : std::nullopt;
        if (!id) {
            Log::e("tutorial: a row without a whole-number Id is left out");
            continue;
        }
        if (m_rows.contains(*id)) {
            Log::e("tutorial: row %d is listed twice; the first is kept", *id);
            continue;
        }
        m_rows.emplace(*id, r);
        m_order.push_back(*id);
    }
}

Value* guideRows::row(long long id)
{
    // Map entries do not move, so the pointer stays good while this object lives.
    auto it = m_rows.find(id);
    return it == m_rows.end() ? nullptr : &it->second;
}

Value* guideRows::row(const Value& id)
{
    const auto n = readInteger(id);
    return n ? row(*n) : nullptr;
}

std::string guideField(const Value& row, const char* name)
{
    // Absent and null fields both read as empty text, so callers need one test; the number 5 and
    // the text "5" compare alike after this.
    if (!row.is_object() || !row.contains(name) || row[name].is_null())
        return {};
    return toText(row[name]);
}

bool guideEndsAfter(const Value& row)
{
    const std::string next = guideField(row, "Next");
    return next.empty() || next == "-1";
}

} // namespace game
