#pragma once
// A rectangle that groups widgets: clear or filled with a solid colour (or a picture), and
// touch-enabled by default, so a panel (a full-screen mask, a dialog's back) swallows the
// touches that land on it and nothing under it sees them. setTouchEnabled(false) or
// setSwallowTouches(false) lets them through.
#include "platform/core/Color.h"
#include "platform/ui/ImageSlot.h"
#include "platform/ui/Widget.h"

namespace platform::ui {

enum class BackGroundColorType { None, Solid };

class Panel : public Widget {
public:
    Panel();
    static std::shared_ptr<Panel> create();

    void setBackGroundColorType(BackGroundColorType type) { m_bgType = type; }
    BackGroundColorType getBackGroundColorType() const { return m_bgType; }
    /// Also makes the panel solid.
    void setBackGroundColor(Color3B color);
    Color3B getBackGroundColor() const { return m_bgColor; }
    void setBackGroundColorOpacity(std::uint8_t opacity) { m_bgOpacity = opacity; }
    std::uint8_t getBackGroundColorOpacity() const { return m_bgOpacity; }

    void setBackGroundImage(std::string_view path, bool fromSheet = false);
    const ImageSlot& getBackGroundImage() const { return m_bgImage; }
    void setBackGroundImageCapInsets(Rect center) { m_bgCapInsets = {center, true}; }
    const CapInsets& getBackGroundImageCapInsets() const { return m_bgCapInsets; }

protected:
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget& from) override;

private:
    BackGroundColorType m_bgType = BackGroundColorType::None;
    Color3B m_bgColor;
    std::uint8_t m_bgOpacity = 255;
    ImageSlot m_bgImage;
    CapInsets m_bgCapInsets;
};

/// The platform's name for the same widget.
using Layout = Panel;
using PanelPtr = std::shared_ptr<Panel>;

} // namespace platform::ui
