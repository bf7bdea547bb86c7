/*
 * Computes positions for grids, columns and rows of nodes, and the inner size of the scroll views
 * holding them. The full scroll layouts set the inner container first, then read its size back and
 * place nodes from its edges, later ones relative to earlier ones, so list order matters. The
 * centred rows and columns need no view and share one offset calculation. scroMgr keeps a view, a
 * list and spacing between calls, and its sort passes them to the layout its type selects.
 */
#include "game/shell/ui/ListSort.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/shell/Constants.h"
#include "game/shell/ui/ScroMgr.h"
#include "platform/core/Log.h"
#include "platform/ui/ScrollView.h"

namespace game {
namespace {

float width(const platform::NodePtr& n) { return n->getContentSize().width; }
float height(const platform::NodePtr& n) { return n->getContentSize().height; }

std::string describe(const platform::ui::ScrollView* view, float gap, const NodeList& nodes)
{
    return " view=" + std::string(view ? view->getName() : "<none>") + " gap=" + std::to_string(gap) +
           " nodes=" + std::to_string(nodes.size());
}

bool hasNull(const NodeList& nodes)
{
    return std::any_of(nodes.begin(), nodes.end(), [](const auto& n) { return !n; });
}

/// Offsets of a mirrored row: node i and node N - i + 1 at -d and +d, d from node i's extent.
std::vector<float> mirroredOffsets(const std::vector<float>& extents, float gap)
{
    const std::size_t n = extents.size();
    std::vector<float> offsets(n, 0.0f);
    // With an odd count the middle node is never visited and keeps offset 0.
    const std::size_t m = n / 2;
    for (std::size_t i = 1; i <= m; ++i) {
        const float step = gap + extents[i - 1];
        // Extents of 100 and gap 10 make step 110: four nodes land at -165, -55, 55, 165, three at
        // -110, 0, 110. Each pair takes its step from its first node, so spacing is even for nodes
        // of one size.
        const float d = (n % 2 == 0) ? float(m - i) * step + step / 2 : float(m - i + 1) * step;
        offsets[i - 1] = -d;
        offsets[n - i] = d;
    }
    return offsets;
}

} // namespace

void scro_double_sort(const DoubleSortArgs& a)
{
    const NodeList& nodes = a.nodeList;
    if (!a.scrov || nodes.empty() || hasNull(nodes) || a.widthNum < 1)
        return;
    const float s = a.sacle;
    const int n = a.widthNum;
    const float startX = a.startIn_x.value_or(a.interval_x);
    const float startY = a.startIn_y.value_or(a.interval_y);
    const float w1 = width(nodes.front());
    const float h1 = height(nodes.front());
    // Rounds up so a part-filled last row counts: 7 nodes at 3 per row give (7 + 2) / 3 = 3 rows.
    const int rows = (int(nodes.size()) + n - 1) / n;
    const float needed = float(rows) * (h1 * s + a.interval_y) + startX - std::fabs(a.interval_y - startY);
    const platform::Size view = a.scrov->getContentSize();
    const float innerH = std::max(needed, view.height) + a.addHeight;
    a.scrov->setInnerContainerSize({view.width, innerH});
    const float h = a.scrov->getInnerContainerSize().height;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto& node = nodes[i];
        const int column = int(i % std::size_t(n));
        // The half width is the first node's, the column step the node's own, so columns line up
        // for equal widths: 100 wide with gaps 10 at scale 1 gives 60, 170, 280.
        const float x = w1 * s / 2 + startX + float(column) * (width(node) * s + a.interval_x);
        // A node past the first row takes its y from the one widthNum places earlier, which this
        // loop has already moved. With inner height 300, nodes 80 high, scale 1 and gaps 10, rows
        // sit at 250 and 160.
        const float y = (i < std::size_t(n)) ? h - height(node) * s / 2 - startY
                                             : nodes[i - std::size_t(n)]->getPositionY() - height(node) * s - a.interval_y;
        node->setPosition(x, y);
    }
}

