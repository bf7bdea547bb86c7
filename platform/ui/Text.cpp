/*
 * Keeps a label's lines, letter colours and content size in step with its text, font, outline and
 * wrap width. Setters that affect the measurement store their value and call relayout(), most of
 * them only when the value differs; colours, shadow and alignment are just stored. relayout()
 * rebuilds everything derived in one pass, so code that writes the fields directly has to call it
 * afterwards.
 */
#include "platform/ui/Text.h"

#include "platform/ui/Font.h"
#include "platform/ui/Utf8.h"
#include "platform/ui/detail/TextLayout.h"

#include <algorithm>

namespace platform::ui {

Text::Text()
{
    setAnchorPoint({0.5f, 0.5f});
    relayout();
}

std::shared_ptr<Text> Text::create(std::string text, std::string font, int size)
{
    auto t = std::make_shared<Text>();
    // Writing the fields directly costs one relayout() here instead of one per setter.
    t->m_font = std::move(font);
    t->m_size = std::max(1, size);
    t->m_text = std::move(text);
    t->relayout();
    return t;
}

void Text::setString(std::string text)
{
    // The letters are made anew even for the same text, as the letter colours reset.
    m_text = std::move(text);
    relayout();
}

std::size_t Text::getStringLength() const { return utf8Length(m_text); }

void Text::setFontName(std::string font)
{
    if (font == m_font)
        return;
    m_font = std::move(font);
    relayout();
}

void Text::setFontSize(int size)
{
    size = std::max(1, size);
    if (size == m_size)
        return;
    m_size = size;
    relayout();
}

void Text::enableOutline(Color4B color, int width)
{
    // Stored before the early return, so a change of colour alone is kept without a new layout.
    m_outlineColor = color;
    width = std::max(0, width);
    if (width == m_outlineSize)
        return;
    m_outlineSize = width;
    relayout();
}

void Text::enableShadow(Color4B color, Vec2 offset)
{
    m_shadow = true;
    m_shadowColor = color;
    m_shadowOffset = offset;
}

void Text::setWrapWidth(float width)
{
    width = std::max(0.0f, width);
    if (width == m_wrapWidth)
        return;
    m_wrapWidth = width;
    relayout();
}

float Text::getLineHeight() const { return FontLibrary::get(m_font, m_size)->lineHeight(); }

bool Text::setLetterColor(std::size_t index, Color3B color)
{
    if (index >= m_letterColors.size())
        return false;
    m_letterColors[index] = color;
    return true;
}

std::optional<Color3B> Text::getLetterColor(std::size_t index) const
{
    if (index >= m_letterColors.size())
        return std::nullopt;
    // A letter without its own colour follows later setTextColor() calls, as the fallback is
    // looked up on each read. The text colour's alpha is left out.
    return m_letterColors[index].value_or(Color3B(m_textColor.r, m_textColor.g, m_textColor.b));
}

void Text::setContentSize(Size size)
{
    // Outside relayout() the call does nothing.
    if (m_measuring)
        Widget::setContentSize(size);
}

void Text::relayout()
{
    auto font = FontLibrary::get(m_font, m_size);
    // The outline grows the glyphs on both sides, so wrap the glyphs to what is left.
    const float pad = 2.0f * float(m_outlineSize);
    // Wrap width 200 with outline 2 leaves 196 for the glyphs. With wrap width 3 the rest would be
    // -1, so it is raised to 1: a value of 0 would mean no wrapping at all.
    const float wrap = m_wrapWidth > 0.0f ? std::max(1.0f, m_wrapWidth - pad) : 0.0f;
    auto block = detail::layoutText(*font, m_text, wrap);
    m_lines.clear();
    for (auto& line : block.lines)
        m_lines.push_back({std::move(line.text), line.width});
    // One empty slot per UTF-8 character; this size is also the index bound for the letter colour
    // methods.
    m_letterColors.assign(utf8Length(m_text), std::nullopt);

    // A wrapped label keeps its full wrap width even if its lines are shorter. Otherwise a widest
    // line of 120 with outline 2 gives 124.
    const float width = m_wrapWidth > 0.0f ? m_wrapWidth : block.width + pad;
    m_measuring = true;
    Widget::setContentSize({width, block.height + pad});
    m_measuring = false;
}

std::shared_ptr<Widget> Text::createCloneInstance() const { return std::make_shared<Text>(); }

void Text::copySpecialProperties(const Widget& from)
{
    Widget::copySpecialProperties(from);
    const auto& t = static_cast<const Text&>(from);
    m_text = t.m_text;
    m_font = t.m_font;
    m_size = t.m_size;
    m_textColor = t.m_textColor;
    m_outlineSize = t.m_outlineSize;
    m_outlineColor = t.m_outlineColor;
    m_shadow = t.m_shadow;
    m_shadowColor = t.m_shadowColor;
    m_shadowOffset = t.m_shadowOffset;
    m_hAlign = t.m_hAlign;
    m_vAlign = t.m_vAlign;
    m_wrapWidth = t.m_wrapWidth;
    relayout();
    // Has to follow relayout(), which clears the letter colours. The slot count fits because the
    // text is the same.
    m_letterColors = t.m_letterColors;
}

} // namespace platform::ui
