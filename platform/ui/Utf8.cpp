/*
 * Splits byte strings into UTF-8 characters and decodes them. utf8CharLength() decides where a
 * character ends, and the other functions step through the text by its result, so their counts and
 * cuts agree. Inside the text it returns at least 1, which is what ends their loops.
 */
#include "platform/ui/Utf8.h"

namespace platform::ui {
namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Expected length from the lead byte; 0 for a byte that cannot lead.
std::size_t leadLength(unsigned char c)
{
    if (c < 0x80)
        return 1;
    // C0 and C1 are left out because they could only start overlong forms; leads above F4 would
    // pass U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF)
        return 2;
    if (c >= 0xE0 && c <= 0xEF)
        return 3;
    if (c >= 0xF0 && c <= 0xF4)
        return 4;
    return 0;
}

} // namespace

std::size_t utf8CharLength(std::string_view text, std::size_t pos)
{
    if (pos >= text.size())
        return 0;
    const std::size_t n = leadLength(static_cast<unsigned char>(text[pos]));
    // A sequence cut off by the end of the text counts byte by byte: E2 82 alone is two
    // characters.
    if (n <= 1 || pos + n > text.size())
        return 1;
    for (std::size_t i = 1; i < n; ++i) {
        if (!isContinuation(static_cast<unsigned char>(text[pos + i])))
            return 1;
    }
    return n;
}

std::size_t utf8Length(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += utf8CharLength(text, pos))
        ++count;
    return count;
}

std::vector<std::string_view> utf8Chars(std::string_view text)
{
    std::vector<std::string_view> chars;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t n = utf8CharLength(text, pos);
        // The views point into the caller's buffer and are valid only as long as it is.
        chars.push_back(text.substr(pos, n));
        pos += n;
    }
    return chars;
}

std::string_view utf8Prefix(std::string_view text, std::size_t count)
{
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count && pos < text.size(); ++i)
        pos += utf8CharLength(text, pos);
    return text.substr(0, pos);
}

char32_t utf8Decode(std::string_view text, std::size_t pos)
{
    const std::size_t n = utf8CharLength(text, pos);
    if (n == 0)
        return 0;
    const auto c0 = static_cast<unsigned char>(text[pos]);
    if (n == 1)
        return c0 < 0x80 ? char32_t(c0) : char32_t(0xFFFD);
    // Indexed by sequence length; keeps the payload bits of the lead byte. E2 82 AC goes 0x2,
    // 0x82, 0x20AC.
    static constexpr unsigned char kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t cp = c0 & kLeadMask[n];
    for (std::size_t i = 1; i < n; ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    return cp;
}

} // namespace platform::ui
