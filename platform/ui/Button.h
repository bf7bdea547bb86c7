#pragma once
// A button: three pictures (normal, pressed, disabled; an empty one shows the normal picture),
// swappable at run time, an optional title label, and an optional zoom while pressed. Touch is
// on by default. A tap (released inside) fires Ended and the click callback; released outside
// or cancelled fires Canceled. A disabled button ignores touches; disabled or not bright, it
// shows its disabled picture.
// The content size is the normal picture's, unless nine-slice is on.
#include "platform/core/Color.h"
#include "platform/ui/ImageSlot.h"
#include "platform/ui/Widget.h"

#include <string>
#include <string_view>

namespace platform::ui {

class Text;

class Button : public Widget {
public:
    enum class State { Normal, Pressed, Disabled };

    Button();
    static std::shared_ptr<Button> create(std::string_view normal = {}, std::string_view pressed = {},
                                          std::string_view disabled = {}, bool fromSheet = false);

    void loadTextures(std::string_view normal, std::string_view pressed, std::string_view disabled,
                      bool fromSheet = false);
    void loadTextureNormal(std::string_view path, bool fromSheet = false);
    void loadTexturePressed(std::string_view path, bool fromSheet = false);
    void loadTextureDisabled(std::string_view path, bool fromSheet = false);
    const ImageSlot& getNormalImage() const { return m_normal; }
    const ImageSlot& getPressedImage() const { return m_pressed; }
    const ImageSlot& getDisabledImage() const { return m_disabled; }
    /// The state shown now and the picture drawn for it.
    State getState() const;
    const ImageSlot& getCurrentImage() const;

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_capInsets.enabled; }
    void setCapInsets(Rect center);
    Rect getCapInsets() const { return m_capInsets.center; }
    void setContentSize(Size size) override;

    /// The title is a Text child centred on the button, made on first use.
    void setTitleText(std::string text);
    std::string getTitleText() const;
    void setTitleFontName(std::string font);
    void setTitleFontSize(int size);
    int getTitleFontSize() const;
    void setTitleColor(Color3B color);
    Color3B getTitleColor() const;
    /// Null until a title is set.
    Text* getTitleRenderer() const { return m_title.get(); }

    /// While pressed the button scales by (1 + zoomScale) of its scale at the press.
    void setPressedActionEnabled(bool enabled);
    bool isPressedActionEnabled() const { return m_pressedAction; }
    void setZoomScale(float scale) { m_zoomScale = scale; }
    float getZoomScale() const { return m_zoomScale; }

protected:
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget& from) override;
    bool isOwnPart(const Node& child) const override;
    void onHighlightChanged() override;

private:
    Text& title();
    void fitToNormal();
    void placeTitle();

    ImageSlot m_normal;
    ImageSlot m_pressed;
    ImageSlot m_disabled;
    CapInsets m_capInsets;
    bool m_sizeSet = false;
    std::shared_ptr<Text> m_title;
    bool m_pressedAction = false;
    float m_zoomScale = 0.1f;
    bool m_zoomed = false;
    float m_restScaleX = 1.0f;
    float m_restScaleY = 1.0f;
};

using ButtonPtr = std::shared_ptr<Button>;

} // namespace platform::ui
