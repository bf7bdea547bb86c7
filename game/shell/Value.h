#pragma once
// Dynamic data of the game: design records, server bodies, native payloads, stored values.
// Numbers and texts stay distinct as the data has them; readNumber is the one place that
// decides when a text counts as a number, so every look-up and comparison agrees on it.
#include <optional>
#include <string>
#include <string_view>

#include "codec/Value.h"

namespace game {

using Value = codec::Value;

/// The number a text reads as: optional blanks around an optional sign and a decimal number
/// with an optional fraction and exponent, and nothing else. Empty for "", "12ab", "inf", "nan".
std::optional<double> readNumber(std::string_view text);

/// A JSON number as itself, a text as above; empty for anything else (null, bool, containers).
std::optional<double> readNumber(const Value& value);

/// The value as an integer when it reads as a whole number that fits; empty otherwise.
std::optional<long long> readInteger(const Value& value);

/// A shown form of a value: a text as itself (no quotes), a whole number without a fraction,
/// anything else in its JSON form.
std::string toText(const Value& value);

} // namespace game
