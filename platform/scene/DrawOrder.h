#pragma once
// Walks a node tree in draw order: for each node, children with z < 0, then the node, then the
// other children. Invisible nodes and their subtrees are skipped unless asked otherwise. The
// renderer draws in this order; touch dispatch walks it backwards (front to back).
#include "platform/scene/Node.h"

#include <cstdint>

namespace platform {

/// What a node is drawn with: its world transform, and opacity and colour multiplied down from
/// its ancestors.
struct DrawState {
    Affine world;
    std::uint8_t opacity = 255;
    Color3B color;
};

namespace detail {
struct NoScope {
    void operator()(const Node&, const DrawState&) const {}
};

template <class Fn, class Begin, class End>
void visitDrawOrder(const Node& node, const DrawState& parent, bool visibleOnly, Fn& fn, Begin& begin, End& end)
{
    if (visibleOnly && !node.isVisible()) {
        return;
    }
    DrawState state;
    state.world = parent.world * node.getNodeToParentTransform();
    state.opacity = static_cast<std::uint8_t>((unsigned(parent.opacity) * node.getOpacity() + 127) / 255);
    const Color3B c = node.getColor();
    state.color = Color3B(static_cast<std::uint8_t>((unsigned(parent.color.r) * c.r + 127) / 255),
                          static_cast<std::uint8_t>((unsigned(parent.color.g) * c.g + 127) / 255),
                          static_cast<std::uint8_t>((unsigned(parent.color.b) * c.b + 127) / 255));
    const auto& children = node.getChildren();
    begin(node, state);
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0.0f; ++i) {
        visitDrawOrder(*children[i], state, visibleOnly, fn, begin, end);
    }
    fn(node, state);
    for (; i < children.size(); ++i) {
        visitDrawOrder(*children[i], state, visibleOnly, fn, begin, end);
    }
    end(node, state);
}

inline DrawState baseState(const Node& root)
{
    DrawState base;
    if (const Node* parent = root.getParent()) {
        base.world = parent->getNodeToWorldTransform();
    }
    return base;
}
} // namespace detail

/// fn(const Node&, const DrawState&) for each node of the tree under (and including) root.
/// The tree must not change during the walk.
template <class Fn>
void visitDrawOrder(const Node& root, Fn&& fn, bool visibleOnly = true)
{
    detail::NoScope none;
    detail::visitDrawOrder(root, detail::baseState(root), visibleOnly, fn, none, none);
}

/// As above, with begin(node, state) before a node's subtree (its negative-z children
/// included) and end(node, state) after it: where a clipping node pushes and pops its clip.
template <class Begin, class Fn, class End>
void visitDrawOrderScoped(const Node& root, Begin&& begin, Fn&& fn, End&& end, bool visibleOnly = true)
{
    detail::visitDrawOrder(root, detail::baseState(root), visibleOnly, fn, begin, end);
}

} // namespace platform
