#pragma once
// The full-screen waiting mask "mask_loading" on the running scene, shown while a masked
// request is awaited. It takes every touch under it. Dark shows the panel's colour; clear
// shows nothing but still takes the touches.
#include <memory>

namespace platform {
class Node;
class Scene;
} // namespace platform

namespace game {

class maskLoadingMgr {
public:
    static constexpr const char* kNodeName = "mask_loading";
    static constexpr const char* kLayout = "lyt/common/mask.lyt";
    static constexpr float kZOrder = 9999;

    /// Adds the mask to the running scene unless it is there; `dark` also darkens one shown.
    void showMask(bool dark = false);
    /// Removes the running scene's mask, if any.
    void hideMask();

    /// The running scene's mask node, or null.
    platform::Node* getMask() const;
    /// Whether the shown mask has its dark background.
    bool isDark() const;
};

/// The global mask manager; made when the net module loads.
extern std::shared_ptr<maskLoadingMgr> maskLoadMgr;

} // namespace game
