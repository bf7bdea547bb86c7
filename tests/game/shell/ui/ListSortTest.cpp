/*
 * Checks the arithmetic that lays out rows, columns and grids of nodes, both free-standing and
 * inside scroll views. Each test builds equal-sized nodes, runs one sort over them and compares
 * the positions written back into those same nodes. The scroll view tests also check the inner
 * container, because vertical lists are placed down from its top and its height therefore has to
 * be settled first. The last test drives the same layouts through a manager that keeps its
 * settings between calls.
 */
#include "game/shell/ui/ListSort.h"

#include <gtest/gtest.h>

#include "game/shell/Constants.h"
#include "game/shell/ui/ScroMgr.h"
#include "platform/testing/Harness.h"
#include "platform/ui/ScrollView.h"

namespace game {
namespace {

// The list holds shared pointers, so a sort that moves the nodes is seen through the caller's
// list. The nodes have no parent, which means the positions read back are the raw values the sort
// wrote.
NodeList makeNodes(std::size_t count, platform::Size size)
{
    NodeList nodes;
    for (std::size_t i = 0; i < count; ++i) {
        auto n = platform::Node::create();
        n->setContentSize(size);
        nodes.push_back(n);
    }
    return nodes;
}

std::vector<float> xs(const NodeList& nodes)
{
    std::vector<float> out;
    for (const auto& n : nodes)
        out.push_back(n->getPositionX());
    return out;
}

std::vector<float> ys(const NodeList& nodes)
{
    std::vector<float> out;
    for (const auto& n : nodes)
        out.push_back(n->getPositionY());
    return out;
}

// The content size set here is the visible window. The tests compare it with the inner container,
// which grows past it when the nodes need more room.
std::shared_ptr<platform::ui::ScrollView> makeView(platform::Size size, platform::ui::ScrollView::Direction d)
{
    auto view = platform::ui::ScrollView::create();
    view->setDirection(d);
    view->setContentSize(size);
    return view;
}

TEST(SortCenter, MirroredRowsByCount)
{
    struct Case {
        std::size_t count;
        std::vector<float> x;
    };
    // The step is width plus gap, 100 + 10 = 110, and the row starts (count - 1) / 2 steps left of
    // the centre. Four nodes start at -1.5 * 110 = -165. An even count leaves the centre empty, an
    // odd one puts a node on it.
    const Case cases[] = {
        {0, {}},
        {1, {0}},
        {2, {-55, 55}},
        {3, {-110, 0, 110}},
        {4, {-165, -55, 55, 165}},
        {5, {-220, -110, 0, 110, 220}},
        {6, {-275, -165, -55, 55, 165, 275}},
    };
    for (const auto& c : cases) {
        auto nodes = makeNodes(c.count, {100, 40});
        sort_center(nodes, 10, 7, 0);
        EXPECT_EQ(xs(nodes), c.x) << c.count << " nodes";
        for (const auto& n : nodes)
            EXPECT_EQ(n->getPositionY(), 7);
    }
    // The scale widens each step; the centre moves the whole row.
    auto scaled = makeNodes(3, {100, 40});
    // Here the step is 100 * 0.5 + 10 = 60, so the three nodes stand at 500 - 60, 500 and 500 +
    // 60.
    sort_center(scaled, 10, 0, 500, 0.5f);
    EXPECT_EQ(xs(scaled), (std::vector<float>{440, 500, 560}));
}

TEST(SortCenter, ColumnRunsUpFromTheFirstNode)
{
    auto nodes = makeNodes(3, {40, 100});
    sort_center_y(nodes, 10, 12, 300);
    // The step is 100 + 10 = 110 around the centre 300, and y grows upwards, so the first node is
    // the lowest. The 12 is the x shared by the column.
    EXPECT_EQ(ys(nodes), (std::vector<float>{190, 300, 410}));
    EXPECT_EQ(xs(nodes), (std::vector<float>{12, 12, 12}));
}

TEST(SortDouble, SplitsIntoTwoRows)
{
    struct Case {
        std::size_t count;
        bool evenSplit;
        std::size_t onTop;
    };
    // The flag matters for five nodes, where it puts two on top instead of three; seven nodes give
    // three on top either way. Three nodes are not split at all and stay in a single row.
    const Case cases[] = {{3, false, 3}, {4, false, 2}, {5, true, 2}, {5, false, 3}, {6, true, 3}, {7, true, 3}, {7, false, 3}};
    for (const auto& c : cases) {
        auto nodes = makeNodes(c.count, {80, 80});
        // The win panel's values: rows at 26 and -69.
        sort_double_(nodes, 50, 27, 0, -45, 1, c.evenSplit);
        // A single row sits at the y passed in, -45. Once there are two rows neither of them uses
        // that value directly.
        const float top = c.count <= 3 ? -45.0f : 26.0f;
        for (std::size_t i = 0; i < c.count; ++i)
            EXPECT_EQ(nodes[i]->getPositionY(), i < c.onTop ? top : -69.0f) << c.count << " node " << i;
    }
}

class ScrollSortTest : public platform::testing::HeadlessTest {};

TEST_F(ScrollSortTest, GridRowsAndInnerHeight)
{
    auto view = makeView({400, 300}, platform::ui::ScrollView::Direction::Vertical);
    auto nodes = makeNodes(7, {100, 120});
    scro_double_sort({view.get(), 10, 20, nodes, 3, 1, std::nullopt, std::nullopt, 5});
    // 3 rows: 3 * (120 + 20) + 10 - |20 - 20| = 430, plus 5 added.
    EXPECT_EQ(view->getInnerContainerSize(), (platform::Size{400, 435}));
    // With no insets given, the gaps serve as insets: the first x is 10 + 100 / 2 = 60 and the
    // step is 100 + 10. Downwards, the first row is at 435 - 20 - 60 = 355 and each further row is
    // 120 + 20 = 140 lower.
    EXPECT_EQ(xs(nodes), (std::vector<float>{60, 170, 280, 60, 170, 280, 60}));
    EXPECT_EQ(ys(nodes), (std::vector<float>{355, 355, 355, 215, 215, 215, 75}));
}

TEST_F(ScrollSortTest, GridInsetsAndScale)
{
    auto view = makeView({400, 1000}, platform::ui::ScrollView::Direction::Vertical);
    auto nodes = makeNodes(2, {100, 100});
    scro_double_sort({view.get(), 18, 50, nodes, 4, 0.5f, 6.0f, 15.0f, 20});
    // Needed height 1 * (50 + 50) + 6 - 35 = 71 is under the view: the view's height plus 20.
    EXPECT_EQ(view->getInnerContainerSize().height, 1020);
    // The scaled node is 50 wide, so the first x is 6 + 25 = 31 and the next is 50 + 18 = 68
    // further. The top inset gives y = 1020 - 15 - 25 = 980.
    EXPECT_EQ(xs(nodes), (std::vector<float>{31, 99}));
    EXPECT_EQ(ys(nodes), (std::vector<float>{980, 980}));
}

TEST_F(ScrollSortTest, ColumnHangsFromTheTop)
{
    struct Case {
        const char* what;
        std::size_t count;
        std::optional<float> inner;
        float innerHeight;
        float firstY;
    };
    // The inner height is the larger of the view's height and inset + count * (50 + 12). Two nodes
    // need 7 + 124 = 131 and get 300; six need 379 and get that. A height passed in replaces the
    // result, and the first node hangs from whichever height was chosen.
    const Case cases[] = {
        {"shorter than the view", 2, std::nullopt, 300, 300 - 25 - 7},
        {"longer than the view", 6, std::nullopt, 7 + 6 * 62, 7 + 6 * 62 - 25 - 7},
        {"inner height given", 2, 500.0f, 500, 500 - 25 - 7},
    };
    for (const auto& c : cases) {
        auto view = makeView({400, 300}, platform::ui::ScrollView::Direction::Vertical);
        auto nodes = makeNodes(c.count, {200, 50});
        scro_vertical_sort(view.get(), 12, nodes, 1, c.inner, 7.0f);
        EXPECT_EQ(view->getInnerContainerSize(), (platform::Size{400, c.innerHeight})) << c.what;
        EXPECT_EQ(nodes[0]->getPosition(), (platform::Vec2{200, c.firstY})) << c.what;
        for (std::size_t i = 1; i < nodes.size(); ++i)
            EXPECT_EQ(nodes[i]->getPositionY(), c.firstY - float(i) * 62) << c.what << " node " << i;
    }
}

TEST_F(ScrollSortTest, ColumnWithCornerAnchorAndShift)
{
    auto view = makeView({400, 300}, platform::ui::ScrollView::Direction::Vertical);
    auto nodes = makeNodes(2, {200, 50});
    nodes[1]->setContentSize({100, 30});
    scro_vertical_sort(view.get(), 10, nodes, 1, std::nullopt, std::nullopt, true, 5);
    // In this mode the position is the node's lower left corner: x = 200 - 100 + 5 = 105, where 5
    // is the shift. With no start inset given, the gap of 10 is used at the top as well.
    EXPECT_EQ(nodes[0]->getPosition(), (platform::Vec2{105, 300 - 50 - 10}));
    // The step down is half of each neighbour plus the gap, 25 + 10 + 15 = 50, which takes unequal
    // heights into account. The narrower node gets x = 200 - 50 + 5 = 155.
    EXPECT_EQ(nodes[1]->getPosition(), (platform::Vec2{155, 240 - 25 - 10 - 15}));
}

TEST_F(ScrollSortTest, AppendedNodeGoesUnderTheOneBefore)
{
    auto view = makeView({400, 300}, platform::ui::ScrollView::Direction::Vertical);
    auto nodes = makeNodes(1, {200, 50});
    scor_add_node_vertical(view.get(), 12, nodes, 7.0f);
    EXPECT_EQ(nodes[0]->getPosition(), (platform::Vec2{200, 300 - 25 - 7}));
    auto more = makeNodes(1, {200, 40});
    nodes.push_back(more[0]);
    // The new node has to be the last in the list, since only that one is placed, measured from
    // the node before it: 268 - 25 - 12 - 20 = 211. The start inset of 7 counts only when the list
    // holds a single node.
    scor_add_node_vertical(view.get(), 12, nodes, 7.0f);
    EXPECT_EQ(nodes[1]->getPosition(), (platform::Vec2{200, 268 - 25 - 12 - 20}));
    EXPECT_EQ(view->getInnerContainerSize().height, 300); // not resized
}

TEST_F(ScrollSortTest, RowStartsAtTheLeft)
{
    struct Case {
        std::size_t count;
        float innerWidth;
    };
    // Two nodes need 28 + 2 * 78 = 184, less than the view, so the inner width stays 600. Eight
    // need 28 + 8 * 78 = 652, and the container widens to that.
    const Case cases[] = {{2, 600}, {8, 28 + 8 * (50 + 28)}};
    for (const auto& c : cases) {
        auto view = makeView({600, 150}, platform::ui::ScrollView::Direction::Horizontal);
        auto nodes = makeNodes(c.count, {100, 80});
        scro_broad_sort(view.get(), 28, nodes, 0.5f);
        EXPECT_EQ(view->getInnerContainerSize(), (platform::Size{c.innerWidth, 150})) << c.count;
        for (std::size_t i = 0; i < nodes.size(); ++i)
            EXPECT_EQ(nodes[i]->getPosition(), (platform::Vec2{25 + 28 + float(i) * 78, 75})) << c.count << " node " << i;
    }
}

TEST_F(ScrollSortTest, MissingViewOrNodesChangesNothing)
{
    auto view = makeView({400, 300}, platform::ui::ScrollView::Direction::Vertical);
    // An empty list or a null view ends the sort early with a logged message, so callers may pass
    // either without a check of their own.
    scro_vertical_sort(view.get(), 12, {});
    scro_broad_sort(nullptr, 12, makeNodes(2, {10, 10}));
    scro_double_sort({view.get(), 1, 1, {}, 3, 1, std::nullopt, std::nullopt, 0});
    EXPECT_EQ(view->getInnerContainerSize(), (platform::Size{400, 300}));
    EXPECT_TRUE(log().contains("排序异常"));
}

TEST_F(ScrollSortTest, ScroMgrKeepsSettingsAndLaysOutAgain)
{
    scroMgr mgr;
    mgr.init(nullptr, std::nullopt, std::nullopt, 12.0f);
    // When no start inset is given, it takes the value of the gap, here 12.
    EXPECT_EQ(mgr._startInter, 12);

    auto view = makeView({400, 300}, platform::ui::ScrollView::Direction::Vertical);
    auto rows = makeNodes(3, {300, 80});
    mgr.init(view.get(), rows, C_::scroType::vertical, 12.0f, 7.0f);
    // The fixed height replaces the computed one, which for three rows would have been the view's
    // 300. The first row is then at 600 - 40 - 7 = 553 and the others follow 80 + 12 = 92 apart.
    mgr.setInitHeight(600.0f);
    mgr.sort();
    EXPECT_EQ(view->getInnerContainerSize().height, 600);
    EXPECT_EQ(ys(rows), (std::vector<float>{553, 461, 369}));

    // A later row appended while scrolling goes under the second-to-last.
    auto extra = makeNodes(1, {300, 80});
    rows.push_back(extra[0]);
    mgr.bindNodeList(rows);
    mgr.addNodeAndSort();
    EXPECT_EQ(rows[3]->getPositionY(), 369 - 92);

    // A type the manager does not know makes sort() leave the nodes alone, so the row moved to the
    // origin stays there.
    mgr.setType(99);
    rows[0]->setPosition(0, 0);
    mgr.sort();
    EXPECT_EQ(rows[0]->getPosition(), (platform::Vec2{0, 0}));

    mgr.setType(C_::scroType::double_);
    mgr.setInter_xy(6, 12, 2, std::nullopt, std::nullopt);
    mgr.sort();
    // Two columns: the first x is 6 + 150 = 156 and the second is 300 + 6 = 306 further. The view
    // and the node list from the earlier calls are still in use.
    EXPECT_EQ(xs(rows), (std::vector<float>{156, 462, 156, 462}));
}

} // namespace
} // namespace game
