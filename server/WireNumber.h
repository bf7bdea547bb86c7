#pragma once
// The one checked conversion from a number that came over the wire (or out of a stored JSON
// row) to a whole number. Integers must fit int64; floats must be finite, whole and within
// int64 (so NaN, the infinities and 2^63 are refused, never cast); texts must be plain
// decimal. Everything else is nothing, which the handlers answer with a refusal.
#include <cstdint>
#include <optional>

#include "codec/Value.h"

namespace server {

[[nodiscard]] std::optional<std::int64_t> wholeNumber(const game::codec::Value& v);

/// As wholeNumber, but a text is not taken: for fields the game always sends as numbers.
[[nodiscard]] std::optional<std::int64_t> wholeNumberStrict(const game::codec::Value& v);

} // namespace server
