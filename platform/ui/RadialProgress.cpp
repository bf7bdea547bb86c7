/*
 * Turns a percentage into a clockwise sweep and answers two questions about it: which polygon it
 * covers and whether a point lies in it. Both measure angles with the same helper from the centre
 * of the content rectangle, so they depend on the current size.
 */
#include "platform/ui/RadialProgress.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace platform::ui {
namespace {

// Clockwise angle from 12 o'clock of a direction (y up), in [0, 360).
float clockAngle(Vec2 d)
{
    // The arguments are swapped from the usual (y, x), which puts zero at the top and makes angles
    // grow clockwise. Right (1, 0) gives 90; left (-1, 0) gives -90, raised to 270.
    float a = std::atan2(d.x, d.y) * 180.0f / std::numbers::pi_v<float>;
    return a < 0.0f ? a + 360.0f : a;
}

} // namespace

RadialProgress::RadialProgress() { setAnchorPoint({0.5f, 0.5f}); }

std::shared_ptr<RadialProgress> RadialProgress::create(std::string_view path, bool fromSheet)
{
    auto ring = std::make_shared<RadialProgress>();
    ring->loadTexture(path, fromSheet);
    return ring;
}

void RadialProgress::loadTexture(std::string_view path, bool fromSheet)
{
    m_image.load(path, fromSheet);
    setContentSize(m_image.size());
}

void RadialProgress::setPercent(float percent) { m_percent = percent >= 0.0f ? std::min(percent, 100.0f) : 0.0f; }

// For 25 percent of a 100 by 100 picture the sweep is 90: the centre (50, 50), the top middle (50,
// 100), the corner (100, 100) at 45 degrees, then the end (100, 50).
std::vector<Vec2> RadialProgress::getFillPolygon() const
{
    std::vector<Vec2> fan;
    if (m_percent <= 0.0f)
        return fan;
    const Size s = getContentSize();
    const Vec2 c{s.width / 2.0f, s.height / 2.0f};
    fan.push_back(c);
    fan.push_back({c.x, s.height});
    // Corners in clockwise order from the top middle, with their clock angles.
    const Vec2 corners[4] = {{s.width, s.height}, {s.width, 0.0f}, {0.0f, 0.0f}, {0.0f, s.height}};
    const float sweep = getSweepDegrees();
    for (const Vec2& corner : corners) {
        // Strictly less, because a corner right at the sweep's end is supplied by the end point.
        if (clockAngle(corner - c) < sweep)
            fan.push_back(corner);
    }
    // A full turn closes the fan at the top middle and needs no ray.
    if (sweep >= 360.0f) {
        fan.push_back({c.x, s.height});
        return fan;
    }
    // The sweep's end where its ray leaves the rectangle.
    const float rad = sweep * std::numbers::pi_v<float> / 180.0f;
    const Vec2 dir{std::sin(rad), std::cos(rad)};
    // The nearest edge the ray faces wins. Components close to zero are skipped, since dividing by
    // them would give a huge or infinite distance.
    float t = std::numeric_limits<float>::max();
    if (dir.x > 1e-6f)
        t = std::min(t, (s.width - c.x) / dir.x);
    if (dir.x < -1e-6f)
        t = std::min(t, -c.x / dir.x);
    if (dir.y > 1e-6f)
        t = std::min(t, (s.height - c.y) / dir.y);
    if (dir.y < -1e-6f)
        t = std::min(t, -c.y / dir.y);
    // Rounded to 1/256 pixel, so quarter sweeps end exactly on the edges' midpoints.
    const Vec2 end = c + dir * t;
    fan.push_back({std::round(end.x * 256.0f) / 256.0f, std::round(end.y * 256.0f) / 256.0f});
    return fan;
}

bool RadialProgress::isShown(Vec2 local) const
{
    const Size s = getContentSize();
    if (!Rect(0.0f, 0.0f, s.width, s.height).containsPoint(local) || m_percent <= 0.0f)
        return false;
    const Vec2 d = local - Vec2{s.width / 2.0f, s.height / 2.0f};
    // The centre has no direction to measure, and it belongs to any sweep above zero.
    if (d.x == 0.0f && d.y == 0.0f)
        return true;
    return clockAngle(d) <= getSweepDegrees();
}

std::shared_ptr<Widget> RadialProgress::createCloneInstance() const { return std::make_shared<RadialProgress>(); }

void RadialProgress::copySpecialProperties(const Widget& from)
{
    Widget::copySpecialProperties(from);
    const auto& r = static_cast<const RadialProgress&>(from);
    m_image = r.m_image;
    m_percent = r.m_percent;
    Widget::setContentSize(r.getContentSize());
}

} // namespace platform::ui
