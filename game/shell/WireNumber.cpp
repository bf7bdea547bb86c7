#include "game/shell/WireNumber.h"

#include <cmath>
#include <string>

#include "game/shell/Log.h"

namespace game::wire {
namespace {

template <class N>
std::nullopt_t refuse(std::string_view field, const N& shown, std::string_view why)
{
    Log::e("reply field %s refused: %s %s", std::string(field), shown, std::string(why));
    return std::nullopt;
}

std::string shownForm(const Value& value)
{
    // A long text is cut: the line names the field, it need not repeat what a peer sent.
    std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    if (text.size() > 40)
        text = text.substr(0, 40) + "...";
    return text;
}

} // namespace

std::optional<long long> integer(const Value& value, std::string_view field, long long lo, long long hi)
{
    const auto outside = [&] {
        return refuse(field, shownForm(value), "outside " + std::to_string(lo) + ".." + std::to_string(hi));
    };
    // Integer forms compare exactly; only the others go through a double.
    if (value.is_number_unsigned()) {
        const auto u = value.get<unsigned long long>();
        if (hi < 0 || u > static_cast<unsigned long long>(hi))
            return outside();
        return static_cast<long long>(u);
    }
    if (value.is_number_integer()) {
        const auto n = value.get<long long>();
        if (n < lo || n > hi)
            return outside();
        return n;
    }
    if (value.is_number_float() && !std::isfinite(value.get<double>()))
        return refuse(field, shownForm(value), "is not finite");
    const auto d = readNumber(value);
    if (!d)
        return refuse(field, shownForm(value), "is not a number");
    if (std::trunc(*d) != *d)
        return refuse(field, shownForm(value), "is not a whole number");
    // Compared as doubles; lo and hi of the 64-bit range round outward, so test the cast bound:
    // 2^63 is the first double past long long.
    if (*d < static_cast<double>(lo) || *d >= 9.2233720368547758e18 || *d > static_cast<double>(hi))
        return outside();
    const auto n = static_cast<long long>(*d);
    if (n < lo || n > hi)
        return outside();
    return n;
}

std::optional<double> real(const Value& value, std::string_view field)
{
    if (value.is_number_float() && !std::isfinite(value.get<double>()))
        return refuse(field, shownForm(value), "is not finite");
    const auto d = readNumber(value);
    if (!d)
        return refuse(field, shownForm(value), "is not a number");
    return d;
}

std::optional<long long> integerField(const Value& record, std::string_view key, long long lo, long long hi)
{
    if (!record.is_object())
        return std::nullopt;
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return std::nullopt;
    return integer(*it, key, lo, hi);
}

} // namespace game::wire
