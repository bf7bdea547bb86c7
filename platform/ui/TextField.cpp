/*
 * Holds the typed text, filters what goes into it and shows it through a child label. setString()
 * and insertText() both pass their input through accept(), then refresh() updates the label and,
 * if no size was set, the field's own size. The attached field is one static weak pointer shared
 * by all fields; typing and deleting are ignored for a field it does not point to. Events go out
 * through send() after the state has changed, so a listener reads the new values.
 */
#include "platform/ui/TextField.h"

#include "platform/ui/Text.h"
#include "platform/ui/Utf8.h"

namespace platform::ui {
namespace {

// Weak, so being attached does not keep a field alive; once the field is destroyed, lock() gives
// null and nothing counts as attached.
std::weak_ptr<TextField>& attached()
{
    static std::weak_ptr<TextField> field;
    return field;
}

} // namespace

TextField::TextField()
{
    setAnchorPoint({0.5f, 0.5f});
    setTouchEnabled(true);
    m_label = Text::create();
    // isOwnPart() reports this child, so a clone keeps the label from its own constructor and gets
    // no second one.
    Node::addChild(m_label);
    refresh();
}

std::shared_ptr<TextField> TextField::create(std::string placeholder, std::string font, int size)
{
    auto field = std::make_shared<TextField>();
    field->m_placeholder = std::move(placeholder);
    field->m_label->setFontName(std::move(font));
    field->m_label->setFontSize(size);
    field->refresh();
    return field;
}

std::size_t TextField::getStringLength() const { return utf8Length(m_text); }

std::string TextField::accept(std::string_view text) const
{
    // The largest size_t stands for no limit.
    std::size_t room = static_cast<std::size_t>(-1);
    if (m_maxLengthEnabled && m_maxLength > 0) {
        const std::size_t have = utf8Length(m_text);
        // The stored text can be longer than the limit, as setMaxLength() does not cut it; the
        // subtraction would then wrap around to a huge number. With limit 5 and 3 characters held,
        // room is 2.
        room = have >= m_maxLength ? 0 : m_maxLength - have;
    }
    std::string out;
    for (std::string_view ch : utf8Chars(text)) {
        if (room == 0)
            break;
        const auto c = static_cast<unsigned char>(ch.front());
        // Skipped characters use up no room: with room 2, "a", a tab, "b", "c" gives "ab".
        if (c < 0x20 || c == 0x7F)
            continue; // one line: no line breaks, tabs or other controls
        if (m_digitsOnly && (ch.size() != 1 || c < '0' || c > '9'))
            continue;
        out += ch;
        --room;
    }
    return out;
}

void TextField::setString(std::string_view text)
{
    // accept() counts m_text against the limit, so the old text must be gone before the new one is
    // measured.
    m_text.clear();
    m_text = accept(text);
    refresh();
}

void TextField::setPlaceHolder(std::string text)
{
    m_placeholder = std::move(text);
    refresh();
}

void TextField::setPlaceHolderColor(Color4B color)
{
    m_placeholderColor = color;
    refresh();
}

void TextField::setTextColor(Color4B color)
{
    m_textColor = color;
    refresh();
}

void TextField::setFontName(std::string font)
{
    m_label->setFontName(std::move(font));
    refresh();
}

void TextField::setFontSize(int size)
{
    m_label->setFontSize(size);
    refresh();
}

int TextField::getFontSize() const { return m_label->getFontSize(); }

// Enabling the limit while the length is 0 restricts nothing, since accept() needs both.
void TextField::setMaxLengthEnabled(bool enabled) { m_maxLengthEnabled = enabled; }

void TextField::setMaxLength(std::size_t length)
{
    m_maxLength = length;
    m_maxLengthEnabled = length > 0;
}

void TextField::setDigitsOnly(bool digits) { m_digitsOnly = digits; }

void TextField::attachWithIME()
{
    auto& current = attached();
    if (current.lock().get() == this)
        return;
    // The other field is detached first, so its DetachWithIME event comes before this field's
    // AttachWithIME.
    if (auto other = current.lock())
        other->detachWithIME();
    current = std::static_pointer_cast<TextField>(shared_from_this());
    send(EventType::AttachWithIME);
}

void TextField::detachWithIME()
{
    auto& current = attached();
    if (current.lock().get() != this)
        return;
    // Cleared before the event, so the listener already sees the field as detached.
    current.reset();
    send(EventType::DetachWithIME);
}

bool TextField::isAttachedWithIME() const { return attached().lock().get() == this; }

TextField* TextField::getAttached() { return attached().lock().get(); }

void TextField::insertText(std::string_view text)
{
    if (!isAttachedWithIME())
        return;
    const std::string add = accept(text);
    if (add.empty())
        return;
    m_text += add;
    refresh();
    send(EventType::InsertText);
}

void TextField::deleteBackward()
{
    if (!isAttachedWithIME() || m_text.empty())
        return;
    const auto chars = utf8Chars(m_text);
    // Removes the whole last character, for example both bytes of a two-byte one. Its length is
    // read before the resize, as the views point into m_text.
    m_text.resize(m_text.size() - chars.back().size());
    refresh();
    send(EventType::DeleteBackward);
}

void TextField::refresh()
{
    const bool empty = m_text.empty();
    m_label->setString(empty ? m_placeholder : m_text);
    m_label->setTextColor(empty ? m_placeholderColor : m_textColor);
    // Without a size of its own the field measures what it shows; the text sits in its middle.
    if (!m_sizeSet)
        Widget::setContentSize(m_label->getContentSize());
    const Size s = getContentSize();
    m_label->setPosition(s.width / 2.0f, s.height / 2.0f);
}

void TextField::setContentSize(Size size)
{
    // From now on refresh() leaves the size alone and only centres the label in it.
    m_sizeSet = true;
    Widget::setContentSize(size);
    refresh();
}

void TextField::send(EventType type)
{
    if (!m_callback)
        return;
    // Keeps the field alive if the listener drops the last other reference to it; the copied
    // callback likewise outlives a replacement of m_callback.
    auto self = shared_from_this();
    auto callback = m_callback;
    callback(*this, type);
}

void TextField::onTouchEndedHook(Vec2 world, bool inside)
{
    (void)world;
    if (inside)
        attachWithIME();
}

void TextField::onExit()
{
    Widget::onExit();
    // A field leaving the scene gives up the input method; if it was attached, its listener gets
    // DetachWithIME here.
    detachWithIME();
}

bool TextField::isOwnPart(const Node& child) const { return &child == m_label.get(); }

std::shared_ptr<Widget> TextField::createCloneInstance() const { return std::make_shared<TextField>(); }

void TextField::copySpecialProperties(const Widget& from)
{
    Widget::copySpecialProperties(from);
    const auto& f = static_cast<const TextField&>(from);
    m_text = f.m_text;
    m_placeholder = f.m_placeholder;
    m_textColor = f.m_textColor;
    m_placeholderColor = f.m_placeholderColor;
    m_maxLengthEnabled = f.m_maxLengthEnabled;
    m_maxLength = f.m_maxLength;
    m_digitsOnly = f.m_digitsOnly;
    m_sizeSet = f.m_sizeSet;
    // Calls the base directly, as the field's own setContentSize() would set m_sizeSet and stop a
    // copy from following its text.
    Widget::setContentSize(f.getContentSize());
    m_label->setFontName(f.m_label->getFontName());
    m_label->setFontSize(f.m_label->getFontSize());
    refresh();
}

} // namespace platform::ui
