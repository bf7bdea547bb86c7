#pragma once
// The fields an object carries when it is handed to the layer manager (G_slmgr.eventReceive):
// what it is (scene, layer, node), the request, and the flags the manager reads. Scenes and
// layers both derive from it; the manager only ever reads and writes these fields, plus the
// show/close hooks of layers that have them.
#include <optional>
#include <string>

#include "game/shell/Constants.h"
#include "game/shell/ValueFwd.h"

namespace platform {
class Node;
}

namespace game {

class LayerProtocol {
public:
    virtual ~LayerProtocol() = default;

    /// C_::changeType scene, layer or node (node is treated as layer).
    int SceneORLayer = C_::changeType::layer;
    /// The request: add or ret (scenes), show or hide (layers); set just before each hand-over.
    int Type = 0;
    /// replace or push, with add.
    int ChangeType = 0;
    /// The layer's name; layers on the stack are matched by it.
    std::string ID_;
    /// The z-order to restore when the layer is hidden or covered.
    std::optional<float> NextShowZord;

    // Optional flags; no layer of the game sets them, the manager honours them when set.
    std::optional<bool> IsNeedSetZOred;
    std::optional<bool> IsShowUpLayer;
    std::optional<bool> IsNeedHide;
    std::optional<bool> IsNeedDirectHide;
    /// true: hiding or covering runs close(); absent: the manager only makes it invisible.
    std::optional<bool> IsThisLocalityClose;

    /// The node the manager shows, hides and orders.
    virtual platform::Node& protocolNode() = 0;
    /// False for plain nodes: the manager makes them visible or invisible instead.
    virtual bool hasShowClose() const { return false; }
    virtual void show(const Value& arg) { (void)arg; }
    virtual void close(const Value& arg) { (void)arg; }
};

} // namespace game
