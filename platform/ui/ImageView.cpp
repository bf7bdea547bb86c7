/*
 * Shows one picture and decides whether the widget's size comes from that picture or from the
 * caller. loadTexture() and setScale9Enabled() apply the picture's size through
 * Widget::setContentSize(), while other callers reach the override, which may ignore them.
 * m_sizeSet records that a caller's size was accepted, so a later picture swap under nine-slice
 * keeps it.
 */
#include "platform/ui/ImageView.h"

namespace platform::ui {

ImageView::ImageView() { setAnchorPoint({0.5f, 0.5f}); }

std::shared_ptr<ImageView> ImageView::create(std::string_view path, bool fromSheet)
{
    auto view = std::make_shared<ImageView>();
    view->loadTexture(path, fromSheet);
    return view;
}

void ImageView::loadTexture(std::string_view path, bool fromSheet)
{
    m_image.load(path, fromSheet);
    if (!m_capInsets.enabled || !m_sizeSet)
        Widget::setContentSize(m_image.size());
}

void ImageView::setScale9Enabled(bool enabled)
{
    m_capInsets.enabled = enabled;
    if (!enabled) {
        m_sizeSet = false;
        Widget::setContentSize(m_image.size());
    }
}

void ImageView::setCapInsets(Rect center) { m_capInsets = {center, true}; }

void ImageView::setContentSize(Size size)
{
    // Without nine-slice the picture decides the size; a layout's size only applies to a
    // stretchable picture.
    if (!m_capInsets.enabled && !m_image.empty())
        return;
    m_sizeSet = true;
    Widget::setContentSize(size);
}

std::shared_ptr<Widget> ImageView::createCloneInstance() const { return std::make_shared<ImageView>(); }

void ImageView::copySpecialProperties(const Widget& from)
{
    Widget::copySpecialProperties(from);
    const auto& v = static_cast<const ImageView&>(from);
    m_image = v.m_image;
    m_capInsets = v.m_capInsets;
    m_sizeSet = v.m_sizeSet;
    // Calls the base directly, because the override would drop the size when nine-slice is off and
    // a picture is set.
    Widget::setContentSize(v.getContentSize());
}

} // namespace platform::ui
