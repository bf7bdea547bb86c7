/*
 * Stacks widgets in a scroll view, top to bottom or left to right, with a fixed margin between
 * them. m_items holds the order, while the inner container owns the same widgets as children, so
 * each change must update both. The methods that change items, margin, gravity or size end in
 * refreshView(), which recomputes the inner size and every item's position from scratch.
 */
#include "platform/ui/ListView.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

ListView::ListView() = default;

std::shared_ptr<ListView> ListView::create() { return std::make_shared<ListView>(); }

void ListView::pushBackCustomItem(std::shared_ptr<Widget> item) { insertCustomItem(std::move(item), m_items.size()); }

// An index past the end appends: with 3 items, index 10 becomes 3. The item must be added as a
// child before refreshView(), which drops items whose parent is not the inner container.
void ListView::insertCustomItem(std::shared_ptr<Widget> item, std::size_t index)
{
    if (!item)
        return;
    index = std::min(index, m_items.size());
    m_items.insert(m_items.begin() + std::ptrdiff_t(index), item);
    ScrollView::addChild(std::move(item));
    refreshView();
}

void ListView::removeItem(std::size_t index)
{
    if (index >= m_items.size())
        return;
    // The local pointer keeps the item alive after it leaves the vector, until it has been
    // detached.
    auto item = std::move(m_items[index]);
    m_items.erase(m_items.begin() + std::ptrdiff_t(index));
    item->removeFromParent(true);
    refreshView();
}

void ListView::removeLastItem()
{
    if (!m_items.empty())
        removeItem(m_items.size() - 1);
}

void ListView::removeAllItems()
{
    auto items = std::move(m_items);
    m_items.clear();
    for (auto& item : items)
        item->removeFromParent(true);
    refreshView();
}

Widget* ListView::getItem(std::size_t index) const { return index < m_items.size() ? m_items[index].get() : nullptr; }

std::size_t ListView::getIndex(const Widget& item) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == &item)
            return i;
    }
    // Not found: the largest std::size_t, which getItem() answers with null.
    return static_cast<std::size_t>(-1);
}

void ListView::setItemsMargin(float margin)
{
    if (margin == m_margin)
        return;
    m_margin = margin;
    refreshView();
}

void ListView::setGravity(Gravity gravity)
{
    if (gravity == m_gravity)
        return;
    m_gravity = gravity;
    refreshView();
}

void ListView::setContentSize(Size size)
{
    ScrollView::setContentSize(size);
    refreshView();
}

void ListView::refreshView()
{
    // An item removed from the list by other means is no longer an item.
    const Node* inner = &getInnerContainer();
    std::erase_if(m_items, [inner](const std::shared_ptr<Widget>& item) { return item->getParent() != inner; });

    const bool horizontal = getDirection() == Direction::Horizontal;
    // Size after scaling. The absolute value keeps a mirrored item, with negative scale, from
    // counting as negative space.
    auto extent = [](const Widget& w) {
        const Size s = w.getContentSize();
        return Size{s.width * std::fabs(w.getScaleX()), s.height * std::fabs(w.getScaleY())};
    };
    float total = 0.0f;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const Size e = extent(*m_items[i]);
        total += (horizontal ? e.width : e.height) + (i > 0 ? m_margin : 0.0f);
    }
    const Size view = getContentSize();
    setInnerContainerSize(horizontal ? Size{total, view.height} : Size{view.width, total});
    // Read back because the container may be larger than the total asked for, and the first
    // vertical item must start at its real top.
    const Size innerSize = getInnerContainerSize();

    // The y axis points up, so a vertical list works downwards from the top. Two items 40 high
    // with margin 10 in an inner height of 90 get their lower edges at 50 and 0.
    float cursor = horizontal ? 0.0f : innerSize.height;
    for (const auto& item : m_items) {
        const Size e = extent(*item);
        const Vec2 a = item->getAnchorPoint();
        if (horizontal) {
            // Centred unless the gravity names an edge across the scrolling direction; Left or
            // Right has no effect in a horizontal list.
            float bottom = (innerSize.height - e.height) / 2.0f;
            if (m_gravity == Gravity::Top)
                bottom = innerSize.height - e.height;
            else if (m_gravity == Gravity::Bottom)
                bottom = 0.0f;
            item->setPosition(cursor + a.x * e.width, bottom + a.y * e.height);
            cursor += e.width + m_margin;
        } else {
            float left = (innerSize.width - e.width) / 2.0f;
            if (m_gravity == Gravity::Left)
                left = 0.0f;
            else if (m_gravity == Gravity::Right)
                left = innerSize.width - e.width;
            cursor -= e.height;
            // A position refers to the anchor point, so the anchor's share of the size is added to
            // the lower-left corner.
            item->setPosition(left + a.x * e.width, cursor + a.y * e.height);
            cursor -= m_margin;
        }
    }
}

std::shared_ptr<Widget> ListView::createCloneInstance() const { return std::make_shared<ListView>(); }

void ListView::copySpecialProperties(const Widget& from)
{
    ScrollView::copySpecialProperties(from);
    const auto& l = static_cast<const ListView&>(from);
    m_margin = l.m_margin;
    m_gravity = l.m_gravity;
    // The items are copied in list order, which need not be the container's draw order.
    getInnerContainer().removeAllChildren(true);
    m_items.clear();
    for (const auto& item : l.m_items) {
        auto copy = item->clone();
        m_items.push_back(copy);
        ScrollView::addChild(copy, item->getLocalZOrder());
    }
    refreshView();
}

} // namespace platform::ui
