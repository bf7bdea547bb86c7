#include "server/WireNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace server {

std::optional<std::int64_t> wholeNumberStrict(const game::codec::Value& v)
{
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_integer())
        return v.get<std::int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // -2^63 is exact as a double; 2^63 is the first value past the range. NaN fails both.
        constexpr double kLow = -9223372036854775808.0;
        constexpr double kHigh = 9223372036854775808.0;
        if (!(d >= kLow && d < kHigh) || std::trunc(d) != d)
            return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

std::optional<std::int64_t> wholeNumber(const game::codec::Value& v)
{
    if (!v.is_string())
        return wholeNumberStrict(v);
    const std::string& s = v.get_ref<const std::string&>();
    std::int64_t out = 0;
    const char* end = s.data() + s.size();
    // from_chars takes a leading '-' only, never '+' or spaces, and reports overflow.
    const auto [at, ec] = std::from_chars(s.data(), end, out);
    if (s.empty() || ec != std::errc() || at != end)
        return std::nullopt;
    return out;
}

} // namespace server