void scro_vertical_sort(platform::ui::ScrollView* view, float gap, const NodeList& nodes, float scale,
                        std::optional<float> innerHeight, std::optional<float> topInset, bool cornerAnchor, float dx)
{
    if (!view || nodes.empty() || hasNull(nodes)) {
        platform::logInfo("scro_vertical_sort:" + describe(view, gap, nodes));
        return;
    }
    const float t = topInset.value_or(gap);
    float inner = 0;
    if (innerHeight) {
        inner = *innerHeight;
    } else {
        inner = t;
        for (const auto& node : nodes)
            inner += height(node) + gap;
    }
    const platform::Size size = view->getContentSize();
    view->setInnerContainerSize({size.width, std::max(inner, size.height)});
    const float hi = view->getInnerContainerSize().height;
    auto xOf = [&](const platform::NodePtr& node) {
        return cornerAnchor ? (size.width - width(node) * scale) / 2 + dx : size.width / 2 + dx;
    };
    const auto& first = nodes.front();
    first->setPosition(xOf(first), cornerAnchor ? hi - height(first) * scale - t : hi - height(first) * scale / 2 - t);
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        const auto& prev = nodes[i - 1];
        const auto& node = nodes[i];
        // Steps use unscaled heights. With inner height 500, heights 100, gap and inset 10 and
        // scale 1, centred nodes sit at 440, then 330.
        node->setPosition(xOf(node), prev->getPositionY() - height(prev) / 2 - gap - height(node) / 2);
    }
}

namespace {

void placeBelow(platform::ui::ScrollView& view, const platform::NodePtr& node, const platform::NodePtr& above, float gap,
                float topInset, float scale)
{
    const platform::Size inner = view.getInnerContainerSize();
    // Same step as the column sort, so a node added later continues the column; with none above,
    // it takes the first place under the top inset.
    const float y = above ? above->getPositionY() - height(above) / 2 - gap - height(node) / 2
                          : inner.height - height(node) * scale / 2 - topInset;
    node->setPosition(inner.width / 2, y);
}

} // namespace

void scor_add_node_vertical(platform::ui::ScrollView* view, float gap, const NodeList& nodes,
                            std::optional<float> topInset, float scale)
{
    if (!view || nodes.empty() || hasNull(nodes))
        return;
    placeBelow(*view, nodes.back(), nodes.size() > 1 ? nodes[nodes.size() - 2] : nullptr, gap, topInset.value_or(gap),
               scale);
}

void scro_broad_sort(platform::ui::ScrollView* view, float gap, const NodeList& nodes, float scale,
                     std::optional<float> innerWidth)
{
    if (!view || nodes.empty() || hasNull(nodes)) {
        platform::logInfo("排序异常" + describe(view, gap, nodes));
        return;
    }
    float inner = 0;
    if (innerWidth) {
        inner = *innerWidth;
    } else {
        // One gap before the first node and one after each: three nodes 100 wide with gap 10 at
        // scale 1 need 340, with centres at 60, 170 and 280.
        inner = gap;
        for (const auto& node : nodes)
            inner += width(node) * scale + gap;
    }
    const platform::Size size = view->getContentSize();
    view->setInnerContainerSize({std::max(inner, size.width), size.height});
    const float y = view->getInnerContainerSize().height / 2;
    float x = width(nodes.front()) * scale / 2 + gap;
    nodes.front()->setPosition(x, y);
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        // Half the previous width, the gap, then half of this one, so mixed widths still get equal
        // gaps.
        x += width(nodes[i - 1]) * scale / 2 + gap + width(nodes[i]) * scale / 2;
        nodes[i]->setPosition(x, y);
    }
}

