#pragma once
// A progress bar: its picture shown from the left edge (or the right) up to the percent.
#include "platform/ui/ImageSlot.h"
#include "platform/ui/Widget.h"

namespace platform::ui {

class LoadingBar : public Widget {
public:
    enum class Direction { Left, Right };

    LoadingBar();
    static std::shared_ptr<LoadingBar> create(std::string_view path = {}, float percent = 0.0f, bool fromSheet = false);

    void loadTexture(std::string_view path, bool fromSheet = false);
    const ImageSlot& getImage() const { return m_image; }
    void setScale9Enabled(bool enabled);
    void setCapInsets(Rect center);
    const CapInsets& getCapInsets() const { return m_capInsets; }
    void setContentSize(Size size) override;

    /// 0..100, clamped.
    void setPercent(float percent);
    float getPercent() const { return m_percent; }
    /// Left: fills from the left edge.
    void setDirection(Direction direction) { m_direction = direction; }
    Direction getDirection() const { return m_direction; }
    /// The filled part, in the bar's space.
    Rect getFillRect() const;

protected:
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget& from) override;

private:
    ImageSlot m_image;
    CapInsets m_capInsets;
    bool m_sizeSet = false;
    float m_percent = 0.0f;
    Direction m_direction = Direction::Left;
};

using LoadingBarPtr = std::shared_ptr<LoadingBar>;

} // namespace platform::ui
