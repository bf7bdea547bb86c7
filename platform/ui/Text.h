#pragma once
// A label in a TrueType font: its text, size, colour, outline, shadow, alignment and wrap width.
// The content size is the measured text (widest line by the lines' pitch, plus the outline on
// each side), from the real font file, and follows every change at once; setContentSize does
// not override it. Letters are the text's UTF-8 characters, indexed from 0; each can have its
// own colour until the text changes.
#include "platform/core/Color.h"
#include "platform/ui/Widget.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class Font;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Text : public Widget {
public:
    static constexpr const char* kDefaultFont = "fnt/label.ttf";
    static constexpr int kDefaultSize = 20;

    struct Line {
        std::string text;
        float width = 0.0f;
    };

    Text();
    static std::shared_ptr<Text> create(std::string text = {}, std::string font = kDefaultFont, int size = kDefaultSize);

    void setString(std::string text);
    const std::string& getString() const { return m_text; }
    /// Characters, not bytes.
    std::size_t getStringLength() const;

    /// A resource path ("fnt/label.ttf").
    void setFontName(std::string font);
    const std::string& getFontName() const { return m_font; }
    /// Pixels, at least 1.
    void setFontSize(int size);
    int getFontSize() const { return m_size; }

    void setTextColor(Color4B color) { m_textColor = color; }
    Color4B getTextColor() const { return m_textColor; }

    /// Outline width in pixels, drawn around every glyph; it widens the measured size by twice
    /// the width each way. 0 turns it off.
    void enableOutline(Color4B color, int width);
    void disableOutline() { enableOutline(m_outlineColor, 0); }
    int getOutlineSize() const { return m_outlineSize; }
    Color4B getOutlineColor() const { return m_outlineColor; }

    /// Offset in pixels, y up. Does not change the measured size.
    void enableShadow(Color4B color, Vec2 offset = {2.0f, -2.0f});
    void disableShadow() { m_shadow = false; }
    bool isShadowEnabled() const { return m_shadow; }
    Color4B getShadowColor() const { return m_shadowColor; }
    Vec2 getShadowOffset() const { return m_shadowOffset; }

    void setTextHorizontalAlignment(TextHAlignment a) { m_hAlign = a; }
    TextHAlignment getTextHorizontalAlignment() const { return m_hAlign; }
    void setTextVerticalAlignment(TextVAlignment a) { m_vAlign = a; }
    TextVAlignment getTextVerticalAlignment() const { return m_vAlign; }

    /// Lines break to fit this width (pixels); 0 means one line per '\n'.
    void setWrapWidth(float width);
    float getWrapWidth() const { return m_wrapWidth; }

    /// The laid-out lines, top first, and their pitch.
    const std::vector<Line>& getLines() const { return m_lines; }
    float getLineHeight() const;

    /// Letters (UTF-8 characters) of the text.
    std::size_t getLetterCount() const { return m_letterColors.size(); }
    /// False, and nothing changes, for an index the text does not have.
    bool setLetterColor(std::size_t index, Color3B color);
    /// The letter's own colour, or the text colour; nullopt past the end.
    std::optional<Color3B> getLetterColor(std::size_t index) const;

    /// Ignored: a label's size is its measured text.
    void setContentSize(Size size) override;

protected:
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget& from) override;

private:
    void relayout();

    std::string m_text;
    std::string m_font = kDefaultFont;
    int m_size = kDefaultSize;
    Color4B m_textColor;
    int m_outlineSize = 0;
    Color4B m_outlineColor{0, 0, 0, 255};
    bool m_shadow = false;
    Color4B m_shadowColor{0, 0, 0, 255};
    Vec2 m_shadowOffset{2.0f, -2.0f};
    TextHAlignment m_hAlign = TextHAlignment::Left;
    TextVAlignment m_vAlign = TextVAlignment::Top;
    float m_wrapWidth = 0.0f;

    std::vector<Line> m_lines;
    std::vector<std::optional<Color3B>> m_letterColors;
    bool m_measuring = false;
};

using TextPtr = std::shared_ptr<Text>;

} // namespace platform::ui
