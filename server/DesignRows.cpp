/*
 * Reads design tables and text fields into checked values, returning nothing for bad input where a
 * caller can skip it. An award text goes through split, then part by part through idCount, which
 * leaves the number format to whole. boundedText relies on utf8Length, which decodes and validates
 * in one pass.
 */
#include "server/DesignRows.h"

#include <fstream>

#include "server/ServerLog.h"
#include "server/WireNumber.h"

namespace server::rows {

std::optional<game::codec::Value> readTable(const std::filesystem::path& resDir, const char* file, const char* root)
{
    const auto path = resDir / "config" / file;
    std::ifstream in(path);
    if (!in) {
        logWarn(std::string("design table missing; what it feeds stays empty: ") + path.string());
        return std::nullopt;
    }
    // With exceptions turned off a syntax error yields a discarded value, which the next line
    // tests before anything else.
    game::codec::Value doc = game::codec::Value::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains(root) || !doc[root].is_array()) {
        logWarn(std::string("design table unreadable; what it feeds stays empty: ") + path.string());
        return std::nullopt;
    }
    return std::move(doc[root]);
}

std::optional<std::int64_t> whole(const game::codec::Value& v) { return wholeNumber(v); }

std::optional<std::int64_t> field(const game::codec::Value& row, const char* key)
{
    if (!row.is_object())
        return std::nullopt;
    auto it = row.find(key);
    return it == row.end() ? std::nullopt : whole(*it);
}


// "id_count".
std::optional<std::pair<std::int64_t, std::int64_t>> idCount(const game::codec::Value& v)
{
    if (!v.is_string())
        return std::nullopt;
    const std::string& s = v.get_ref<const std::string&>();
    // Cut at the first underscore: "101001_50" gives 101001 and 50, while "101001_-5" is refused
    // for its negative count.
    const auto us = s.find('_');
    if (us == std::string::npos)
        return std::nullopt;
    const auto id = whole(game::codec::Value(s.substr(0, us)));
    const auto n = whole(game::codec::Value(s.substr(us + 1)));
    if (!id || !n || *n < 0)
        return std::nullopt;
    return std::make_pair(*id, *n);
}

// Keeps empty parts, so "a||b" gives three and an empty text gives one empty part.
std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const auto at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return out;
        start = at + 1;
    }
}

std::vector<std::pair<std::int64_t, std::int64_t>> award(const game::codec::Value& text)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    if (!text.is_string())
        return out;
    // Entries keep the order of the text, and a repeated id stays as separate entries.
    for (const std::string& part : split(text.get<std::string>(), '|'))
        if (auto entry = idCount(game::codec::Value(part)))
            out.push_back(*entry);
    return out;
}

std::optional<std::size_t> utf8Length(const std::string& s, bool allowControls)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length: 0xC3 starts a two-byte form. A stray
        // continuation byte or 0xF8 and above gives 0 and is refused.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size())
            return std::nullopt;
        // The mask drops the length bits. For C3 A9 it keeps 3, and the loop adds six bits per
        // byte: 3 * 64 + 0x29 = 0xE9.
        std::uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return std::nullopt;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The smallest code point each length may carry, indexed by length: C0 80 decodes to 0,
        // below 0x80, and is refused as overlong.
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        if (!allowControls && (cp < 0x20 || cp == 0x7F))
            return std::nullopt;
        i += len;
        ++chars;
    }
    return chars;
}

std::optional<std::string> boundedText(const game::codec::Value& body, const char* key, std::size_t limit)
{
    if (!body.is_object())
        return std::nullopt;
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return std::nullopt;
    const std::string& s = it->get_ref<const std::string&>();
    // Control characters such as newlines pass here, and the limit counts characters, not bytes.
    const auto chars = utf8Length(s, true);
    if (!chars || *chars == 0 || *chars > limit)
        return std::nullopt;
    return s;
}

} // namespace server::rows
