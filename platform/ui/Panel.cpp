/*
 * Stores a panel's background settings and carries them over to clones.
 */
#include "platform/ui/Panel.h"

namespace platform::ui {

Panel::Panel() { setTouchEnabled(true); }

std::shared_ptr<Panel> Panel::create() { return std::make_shared<Panel>(); }

void Panel::setBackGroundColor(Color3B color)
{
    m_bgColor = color;
    m_bgType = BackGroundColorType::Solid;
}

// The colour type is left alone, so a picture and a solid colour can be set together.
void Panel::setBackGroundImage(std::string_view path, bool fromSheet) { m_bgImage.load(path, fromSheet); }

std::shared_ptr<Widget> Panel::createCloneInstance() const { return std::make_shared<Panel>(); }

// The cast needs a Panel source, matching what createCloneInstance makes.
void Panel::copySpecialProperties(const Widget& from)
{
    Widget::copySpecialProperties(from);
    const auto& p = static_cast<const Panel&>(from);
    m_bgType = p.m_bgType;
    m_bgColor = p.m_bgColor;
    m_bgOpacity = p.m_bgOpacity;
    m_bgImage = p.m_bgImage;
    m_bgCapInsets = p.m_bgCapInsets;
}

} // namespace platform::ui
