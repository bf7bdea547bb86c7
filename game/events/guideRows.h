#pragma once
// The tutorial script's rows (NewcomerGuideConfig) by number Id, shared by the newcomer and the
// feature tutorials. A row is a record that also carries the values written while the game runs:
// `Type` as a number once started, `ExecCondition` cleared once its event came, and a
// highlight's `x`, `y`, `width`, `height`, `disHide`. They last until the game restarts (the
// records are made once per start, not per tutorial).
#include <map>
#include <vector>

#include "game/shell/Singleton.h"
#include "game/shell/Value.h"

namespace game {

class guideRows : public KeptInstance<guideRows> {
public:
    /// Reads the table; rows whose Id is not a whole number are logged and left out.
    guideRows();

    /// The row of that Id (a number or numeric text); nullptr when there is none.
    Value* row(const Value& id);
    Value* row(long long id);
    /// Ids in table order.
    const std::vector<long long>& order() const { return m_order; }

private:
    std::map<long long, Value> m_rows;
    std::vector<long long> m_order;
};

/// A row's field as text ("" when absent); numbers in their shortest form.
std::string guideField(const Value& row, const char* name);
/// True for a `Next` that ends the run: absent, empty text, or -1 as text or number.
bool guideEndsAfter(const Value& row);

} // namespace game
