#pragma once
// A widget showing one picture. Its content size is the picture's, unless nine-slice is on:
// then the picture stretches to whatever size is set (the picture's size until one is).
#include "platform/ui/ImageSlot.h"
#include "platform/ui/Widget.h"

namespace platform::ui {

class ImageView : public Widget {
public:
    ImageView();
    static std::shared_ptr<ImageView> create(std::string_view path = {}, bool fromSheet = false);

    void loadTexture(std::string_view path, bool fromSheet = false);
    const ImageSlot& getImage() const { return m_image; }
    const std::string& getTexturePath() const { return m_image.path; }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_capInsets.enabled; }
    /// Turns nine-slice on.
    void setCapInsets(Rect center);
    Rect getCapInsets() const { return m_capInsets.center; }

    void setContentSize(Size size) override;

protected:
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget& from) override;

private:
    ImageSlot m_image;
    CapInsets m_capInsets;
    bool m_sizeSet = false;
};

using ImageViewPtr = std::shared_ptr<ImageView>;

} // namespace platform::ui
