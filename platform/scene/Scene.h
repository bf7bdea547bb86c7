#pragma once
// The root of a running node tree. The director owns the scenes on its stack; a scene's
// content size is the visible size when created. Only the scene on top runs: its nodes' actions,
// timers, touch and key receivers are live; a covered scene has exited and is paused.
#include "platform/scene/Node.h"

#include <memory>

namespace platform {

class Scene : public Node {
public:
    Scene();
    static std::shared_ptr<Scene> create();
};

using ScenePtr = std::shared_ptr<Scene>;

} // namespace platform
