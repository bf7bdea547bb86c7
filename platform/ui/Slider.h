#pragma once
// A slider: a bar, its filled part from the left, and a ball at the fill's end. Touching or
// dragging along the bar moves the percent and tells the listener; setPercent() does not.
#include "platform/ui/ImageSlot.h"
#include "platform/ui/Widget.h"

#include <functional>

namespace platform::ui {

class Slider : public Widget {
public:
    enum class EventType { PercentChanged };
    using Callback = std::function<void(Slider& sender, EventType type)>;

    Slider();
    static std::shared_ptr<Slider> create(std::string_view bar = {}, std::string_view ball = {}, bool fromSheet = false);

    void loadBarTexture(std::string_view path, bool fromSheet = false);
    void loadProgressBarTexture(std::string_view path, bool fromSheet = false);
    void loadSlidBallTextures(std::string_view normal, std::string_view pressed = {}, std::string_view disabled = {},
                              bool fromSheet = false);
    const ImageSlot& getBarImage() const { return m_bar; }
    const ImageSlot& getProgressBarImage() const { return m_progress; }
    const ImageSlot& getBallImage() const { return m_ball; }
    const ImageSlot& getBallPressedImage() const { return m_ballPressed; }
    const ImageSlot& getBallDisabledImage() const { return m_ballDisabled; }

    /// 0..maxPercent, clamped.
    void setPercent(int percent);
    int getPercent() const { return m_percent; }
    void setMaxPercent(int max);
    int getMaxPercent() const { return m_maxPercent; }
    /// Where the ball sits, in the slider's space.
    Vec2 getBallPosition() const;

    void addEventListener(Callback callback) { m_callback = std::move(callback); }

protected:
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget& from) override;
    void onTouchBeganHook(Vec2 world) override;
    void onTouchMovedHook(Vec2 world) override;

private:
    void setPercentFromTouch(Vec2 world);

    ImageSlot m_bar;
    ImageSlot m_progress;
    ImageSlot m_ball;
    ImageSlot m_ballPressed;
    ImageSlot m_ballDisabled;
    int m_percent = 0;
    int m_maxPercent = 100;
    Callback m_callback;
};

using SliderPtr = std::shared_ptr<Slider>;

} // namespace platform::ui
