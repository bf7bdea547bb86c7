#pragma once
// The full-screen mask of the battle's panels (the mask layout, fitted to the visible area).
#include <memory>

#include "platform/scene/Node.h"

namespace battle {

/// A full-screen mask at the screen's centre, added to parent at z under name; its inner panel
/// "mask" takes the taps. clear: no dimming. Null when the layout is missing.
std::shared_ptr<platform::Node> addScreenMask(platform::Node& parent, const char* name, float z, bool clear = false);

} // namespace battle
