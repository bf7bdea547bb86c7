/*
 * Turns the members of one JSON object into checked C++ values, and the first wrong one into an
 * error text. Typed reads start at find, which gives null for an absent key and also once an error
 * is recorded, so an empty answer alone does not tell the two apart; ok() does. A member that is
 * present but wrong goes to fail, which writes into a string owned by the caller and shared with
 * nested readers. Float values pass through finite for their type and range check.
 */
#include "platform/ui/detail/LayoutProps.h"

#include <cstdio>

namespace platform::ui::detail {
namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<float> finite(const nlohmann::json& v, float min, float max)
{
    if (!v.is_number())
        return std::nullopt;
    // The range is tested on the double, before narrowing: against a limit of 1e7, a value of
    // 1e300 is refused here instead of overflowing the float.
    const double d = v.get<double>();
    // The negated form also refuses NaN, since both comparisons are false for it.
    if (!(d >= min && d <= max))
        return std::nullopt;
    return float(d);
}

std::string show(float v)
{
    char buf[32];
    // %g keeps six significant digits and drops trailing zeros: 0.5 shows as "0.5" and 1.0e7 as
    // "1e+07".
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

} // namespace

std::optional<Rgb> parseHexColor(std::string_view text)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    // Short forms are refused: "#fff" leaves three characters.
    if (text.size() != 6)
        return std::nullopt;
    std::uint8_t parts[3];
    for (int i = 0; i < 3; ++i) {
        // For "#ff8000", i = 1 reads '8' and '0', giving 8 * 16 + 0 = 128 for green.
        const int hi = hexDigit(text[std::size_t(2 * i)]);
        const int lo = hexDigit(text[std::size_t(2 * i + 1)]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        parts[i] = std::uint8_t(hi * 16 + lo);
    }
    return Rgb{parts[0], parts[1], parts[2]};
}

void LayoutProps::fail(const std::string& what)
{
    // The ": " keeps the message non-empty whatever the path and text are, so ok() is false from
    // here on.
    if (m_error.empty())
        m_error = m_path + ": " + what;
}

const nlohmann::json* LayoutProps::find(const char* key)
{
    if (!ok())
        return nullptr;
    // The pointer handed out points into m_object, so it lasts only as long as that JSON value
    // stays alive and unchanged.
    auto it = m_object.find(key);
    return it == m_object.end() ? nullptr : &*it;
}

std::optional<std::string> LayoutProps::text(const char* key)
{
    const auto* v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_string()) {
        fail(std::string(key) + " must be a text");
        return std::nullopt;
    }
    return v->get<std::string>();
}

std::optional<bool> LayoutProps::flag(const char* key)
{
    const auto* v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean()) {
        fail(std::string(key) + " must be true or false");
        return std::nullopt;
    }
    return v->get<bool>();
}

std::optional<float> LayoutProps::number(const char* key, float min, float max)
{
    const auto* v = find(key);
    if (!v)
        return std::nullopt;
    auto n = finite(*v, min, max);
    if (!n)
        fail(std::string(key) + " must be a number from " + show(min) + " to " + show(max));
    return n;
}

std::optional<int> LayoutProps::integer(const char* key, int min, int max)
{
    const auto* v = find(key);
    if (!v)
        return std::nullopt;
    // A value written as 3.0 is stored as a float and refused. Comparing as double keeps a huge
    // 64-bit value from wrapping into range, and a double holds every int exactly.
    if (!v->is_number_integer() || v->get<double>() < min || v->get<double>() > max) {
        fail(std::string(key) + " must be a whole number from " + std::to_string(min) + " to " + std::to_string(max));
        return std::nullopt;
    }
    return int(v->get<double>());
}

std::optional<Pair> LayoutProps::pair(const char* key, float min, float max)
{
    const auto* v = find(key);
    if (!v)
        return std::nullopt;
    if (v->is_array() && v->size() == 2) {
        auto x = finite((*v)[0], min, max);
        auto y = finite((*v)[1], min, max);
        if (x && y)
            return Pair{*x, *y};
    }
    // Wrong type, wrong length and a bad element all end here. The lower limit is named only when
    // the caller set one: key "size" with min 0 gives "size must be [x, y] of numbers >= 0".
    fail(std::string(key) + " must be [x, y]" + (min > -kHuge ? " of numbers >= " + show(min) : ""));
    return std::nullopt;
}

std::optional<Pair> LayoutProps::scale(const char* key)
{
    const auto* v = find(key);
    if (!v)
        return std::nullopt;
    if (auto n = finite(*v, -kHuge, kHuge))
        return Pair{*n, *n};
    // Anything but a number in range is left to pair, which looks the key up again and records the
    // error if it is no pair either.
    return pair(key);
}

std::optional<Quad> LayoutProps::quad(const char* key)
{
    const auto* v = find(key);
    if (!v)
        return std::nullopt;
    if (v->is_array() && v->size() == 4) {
        auto x = finite((*v)[0], -kHuge, kHuge);
        auto y = finite((*v)[1], -kHuge, kHuge);
        // Width and height may be zero but not negative, while x and y may have either sign.
        auto w = finite((*v)[2], 0.0f, kHuge);
        auto h = finite((*v)[3], 0.0f, kHuge);
        if (x && y && w && h)
            return Quad{*x, *y, *w, *h};
    }
    fail(std::string(key) + " must be [x, y, width, height]");
    return std::nullopt;
}

std::optional<Rgb> LayoutProps::color(const char* key)
{
    const auto* v = find(key);
    if (!v)
        return std::nullopt;
    if (v->is_string()) {
        if (auto c = parseHexColor(v->get_ref<const std::string&>()))
            return c;
    } else if (v->is_array() && v->size() == 3) {
        auto r = finite((*v)[0], 0, 255);
        auto g = finite((*v)[1], 0, 255);
        auto b = finite((*v)[2], 0, 255);
        // The 0 to 255 check above keeps these casts in range; fractions are cut off, so 127.9
        // becomes 127.
        if (r && g && b)
            return Rgb{std::uint8_t(*r), std::uint8_t(*g), std::uint8_t(*b)};
    }
    fail(std::string(key) + " must be \"#rrggbb\" or [r, g, b]");
    return std::nullopt;
}

const nlohmann::json* LayoutProps::object(const char* key)
{
    const auto* v = find(key);
    if (!v)
        return nullptr;
    if (!v->is_object()) {
        fail(std::string(key) + " must be an object");
        return nullptr;
    }
    return v;
}

} // namespace platform::ui::detail
