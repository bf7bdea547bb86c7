/*
 * Maps touches on the bar to an integer percent, and that percent back to a ball position. Both
 * touch hooks end in setPercentFromTouch(), which works in the slider's own space and calls the
 * listener after the new value is stored. The bar image sets the content size, and that width is
 * the scale for both directions. The code keeps m_percent within 0..m_maxPercent, and m_maxPercent
 * at 1 or more.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

Slider::Slider()
{
    setAnchorPoint({0.5f, 0.5f});
    setTouchEnabled(true);
}

std::shared_ptr<Slider> Slider::create(std::string_view bar, std::string_view ball, bool fromSheet)
{
    auto slider = std::make_shared<Slider>();
    slider->loadBarTexture(bar, fromSheet);
    slider->loadSlidBallTextures(ball, {}, {}, fromSheet);
    return slider;
}

void Slider::loadBarTexture(std::string_view path, bool fromSheet)
{
    m_bar.load(path, fromSheet);
    // With no frame the old size stays; while the width is 0, touches change nothing.
    if (m_bar.frame)
        setContentSize(m_bar.size());
}

void Slider::loadProgressBarTexture(std::string_view path, bool fromSheet) { m_progress.load(path, fromSheet); }

void Slider::loadSlidBallTextures(std::string_view normal, std::string_view pressed, std::string_view disabled,
                                  bool fromSheet)
{
    m_ball.load(normal, fromSheet);
    m_ballPressed.load(pressed, fromSheet);
    m_ballDisabled.load(disabled, fromSheet);
}

void Slider::setPercent(int percent) { m_percent = std::clamp(percent, 0, m_maxPercent); }

void Slider::setMaxPercent(int max)
{
    // The floor of 1 keeps getBallPosition() from dividing by zero. Lowering the maximum cuts the
    // percent and does not rescale it: 80 of 100 becomes 50 when the maximum drops to 50.
    m_maxPercent = std::max(1, max);
    m_percent = std::min(m_percent, m_maxPercent);
}

Vec2 Slider::getBallPosition() const
{
    const Size s = getContentSize();
    return {s.width * float(m_percent) / float(m_maxPercent), s.height / 2.0f};
}

void Slider::setPercentFromTouch(Vec2 world)
{
    const float width = getContentSize().width;
    if (width <= 0.0f)
        return;
    const float x = convertToNodeSpace(world).x;
    // On a bar 200 wide with maximum 100, x = 54 gives 27. A drag past the end, x = 230, gives 115
    // and is clamped to 100.
    const int percent = std::clamp(int(std::lround(x / width * float(m_maxPercent))), 0, m_maxPercent);
    if (percent == m_percent)
        return;
    m_percent = percent;
    if (m_callback) {
        // Runs a copy, so a listener that calls addEventListener() does not destroy the function
        // being executed.
        auto callback = m_callback;
        callback(*this, EventType::PercentChanged);
    }
}

void Slider::onTouchBeganHook(Vec2 world) { setPercentFromTouch(world); }
void Slider::onTouchMovedHook(Vec2 world) { setPercentFromTouch(world); }

std::shared_ptr<Widget> Slider::createCloneInstance() const { return std::make_shared<Slider>(); }

void Slider::copySpecialProperties(const Widget& from)
{
    Widget::copySpecialProperties(from);
    const auto& s = static_cast<const Slider&>(from);
    m_bar = s.m_bar;
    m_progress = s.m_progress;
    m_ball = s.m_ball;
    m_ballPressed = s.m_ballPressed;
    m_ballDisabled = s.m_ballDisabled;
    m_maxPercent = s.m_maxPercent;
    m_percent = s.m_percent;
}

} // namespace platform::ui
