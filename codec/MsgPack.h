#pragma once
// MessagePack for the wire: the encoder writes the game's fixed forms (fixstr/str16/str32 texts,
// signed integer forms only, float64 for fractions, 1..n tables as arrays, the empty table as
// 0x90); the decoder accepts every MessagePack form. Pure functions: no state, no logging, no
// exceptions out; failures come back as an empty optional and a reason.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "codec/Value.h"

namespace game::codec {

using Bytes = std::vector<std::uint8_t>;

/// Appends the wire form of v to out.
///
/// How a Value maps to a table: a non-empty array is the table 1..n, written as an array. A
/// null element is a hole, so an array with nulls is written as a map keyed by the integer
/// positions (counted from 1) of the elements that are not null, unless only trailing nulls
/// were dropped. Empty arrays, empty objects and all-null arrays are the empty table 0x90.
/// Objects are maps with text keys. A whole number beyond the int64 range is written as float64.
/// Binary values are written as bin8/16/32.
void encode(const Value& v, Bytes& out);
[[nodiscard]] Bytes encode(const Value& v);

/// Decodes bytes holding exactly one MessagePack value. Arrays become arrays, maps become
/// objects (integer, boolean, nil and float keys as their text), ext values become binary with
/// the ext type as subtype. Empty optional, with the reason in *error when given, for an empty
/// input, a truncated or malformed value, bytes after the value, nesting deeper than
/// kMaxDepth, a container that claims more elements than the input could hold, or a map key
/// that is itself an array or a map.
[[nodiscard]] std::optional<Value> decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

/// Nesting limit of decode: deeper values are refused rather than recursed into.
inline constexpr std::size_t kMaxDepth = 64;

} // namespace game::codec
