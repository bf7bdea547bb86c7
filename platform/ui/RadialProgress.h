#pragma once
// A radial progress timer over a picture: the shown part sweeps clockwise from 12 o'clock
// through percent x 3.6 degrees. Its content size is the picture's.
#include "platform/ui/ImageSlot.h"
#include "platform/ui/Widget.h"

#include <vector>

namespace platform::ui {

class RadialProgress : public Widget {
public:
    RadialProgress();
    static std::shared_ptr<RadialProgress> create(std::string_view path = {}, bool fromSheet = false);

    void loadTexture(std::string_view path, bool fromSheet = false);
    const ImageSlot& getImage() const { return m_image; }

    /// 0..100, clamped.
    void setPercent(float percent);
    float getPercent() const { return m_percent; }
    /// Degrees swept clockwise from 12 o'clock.
    float getSweepDegrees() const { return m_percent * 3.6f; }
    /// The shown part as a fan in the widget's space: the centre, the top middle, then the
    /// rectangle's corners passed clockwise, and the sweep's end on the edge. Empty at 0.
    std::vector<Vec2> getFillPolygon() const;
    /// Whether a point of the widget's space lies in the shown part.
    bool isShown(Vec2 local) const;

protected:
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget& from) override;

private:
    ImageSlot m_image;
    float m_percent = 0.0f;
};

using RadialProgressPtr = std::shared_ptr<RadialProgress>;

} // namespace platform::ui
