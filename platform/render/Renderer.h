#pragma once
// Draws a scene. The director calls renderFrame() at the end of each frame when a renderer is
// set; headless runs set none, and the whole tree is kept either way: only drawing is skipped.
// A back end implements drawNode(): it is handed each visible node in draw order with its world
// transform and the opacity and colour multiplied down from its ancestors, and picks what to
// draw by the node's type. The tree must not change during a frame's drawing.
#include "platform/core/Geometry.h"
#include "platform/scene/DrawOrder.h"
#include "platform/scene/Node.h"

namespace platform {

class Renderer {
public:
    virtual ~Renderer() = default;

    /// frame: the window in pixels; scale: pixels per design unit.
    virtual void beginFrame(Size /*frame*/, float /*scale*/) {}
    virtual void drawNode(const Node& node, const DrawState& state) = 0;
    /// Around a node's whole subtree (before its negative-z children, after its last child),
    /// for a back end that clips a node's children to its rectangle.
    virtual void beginSubtree(const Node& /*node*/, const DrawState& /*state*/) {}
    virtual void endSubtree(const Node& /*node*/, const DrawState& /*state*/) {}
    virtual void endFrame() {}

    void renderFrame(const Node& root, Size frame, float scale)
    {
        beginFrame(frame, scale);
        visitDrawOrderScoped(
            root, [this](const Node& node, const DrawState& state) { beginSubtree(node, state); },
            [this](const Node& node, const DrawState& state) { drawNode(node, state); },
            [this](const Node& node, const DrawState& state) { endSubtree(node, state); });
        endFrame();
    }
};

} // namespace platform
