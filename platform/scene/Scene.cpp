/*
 * Each scene takes its content size from the Director singleton once, in its constructor.
 */
#include "platform/scene/Scene.h"

#include "platform/scene/Director.h"

namespace platform {

Scene::Scene()
{
    setContentSize(Director::getInstance().getVisibleSize());
}

std::shared_ptr<Scene> Scene::create()
{
    return std::make_shared<Scene>();
}

} // namespace platform
