#pragma once
// Breaks a text into lines for a Text widget: at '\n', and greedily at a wrap width, between
// words of Latin script and between any two CJK characters. A word wider than the wrap width
// is broken between characters.
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {
class Font;
}

namespace platform::ui::detail {

struct TextLine {
    std::string text;
    float width = 0.0f;
};

struct TextBlock {
    std::vector<TextLine> lines;
    float width = 0.0f;  ///< widest line
    float height = 0.0f; ///< lines x line height; one line even for an empty text
};

/// wrapWidth <= 0 means no wrapping.
TextBlock layoutText(const Font& font, std::string_view text, float wrapWidth);

} // namespace platform::ui::detail
