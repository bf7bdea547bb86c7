#pragma once
// The one checked conversion for numbers a reply or push carries. A peer can send any MessagePack
// number, so a field is taken only when it is finite, whole where a count or an id is wanted, and
// inside the range of the type the handler computes with; anything else is refused with one log
// line naming the field, and the handler treats the message as failed. Texts that read as numbers
// (readNumber) count as numbers, as everywhere else in the game.
#include <concepts>
#include <type_traits>
#include <limits>
#include <optional>
#include <string_view>

#include "game/shell/Value.h"

namespace game::wire {

/// A whole number in lo..hi; empty (logged, naming `field`) for NaN, an infinity, a fraction, a
/// value outside the range, or a value that is not a number at all.
std::optional<long long> integer(const Value& value, std::string_view field, long long lo, long long hi);
/// A finite number; empty (logged) otherwise.
std::optional<double> real(const Value& value, std::string_view field);

/// value as T, checked as above against T's whole range (double for fractions).
template <class T>
    requires std::integral<T> || std::same_as<T, double>
std::optional<T> number(const Value& value, std::string_view field)
{
    if constexpr (std::same_as<T, double>) {
        return real(value, field);
    } else {
        static_assert(std::is_signed_v<T> || sizeof(T) < sizeof(long long), "64-bit unsigned fields are not read");
        const auto n = integer(value, field, static_cast<long long>(std::numeric_limits<T>::min()),
                               static_cast<long long>(std::numeric_limits<T>::max()));
        return n ? std::optional<T>(static_cast<T>(*n)) : std::nullopt;
    }
}

/// record[key] as T: empty and silent when the record is not an object or has no such field (or
/// a null one), empty and logged when the field is there but refused.
template <class T>
std::optional<T> field(const Value& record, std::string_view key)
{
    if (!record.is_object())
        return std::nullopt;
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return std::nullopt;
    return number<T>(*it, key);
}

/// record[key] as a whole number in lo..hi: silent when absent, logged when refused.
std::optional<long long> integerField(const Value& record, std::string_view key, long long lo, long long hi);

} // namespace game::wire