void sort_center(const NodeList& nodes, float gap, float y, float centerX, float scale)
{
    if (nodes.empty() || hasNull(nodes))
        return;
    std::vector<float> widths;
    for (const auto& node : nodes)
        widths.push_back(width(node) * scale);
    const auto offsets = mirroredOffsets(widths, gap);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        nodes[i]->setPosition(centerX + offsets[i], y);
}

void sort_center_y(const NodeList& nodes, float gap, float x, float centerY)
{
    if (nodes.empty() || hasNull(nodes))
        return;
    std::vector<float> heights;
    for (const auto& node : nodes)
        heights.push_back(height(node));
    const auto offsets = mirroredOffsets(heights, gap);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        nodes[i]->setPosition(x, centerY + offsets[i]);
}

void sort_double_(const NodeList& nodes, float gap, float rowGap, float centerX, float y, float scale, bool evenSplit)
{
    const std::size_t n = nodes.size();
    if (n <= 3) {
        sort_center(nodes, gap, y, centerX, scale);
        return;
    }
    // Five nodes split into 3 over 2, or 2 over 3 with evenSplit; nine into 3 over 6, or 4 over 5.
    const std::size_t top = (n % 2 == 0) ? n / 2 : (evenSplit ? (n - 1) / 2 : 3);
    const NodeList upper(nodes.begin(), nodes.begin() + std::ptrdiff_t(top));
    const NodeList lower(nodes.begin() + std::ptrdiff_t(top), nodes.end());
    sort_center(upper, gap, y + rowGap + 44, centerX, scale);
    sort_center(lower, gap, y - 24, centerX, scale);
}

void scroMgr::init(platform::ui::ScrollView* view, std::optional<NodeList> list, std::optional<int> type,
                   std::optional<float> interval, std::optional<float> startInterval)
{
    if (view)
        _scroNode = view;
    if (list)
        _nodeList = std::move(*list);
    if (type)
        _type = type;
    if (interval)
        _interver = *interval;
    // Reset on every call, unlike the settings above, which keep their earlier value when an
    // argument is absent. It must follow the _interver update so that the default inset is the new
    // gap.
    _startInter = startInterval.value_or(_interver);
}

void scroMgr::setScacle(std::optional<float> scale)
{
    if (scale)
        _scale = *scale;
}

void scroMgr::setInter_xy(float x, float y, int widthNum, std::optional<float> startX, std::optional<float> startY)
{
    _interver_x = x;
    _interver_y = y;
    _widthNum = widthNum;
    // Absent starts clear earlier ones, so the grid falls back to its intervals.
    _start_x = startX;
    _start_y = startY;
}

void scroMgr::sort()
{
    if (!_type)
        return;
    switch (*_type) {
    case C_::scroType::double_:
        // Filled by position, so the order must follow the members of DoubleSortArgs.
        scro_double_sort({_scroNode, _interver_x, _interver_y, _nodeList, _widthNum, _scale, _start_x, _start_y, _addHeight});
        break;
    case C_::scroType::vertical:
        // _scroInnerInitV serves as the inner height here and as the inner width in the broad
        // layout.
        scro_vertical_sort(_scroNode, _interver, _nodeList, _scale, _scroInnerInitV, _startInter, _isLayout, _dvX);
        break;
    case C_::scroType::broad:
        scro_broad_sort(_scroNode, _interver, _nodeList, _scale, _scroInnerInitV);
        break;
    default:
        break;
    }
}

void scroMgr::addNodeAndSort(platform::NodePtr node)
{
    // An unset type also compares unequal and ends the call here.
    if (_type != C_::scroType::vertical || !_scroNode)
        return;
    if (!node) {
        if (_nodeList.empty())
            return;
        node = _nodeList.back();
    }
    // The node is not appended here: it goes under the list's second-to-last entry, the right
    // neighbour once the caller has stored the node last.
    const platform::NodePtr above = _nodeList.size() > 1 ? _nodeList[_nodeList.size() - 2] : nullptr;
    placeBelow(*_scroNode, node, above, _interver, _startInter, _scale);
}

} // namespace game
