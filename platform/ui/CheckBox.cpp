/*
 * Keeps a check box's pictures in image slots and its state in one flag. A touch that ends inside
 * flips the flag first and then calls the listener, so the listener already sees the new state.
 * Cloning starts from a fresh box and copies the pictures and the flag into it; the listener is
 * not carried over.
 */
#include "platform/ui/CheckBox.h"

namespace platform::ui {

CheckBox::CheckBox()
{
    setAnchorPoint({0.5f, 0.5f});
    setTouchEnabled(true);
}

std::shared_ptr<CheckBox> CheckBox::create(std::string_view background, std::string_view cross, bool fromSheet)
{
    auto box = std::make_shared<CheckBox>();
    box->loadTextures(background, {}, cross, {}, {}, fromSheet);
    return box;
}

void CheckBox::loadTextures(std::string_view background, std::string_view backgroundSelected, std::string_view cross,
                            std::string_view backgroundDisabled, std::string_view crossDisabled, bool fromSheet)
{
    m_background.load(background, fromSheet);
    m_backgroundSelected.load(backgroundSelected, fromSheet);
    m_cross.load(cross, fromSheet);
    m_backgroundDisabled.load(backgroundDisabled, fromSheet);
    m_crossDisabled.load(crossDisabled, fromSheet);
    // Only the normal background sets the size; when it has no frame, the box keeps the size it
    // had.
    if (m_background.frame)
        setContentSize(m_background.size());
}

void CheckBox::onTouchEndedHook(Vec2 world, bool inside)
{
    (void)world;
    if (!inside)
        return;
    m_selected = !m_selected;
    if (m_callback) {
        // The call runs on a copy, so a listener may call addEventListener() on this box without
        // destroying the function that is running.
        auto callback = m_callback;
        callback(*this, m_selected ? EventType::Selected : EventType::Unselected);
    }
}

std::shared_ptr<Widget> CheckBox::createCloneInstance() const { return std::make_shared<CheckBox>(); }

void CheckBox::copySpecialProperties(const Widget& from)
{
    Widget::copySpecialProperties(from);
    const auto& c = static_cast<const CheckBox&>(from);
    m_background = c.m_background;
    m_backgroundSelected = c.m_backgroundSelected;
    m_cross = c.m_cross;
    m_backgroundDisabled = c.m_backgroundDisabled;
    m_crossDisabled = c.m_crossDisabled;
    m_selected = c.m_selected;
}

} // namespace platform::ui
