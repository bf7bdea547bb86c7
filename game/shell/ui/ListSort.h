#pragma once
// The list layouts every list, grid and row of icons is placed by: they size a scroll view's inner
// container to what it holds and set each node's position, and change nothing else (no anchors,
// no scales, no parents). Nodes are taken as anchored at their centre unless a corner anchor is
// said; sizes are unscaled content sizes, multiplied by the scale only where each function says.
// Lists are laid out in order. The inner container's origin is its lower-left corner, y up.
#include <optional>
#include <vector>

#include "platform/scene/Node.h"

namespace platform::ui {
class ScrollView;
}

namespace game {

using NodeList = std::vector<platform::NodePtr>;

/// The settings of a grid in a vertical scroll view.
struct DoubleSortArgs {
    platform::ui::ScrollView* scrov = nullptr;
    float interval_x = 0;
    float interval_y = 0;
    NodeList nodeList;
    /// Nodes per row; at least 1.
    int widthNum = 1;
    float sacle = 1;
    /// Defaults: interval_x and interval_y.
    std::optional<float> startIn_x;
    std::optional<float> startIn_y;
    float addHeight = 0;
};

/// A grid: rows of widthNum from the top left. The horizontal start inset also enters the
/// needed height, as the screens were laid out with it.
void scro_double_sort(const DoubleSortArgs& args);

/// A column hanging from the top of a vertical scroll view. `innerHeight` absent: the inset plus
/// each node's height and gap. `cornerAnchor`: the nodes are anchored at their lower-left corner.
void scro_vertical_sort(platform::ui::ScrollView* view, float gap, const NodeList& nodes, float scale = 1,
                        std::optional<float> innerHeight = std::nullopt, std::optional<float> topInset = std::nullopt,
                        bool cornerAnchor = false, float dx = 0);

/// Places only the list's last node under the one before it; the inner container keeps its size.
void scor_add_node_vertical(platform::ui::ScrollView* view, float gap, const NodeList& nodes,
                            std::optional<float> topInset = std::nullopt, float scale = 1);

/// A row from the left of a horizontal scroll view, centred in its height.
void scro_broad_sort(platform::ui::ScrollView* view, float gap, const NodeList& nodes, float scale = 1,
                     std::optional<float> innerWidth = std::nullopt);

/// A row at y, mirrored about the centre x, neighbouring centres gap + width apart.
void sort_center(const NodeList& nodes, float gap, float y, float centerX, float scale = 1);
/// The same as a column at x about the centre y; the first node is the lowest.
void sort_center_y(const NodeList& nodes, float gap, float x, float centerY);
/// Up to three nodes in one row at y; more in two centred rows, the top one at y + rowGap + 44
/// and the bottom one at y - 24. An odd count puts 3 on top, or (N - 1) / 2 with evenSplit.
void sort_double_(const NodeList& nodes, float gap, float rowGap, float centerX, float y, float scale, bool evenSplit);

} // namespace game
