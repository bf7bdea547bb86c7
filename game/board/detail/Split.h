#pragma once
// Text forms of the design tables: split at a one-character separator, pieces read as numbers.
#include <optional>
#include <string>
#include <vector>

#include "game/board/BoardTables.h"

namespace board::detail {

std::vector<std::string> split(const std::string& text, char sep);
/// The value as text: a text as it is, a whole number without a fraction, else its dump.
std::string asText(const Value& v);
std::optional<double> toNumber(const std::string& s);
std::optional<int> toInt(const std::string& s);
/// The number after the last "_" of a TilemapName ("elem_29" gives 29).
std::optional<int> tileOffsetOf(const std::string& tilemapName);

} // namespace board::detail
