/*
 * Draws on the widget's enabled, bright and highlighted flags to choose one of three images, and
 * keeps size, title and press zoom in step with them. The size follows the normal image unless
 * nine-slice is on and a size has been set; a size change ends in placeTitle, which centres the
 * label again. The title is made on first use by title(), and until then its getters answer with
 * defaults. The zoom remembers the scale at the press so that release, switching it off and
 * cloning can return to it.
 */
#include "platform/ui/Button.h"

#include "platform/ui/Text.h"

namespace platform::ui {

Button::Button()
{
    setAnchorPoint({0.5f, 0.5f});
    setTouchEnabled(true);
}

std::shared_ptr<Button> Button::create(std::string_view normal, std::string_view pressed, std::string_view disabled,
                                       bool fromSheet)
{
    auto button = std::make_shared<Button>();
    button->loadTextures(normal, pressed, disabled, fromSheet);
    return button;
}

void Button::loadTextures(std::string_view normal, std::string_view pressed, std::string_view disabled, bool fromSheet)
{
    loadTextureNormal(normal, fromSheet);
    loadTexturePressed(pressed, fromSheet);
    loadTextureDisabled(disabled, fromSheet);
}

// Only the normal image sets the button's size, so the other two loaders do not refit.
void Button::loadTextureNormal(std::string_view path, bool fromSheet)
{
    m_normal.load(path, fromSheet);
    fitToNormal();
}

void Button::loadTexturePressed(std::string_view path, bool fromSheet) { m_pressed.load(path, fromSheet); }

void Button::loadTextureDisabled(std::string_view path, bool fromSheet) { m_disabled.load(path, fromSheet); }

// Disabled wins over pressed: a highlighted button that is not bright still reports Disabled.
Button::State Button::getState() const
{
    if (!isEnabled() || !isBright())
        return State::Disabled;
    return isHighlighted() ? State::Pressed : State::Normal;
}

const ImageSlot& Button::getCurrentImage() const
{
    switch (getState()) {
    case State::Disabled: return m_disabled.frame ? m_disabled : m_normal;
    case State::Pressed: return m_pressed.frame ? m_pressed : m_normal;
    case State::Normal: break;
    }
    return m_normal;
}

void Button::setScale9Enabled(bool enabled)
{
    m_capInsets.enabled = enabled;
    // Forgetting the set size lets the button return to its image's size, also if nine-slice is
    // turned on again later.
    if (!enabled)
        m_sizeSet = false;
    fitToNormal();
}

void Button::setCapInsets(Rect center)
{
    m_capInsets = {center, true};
}

// Ignored while a normal image is loaded without nine-slice. With no image yet the size is taken,
// but loading one later replaces it unless nine-slice is on.
void Button::setContentSize(Size size)
{
    if (!m_capInsets.enabled && m_normal.frame)
        return;
    m_sizeSet = true;
    Widget::setContentSize(size);
    placeTitle();
}

void Button::fitToNormal()
{
    if (m_capInsets.enabled && m_sizeSet)
        return;
    if (m_normal.frame)
        Widget::setContentSize(m_normal.size());
    placeTitle();
}

Text& Button::title()
{
    if (!m_title) {
        m_title = Text::create();
        Node::addChild(m_title, 1.0f);
        placeTitle();
    }
    return *m_title;
}

void Button::placeTitle()
{
    if (!m_title)
        return;
    const Size s = getContentSize();
    m_title->setPosition(s.width / 2.0f, s.height / 2.0f);
}

void Button::setTitleText(std::string text) { title().setString(std::move(text)); }
std::string Button::getTitleText() const { return m_title ? m_title->getString() : std::string(); }
void Button::setTitleFontName(std::string font) { title().setFontName(std::move(font)); }
void Button::setTitleFontSize(int size) { title().setFontSize(size); }
int Button::getTitleFontSize() const { return m_title ? m_title->getFontSize() : Text::kDefaultSize; }
void Button::setTitleColor(Color3B color) { title().setTextColor(Color4B(color, 255)); }
// Drops the label's alpha; white stands in while there is no title.
Color3B Button::getTitleColor() const
{
    if (!m_title)
        return Color3B::white();
    const Color4B c = m_title->getTextColor();
    return {c.r, c.g, c.b};
}

void Button::setPressedActionEnabled(bool enabled)
{
    m_pressedAction = enabled;
    // Switching off in mid-press must restore the scale here, since onHighlightChanged returns
    // early from now on and would leave the button enlarged.
    if (!enabled && m_zoomed) {
        m_zoomed = false;
        setScale(m_restScaleX, m_restScaleY);
    }
}

void Button::onHighlightChanged()
{
    if (!m_pressedAction)
        return;
    // The m_zoomed check stops repeated calls from compounding: scale 1 with zoom 0.1 stays at 1.1
    // instead of growing to 1.21.
    if (isHighlighted() && !m_zoomed) {
        m_zoomed = true;
        m_restScaleX = getScaleX();
        m_restScaleY = getScaleY();
        setScale(m_restScaleX * (1.0f + m_zoomScale), m_restScaleY * (1.0f + m_zoomScale));
    } else if (!isHighlighted() && m_zoomed) {
        m_zoomed = false;
        setScale(m_restScaleX, m_restScaleY);
    }
}

bool Button::isOwnPart(const Node& child) const { return &child == m_title.get(); }

std::shared_ptr<Widget> Button::createCloneInstance() const { return std::make_shared<Button>(); }

// m_zoomed is not copied, so the clone starts at rest even when its source is being pressed.
void Button::copySpecialProperties(const Widget& from)
{
    Widget::copySpecialProperties(from);
    const auto& b = static_cast<const Button&>(from);
    m_normal = b.m_normal;
    m_pressed = b.m_pressed;
    m_disabled = b.m_disabled;
    m_capInsets = b.m_capInsets;
    m_sizeSet = b.m_sizeSet;
    m_pressedAction = b.m_pressedAction;
    m_zoomScale = b.m_zoomScale;
    // A copy made mid-press takes the resting scale, not the zoomed one.
    if (b.m_zoomed)
        setScale(b.m_restScaleX, b.m_restScaleY);
    // Calls the base directly, because Button's own setContentSize would ignore the size when an
    // image is loaded without nine-slice, and would otherwise mark it as set.
    Widget::setContentSize(b.getContentSize());
    if (b.m_title) {
        // The label is cloned, so later title changes on one button do not reach the other.
        auto copy = std::static_pointer_cast<Text>(b.m_title->clone());
        m_title = copy;
        Node::addChild(copy, b.m_title->getLocalZOrder());
    }
    placeTitle();
}

} // namespace platform::ui
