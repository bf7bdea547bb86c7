#include "game/shell/Value.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace game {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::optional<double> readNumber(std::string_view text)
{
    // Ids and counts are plain digits, the common case by far: read them without the general
    // parse. Fifteen digits stay exact in a double, so the result is the same.
    if (!text.empty() && text.size() <= 15) {
        std::uint64_t n = 0;
        bool digits = true;
        for (char c : text) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            n = n * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (digits)
            return static_cast<double>(n);
    }
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would also take "inf", "nan" and hex forms; a number starts with a digit or a point.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.'))
        return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return negative ? -v : v;
}

std::optional<double> readNumber(const Value& value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        return readNumber(std::string_view(value.get_ref<const std::string&>()));
    return std::nullopt;
}

std::optional<long long> readInteger(const Value& value)
{
    // is_number_integer() holds for unsigned values too, so those are tested first.
    if (value.is_number_unsigned()) {
        const auto u = value.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            return std::nullopt;
        return static_cast<long long>(u);
    }
    if (value.is_number_integer())
        return value.get<long long>();
    const auto d = readNumber(value);
    // 2^63 is the first double past the range of long long.
    if (!d || std::trunc(*d) != *d || *d < -9.2233720368547758e18 || *d >= 9.2233720368547758e18)
        return std::nullopt;
    return static_cast<long long>(*d);
}

std::string toText(const Value& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 1e15)
            return std::to_string(static_cast<long long>(d));
    }
    return value.dump();
}

} // namespace game
