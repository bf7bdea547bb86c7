/*
 * Builds measured lines from a text. layoutText cuts it at newlines and passes each piece to one
 * Wrapper, which splits it into tokens, gathers them in m_line and appends finished lines to the
 * caller's block. The block's width and height are worked out last, from the finished lines.
 * Wrapper holds references to the font and the block, so both must outlive it.
 */
#include "platform/ui/detail/TextLayout.h"

#include "platform/ui/Font.h"
#include "platform/ui/Utf8.h"

#include <algorithm>

namespace platform::ui::detail {
namespace {

// Tokens are the units a line may break between: a word of ASCII letters, one space, or one
// non-ASCII character (CJK text has no spaces and breaks anywhere).
std::vector<std::string_view> tokens(std::string_view para)
{
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < para.size()) {
        const auto c = static_cast<unsigned char>(para[pos]);
        std::size_t end = pos + utf8CharLength(para, pos);
        // The run takes in digits and punctuation too: "ab, c" gives "ab,", " " and "c".
        if (c < 0x80 && c != ' ') {
            while (end < para.size() && static_cast<unsigned char>(para[end]) < 0x80 && para[end] != ' ')
                ++end;
        }
        out.push_back(para.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

std::string_view trimRight(std::string_view s)
{
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

class Wrapper {
public:
    Wrapper(const Font& font, float wrap, TextBlock& block) : m_font(font), m_wrap(wrap), m_block(block) {}

    void paragraph(std::string_view para)
    {
        m_line.clear();
        for (std::string_view token : tokens(para))
            add(token);
        // Runs even when there were no tokens, so an empty piece between two newlines still takes
        // up a line.
        emit();
    }

private:
    void add(std::string_view token)
    {
        // With 10-wide characters and a wrap of 50, "hello " still fits because fits ignores
        // trailing spaces; "world" then does not, so "hello" is emitted and "world" starts the
        // next line.
        if (m_wrap <= 0.0f || fits(m_line + std::string(token))) {
            m_line += token;
            return;
        }
        if (!trimRight(m_line).empty()) {
            emit();
            if (token == " ")
                return; // a break swallows the space it replaces
            if (fits(std::string(token))) {
                m_line = token;
                return;
            }
        }
        // Too wide on its own: break it between characters.
        for (std::string_view ch : utf8Chars(token)) {
            // A line holding nothing but spaces is not emitted, so a character wider than the wrap
            // goes on it anyway instead of leaving an empty line before itself.
            if (!trimRight(m_line).empty() && !fits(m_line + std::string(ch)))
                emit();
            m_line += ch;
        }
    }

    bool fits(const std::string& text) const { return m_font.lineWidth(trimRight(text)) <= m_wrap; }

    void emit()
    {
        // Unwrapped text keeps its trailing spaces, and they count in its width. The view points
        // into m_line, so the copy must be made before the clear.
        std::string_view text = m_wrap > 0.0f ? trimRight(m_line) : std::string_view(m_line);
        m_block.lines.push_back({std::string(text), m_font.lineWidth(text)});
        m_line.clear();
    }

    const Font& m_font;
    float m_wrap;
    TextBlock& m_block;
    std::string m_line;
};

} // namespace

TextBlock layoutText(const Font& font, std::string_view text, float wrapWidth)
{
    TextBlock block;
    Wrapper wrapper(font, wrapWidth, block);
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        wrapper.paragraph(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos)
            break;
        // After a final newline, start equals the text's size, which substr accepts: "a\n" gives
        // "a" and an empty line.
        start = nl + 1;
    }
    for (const auto& line : block.lines)
        block.width = std::max(block.width, line.width);
    block.height = float(block.lines.size()) * font.lineHeight();
    return block;
}

} // namespace platform::ui::detail
