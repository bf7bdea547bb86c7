/*
 * Breaks table cells into pieces and reads them as numbers; tileOffsetOf and toInt both end in
 * readNumber, so a piece that is no number comes back as nullopt.
 */
#include "game/board/detail/Split.h"

#include <cmath>

namespace board::detail {

// Empty pieces are kept, so the result always has at least one entry: "a||b" gives "a", "", "b",
// and empty text gives one empty piece.
std::vector<std::string> split(const std::string& text, char sep)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t p = text.find(sep, start);
        if (p == std::string::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, p - start));
        start = p + 1;
    }
}

std::string asText(const Value& v)
{
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number_integer())
        return std::to_string(v.get<long long>());
    if (v.is_number()) {
        double d = v.get<double>();
        // The bound keeps the cast within long long; 29.0 becomes "29", while 0.5 is dumped.
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return std::to_string((long long)d);
        return v.dump();
    }
    if (v.is_null())
        return {};
    return v.dump();
}

std::optional<double> toNumber(const std::string& s) { return readNumber(Value(s)); }

std::optional<int> toInt(const std::string& s)
{
    auto d = toNumber(s);
    if (!d)
        return std::nullopt;
    return int(std::llround(*d));
}

std::optional<int> tileOffsetOf(const std::string& tilemapName)
{
    size_t p = tilemapName.find('_');
    if (p == std::string::npos)
        return std::nullopt;
    return toInt(tilemapName.substr(p + 1));
}

} // namespace board::detail
