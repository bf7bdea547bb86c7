/*
 * Keeps a percentage and a picture, and derives the filled rectangle from them on request. The
 * widget's size follows the picture unless nine-slice mode is on and a size was given; both
 * loading and resizing consult that pair of flags.
 */
#include "platform/ui/LoadingBar.h"

#include <algorithm>

namespace platform::ui {

LoadingBar::LoadingBar() { setAnchorPoint({0.5f, 0.5f}); }

std::shared_ptr<LoadingBar> LoadingBar::create(std::string_view path, float percent, bool fromSheet)
{
    auto bar = std::make_shared<LoadingBar>();
    bar->loadTexture(path, fromSheet);
    bar->setPercent(percent);
    return bar;
}

void LoadingBar::loadTexture(std::string_view path, bool fromSheet)
{
    m_image.load(path, fromSheet);
    // A size chosen in nine-slice mode survives a change of picture; otherwise the new picture's
    // size is taken.
    if (!m_capInsets.enabled || !m_sizeSet)
        Widget::setContentSize(m_image.size());
}

void LoadingBar::setScale9Enabled(bool enabled)
{
    m_capInsets.enabled = enabled;
    if (!enabled) {
        // Forgets the chosen size, so later pictures set the size again.
        m_sizeSet = false;
        Widget::setContentSize(m_image.size());
    }
}

void LoadingBar::setCapInsets(Rect center) { m_capInsets = {center, true}; }

void LoadingBar::setContentSize(Size size)
{
    // A plain picture is not stretched, so the request is dropped.
    if (!m_capInsets.enabled && !m_image.empty())
        return;
    m_sizeSet = true;
    Widget::setContentSize(size);
}

void LoadingBar::setPercent(float percent)
{
    // NaN from a division by zero upstream shows as empty rather than poisoning the geometry.
    m_percent = percent >= 0.0f ? std::min(percent, 100.0f) : 0.0f;
}

Rect LoadingBar::getFillRect() const
{
    const Size s = getContentSize();
    const float w = s.width * m_percent / 100.0f;
    // At 25 percent of a 200 wide bar, w is 50 and a Right fill starts at x = 150.
    const float x = m_direction == Direction::Left ? 0.0f : s.width - w;
    return {x, 0.0f, w, s.height};
}

std::shared_ptr<Widget> LoadingBar::createCloneInstance() const { return std::make_shared<LoadingBar>(); }

void LoadingBar::copySpecialProperties(const Widget& from)
{
    Widget::copySpecialProperties(from);
    const auto& b = static_cast<const LoadingBar&>(from);
    m_image = b.m_image;
    m_capInsets = b.m_capInsets;
    m_sizeSet = b.m_sizeSet;
    m_percent = b.m_percent;
    m_direction = b.m_direction;
    // The base call gets past this class's own override, which would ignore the size for a plain
    // picture.
    Widget::setContentSize(b.getContentSize());
}

} // namespace platform::ui
