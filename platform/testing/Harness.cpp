/*
 * Sets up the shared singletons for one headless test and drives the game by hand. Construction
 * wipes the global state, then gives the new director its clock, seed and frame size. After that,
 * time passes only through calls to mainLoop, so scene changes and touches are queued first and
 * take effect in the frame run right after.
 */
#include "platform/testing/Harness.h"

#include "platform/core/Guard.h"
#include "platform/core/MainQueue.h"

#include <cmath>
#include <string>

namespace platform::testing {
namespace {

void resetGlobals()
{
    MainQueue::instance().clear();
    setCrashHook({});
    Director::resetInstance();
}

} // namespace

Harness::Harness(HarnessOptions options) : m_options(options)
{
    // m_log is a member, so it is already capturing here and still capturing during the reset in
    // the destructor.
    resetGlobals();
    m_clock = std::make_shared<ManualClock>(m_options.startTime);
    m_clock->setUtcOffset(m_options.utcOffset);
    Director& d = Director::getInstance();
    d.setClock(m_clock);
    d.setRootSeed(m_options.seed);
    d.setFrameSize(m_options.frameSize);
}

Harness::~Harness()
{
    resetGlobals();
}

std::shared_ptr<Scene> Harness::startScene()
{
    auto scene = Scene::create();
    startScene(scene);
    return scene;
}

void Harness::startScene(std::shared_ptr<Scene> scene)
{
    Director& d = director();
    if (d.getRunningScene() == nullptr) {
        d.runWithScene(std::move(scene));
    } else {
        d.replaceScene(std::move(scene));
    }
    runFrames(1);
}

void Harness::runFrames(int frames)
{
    Director& d = director();
    for (int i = 0; i < frames; ++i) {
        d.mainLoop();
    }
}

// 0.5 s gives 30 frames; 0.01 s is 0.6 of a frame and runs one, while 0.008 s is 0.48 and runs
// none.
void Harness::runFor(double seconds)
{
    runFrames(static_cast<int>(std::llround(seconds * 60.0)));
}

Node* Harness::findVisible(std::string_view name) const
{
    Scene* scene = Director::getInstance().getRunningScene();
    if (scene == nullptr || !scene->isVisible()) {
        return nullptr;
    }
    // The scene itself can match, ahead of its descendants.
    if (scene->getName() == name) {
        return scene;
    }
    return scene->findShownByName(name);
}

bool Harness::tap(std::string_view name)
{
    Node* node = findVisible(name);
    if (node == nullptr) {
        ADD_FAILURE() << "tap: no visible node named '" << name << "' in the running scene";
        return false;
    }
    tapAt(node->getWorldCenter());
    return true;
}

void Harness::tapAt(Vec2 world)
{
    Director& d = director();
    d.queueTouch(TouchPhase::Began, world);
    d.queueTouch(TouchPhase::Ended, world);
    runFrames(1);
}

} // namespace platform::testing
