/*
 * Formats times and amounts for labels, splits and counts text, reads JSON files and reshapes JSON
 * values. The one state kept here is the epoch source, which useGameClock or setEpochSecondsSource
 * replaces and get_curtimes reads. Both changeNum forms end in the same integer arithmetic, and
 * string_splite builds on splitText, so a change to either shows in both.
 */
#include "game/shell/Utils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/shell/Log.h"
#include "platform/core/Clock.h"
#include "platform/files/Files.h"

namespace game {
namespace {

// A static inside the function is made on first use, so it is ready even if another global's
// initialiser calls in.
std::function<long long()>& epochSource()
{
    static std::function<long long()> s;
    return s;
}

std::string twoDigits(long long n)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", n);
    return buf;
}

std::string withCommas(long long n)
{
    std::string digits = std::to_string(n);
    std::string out;
    // The first group takes the one to three digits left over, so the rest divides into threes:
    // 1234567 has lead 1, then 234 and 567. n must not be negative, as the minus sign would count
    // as a digit.
    const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out += digits.substr(0, lead);
    for (std::size_t i = lead; i < digits.size(); i += 3)
        out += "," + digits.substr(i, 3);
    return out;
}

// whole.fraction with the fraction's trailing zeros dropped ("12.30" -> "12.3", "10.00" -> "10").
std::string decimal(long long whole, long long fraction, int places)
{
    // to_string loses leading zeros, which must come back before the trailing ones go: 12050
    // arrives as whole 12, fraction 5, places 2, and becomes "12.05", not "12.5".
    std::string f = std::to_string(fraction);
    if (static_cast<int>(f.size()) < places)
        f.insert(0, static_cast<std::size_t>(places) - f.size(), '0');
    while (!f.empty() && f.back() == '0')
        f.pop_back();
    return f.empty() ? std::to_string(whole) : std::to_string(whole) + "." + f;
}

} // namespace

std::string get_counttime(std::optional<double> seconds)
{
    if (!seconds || std::isnan(*seconds))
        return {};
    if (*seconds < 0)
        return "00:00:00";
    // The cap keeps the cast defined for huge or infinite input.
    const long long s = static_cast<long long>(std::min(*seconds, 9.0e15));
    const long long d = s / 86400;
    const long long h = (s % 86400) / 3600;
    const long long m = (s % 3600) / 60;
    const long long sec = s % 60;
    const std::string hms = twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(sec);
    // Days are tested first, so exactly 86400 seconds shows "1d 00:00:00". Less than one second
    // leaves every part zero and gives the empty text.
    if (d > 0)
        return std::to_string(d) + "d " + hms;
    if (h > 0 || m > 0 || sec > 0)
        return hms;
    return {};
}

std::string changeNum(long long amount)
{
    // Negative amounts also leave here, so the code below handles positive numbers only.
    if (amount < 10000)
        return std::to_string(amount);
    const long long unit = amount < 10000000 ? 1000 : 1000000;
    const char* suffix = unit == 1000 ? "k" : "m";
    const long long q = amount / unit;
    const long long rest = amount % unit;
    // Multiplying before dividing keeps the digits: 12345 has q 12 and rest 345, and 34500 / 1000
    // cuts to 34. For 123456 the single decimal is 4560 / 1000 = 4, giving "123.4k".
    if (q < 100)
        return decimal(q, rest * 100 / unit, 2) + suffix;
    if (q < 1000)
        return decimal(q, rest * 10 / unit, 1) + suffix;
    return withCommas(q) + suffix;
}

Value changeNum(const Value& amount)
{
    if (!amount.is_number())
        return 0;
    if (const auto n = readInteger(amount))
        return changeNum(*n);
    const double d = amount.get<double>();
    if (d < 10000)
        return toText(amount);
    // Cutting drops the fraction anyway; beyond the integer range there is nothing to cut.
    if (d >= 9.2e18)
        return toText(amount);
    return changeNum(static_cast<long long>(d));
}

std::size_t string_UTF8_Len(std::string_view text)
{
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // The lead byte alone gives the step, and the bytes skipped are not checked. A stray
        // continuation byte (128 to 191) counts as one character.
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t step = 1;
        if (b >= 252)
            step = 6;
        else if (b >= 248)
            step = 5;
        else if (b >= 240)
            step = 4;
        else if (b >= 224)
            step = 3;
        else if (b >= 192)
            step = 2;
        i += step;
        ++count;
    }
    return count;
}

long long get_curtimes()
{
    return epochSource() ? epochSource()() * 1000 : 0;
}

void setEpochSecondsSource(std::function<long long()> source)
{
    epochSource() = std::move(source);
}

void useGameClock(const platform::Clock* clock)
{
    Log::setClock(clock);
    if (clock)
        epochSource() = [clock] { return static_cast<long long>(clock->epochSeconds()); };
    else
        epochSource() = {};
}

std::optional<std::string> isCash(const Value& itemId)
{
    const auto n = readNumber(itemId);
    if (n && (*n == 102001 || *n == 102002))
        return "$";
    return std::nullopt;
}

std::optional<Value> loadJsonFile(std::string_view path)
{
    const auto text = platform::Files::readText(path);
    if (!text)
        return std::nullopt;
    // The false argument turns parse exceptions off, so malformed text comes back as a discarded
    // value instead.
    Value v = Value::parse(*text, nullptr, false);
    if (v.is_discarded()) {
        Log::e("json file %s is not valid JSON", path);
        return std::nullopt;
    }
    return v;
}

std::vector<std::string> splitText(std::string_view text, char sep)
{
    std::vector<std::string> out;
    // Without this exit the loop would return one empty piece for an empty text. A trailing
    // separator does add one: "a," gives "a" and "".
    if (text.empty())
        return out;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(sep, start);
        if (at == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

Value string_splite(std::string_view text, char sep)
{
    Value out = Value::array();
    for (auto& piece : splitText(text, sep)) {
        // A copy, so the piece itself can still be moved into the list below. The whole-number
        // reading comes first to keep such pieces integers rather than doubles.
        const Value asText(piece);
        if (const auto whole = readInteger(asText))
            out.push_back(*whole);
        else if (const auto n = readNumber(asText))
            out.push_back(*n);
        else
            out.push_back(std::move(piece));
    }
    return out;
}

Value tableAddTableByK(const Value& first, const Value& second)
{
    Value out = first.is_object() ? first : Value::object();
    if (second.is_object()) {
        for (auto it = second.begin(); it != second.end(); ++it)
            out[it.key()] = it.value();
    }
    return out;
}

Value table_changeAndSort(const Value& map, const std::function<bool(const Value&, const Value&)>& order)
{
    Value out = Value::array();
    if (!map.is_structured())
        return out;
    for (const auto& v : map)
        out.push_back(v);
    // Being stable, the sort leaves values that compare equal in their key or array order. The
    // order must act as a strict less-than, false for equal values.
    if (order)
        std::stable_sort(out.begin(), out.end(), order);
    return out;
}

} // namespace game
