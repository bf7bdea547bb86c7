/*
 * Drives the game in fixed steps and keeps the stack of scenes. Scene requests and input events
 * are only queued when made; mainLoop() later swaps each queue into a local list and works through
 * that, so callbacks can queue more without disturbing the walk. The timed mainLoop() overload
 * turns real seconds into whole steps and carries the remainder in m_accumulated.
 */
#include "platform/scene/Director.h"

#include "platform/core/Guard.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace platform {
namespace {

std::unique_ptr<Director>& slot()
{
    static std::unique_ptr<Director> director;
    return director;
}

std::string sceneName(const Scene* scene)
{
    return scene != nullptr && !scene->getName().empty() ? scene->getName() : std::string("scene");
}

} // namespace

Director& Director::getInstance()
{
    auto& d = slot();
    if (!d) {
        d = std::make_unique<Director>();
    }
    return *d;
}

void Director::resetInstance()
{
    auto& d = slot();
    if (d) {
        // Torn down while still installed: exit callbacks may ask for the director.
        Director& old = *d;
        old.m_pending.clear();
        old.m_input.clear();
        old.m_touch.reset(true);
        if (!old.m_stack.empty()) {
            Scene* top = old.m_stack.back().get();
            if (top->isRunning()) {
                // Scenes under the top have exited or never entered, so only the top can need an
                // exit. Cleanup then goes through the whole stack, top first.
                guard("exit of " + sceneName(top), [&] { top->exitTree(); });
            }
            for (auto it = old.m_stack.rbegin(); it != old.m_stack.rend(); ++it) {
                guard("cleanup of " + sceneName(it->get()), [&] { (*it)->cleanupTree(); });
            }
        }
        old.m_scheduler.clear();
        old.m_actions.clear();
        old.m_keys.reset();
    }
    std::unique_ptr<Director> retired = std::move(d);
    // The new director is in place before the old one is destroyed, so a destructor that calls
    // getInstance() gets the new one.
    d = std::make_unique<Director>();
    retired.reset();
}

Director::Director() : m_clock(std::make_shared<WallClock>())
{
}

Director::~Director()
{
    // Timers and actions may hold nodes; drop them before the scenes.
    m_scheduler.clear();
    m_actions.clear();
    m_touch.reset(true);
    m_keys.reset();
    m_stack.clear();
}

void Director::runWithScene(ScenePtr scene)
{
    assert(scene && "runWithScene: null scene");
    if (scene) {
        m_pending.push_back({SceneOp::Run, std::move(scene)});
    }
}

void Director::replaceScene(ScenePtr scene)
{
    assert(scene && "replaceScene: null scene");
    if (scene) {
        m_pending.push_back({SceneOp::Replace, std::move(scene)});
    }
}

void Director::pushScene(ScenePtr scene)
{
    assert(scene && "pushScene: null scene");
    if (scene) {
        m_pending.push_back({SceneOp::Push, std::move(scene)});
    }
}

void Director::popScene()
{
    // The stack depth is checked when the request is applied, not here: with one scene stacked, a
    // push and a pop queued in the same frame are both valid.
    m_pending.push_back({SceneOp::Pop, nullptr});
}

Scene* Director::getRunningScene() const
{
    return m_stack.empty() ? nullptr : m_stack.back().get();
}

void Director::queueTouch(TouchPhase phase, Vec2 worldLocation)
{
    m_input.push_back({false, phase, worldLocation, KeyCode::Back});
}

void Director::queueKey(KeyCode key)
{
    m_input.push_back({true, TouchPhase::Began, Vec2{}, key});
}

void Director::mainLoop()
{
    assert(!m_inFrame && "mainLoop: called from inside a frame");
    if (m_inFrame) {
        return;
    }
    m_inFrame = true;
    ++m_frames;
    m_clock->onFrame();
    m_scheduler.beginFrame();
    m_actions.beginFrame();

    processInput();
    m_actions.update();
    m_scheduler.update();
    applySceneChanges();
    if (m_renderer) {
        if (Scene* scene = getRunningScene()) {
            guard("render", [&] { m_renderer->renderFrame(*scene, m_frameSize, m_frameScale); });
        }
    }
    m_inFrame = false;
}

int Director::mainLoop(double elapsedSeconds, int maxSteps)
{
    if (elapsedSeconds > 0.0) {
        m_accumulated += elapsedSeconds;
    }
    // For 0.04 s this gives 2 steps (2.4 rounded down) and carries about 0.0067 s over. The small
    // tolerance keeps a sum that rounding left just under a whole step from losing that step.
    int steps = static_cast<int>(std::floor(m_accumulated / kFrameSeconds + 1e-9));
    if (steps > maxSteps) {
        steps = maxSteps;
        m_accumulated = 0.0; // a stall is dropped, not caught up
    } else {
        // The tolerance can count a step a hair before it is fully accumulated, which would leave
        // a tiny negative remainder.
        m_accumulated = std::max(0.0, m_accumulated - steps * kFrameSeconds);
    }
    for (int i = 0; i < steps && !m_quit; ++i) {
        mainLoop();
    }
    return steps;
}

void Director::processInput()
{
    // Events queued by callbacks during this step wait for the next frame.
    std::vector<InputEvent> events;
    events.swap(m_input);
    for (const InputEvent& e : events) {
        // A scene requested by one event's callback is not on the stack until applySceneChanges(),
        // so the remaining events still go to the current scene.
        Scene* scene = getRunningScene();
        if (e.isKey) {
            m_keys.dispatch(e.key, scene);
        } else {
            m_touch.dispatch(e.phase, e.location, scene);
        }
    }
    MainQueue::instance().drain();
}

void Director::applySceneChanges()
{
    if (m_pending.empty()) {
        return;
    }
    std::vector<PendingScene> ops;
    // Requests made by the exit, cleanup and enter callbacks below land in the emptied m_pending
    // and wait for the next frame.
    ops.swap(m_pending);
    const ScenePtr oldTop = m_stack.empty() ? nullptr : m_stack.back();
    std::vector<ScenePtr> removed;
    for (PendingScene& op : ops) {
        switch (op.op) {
        case SceneOp::Run:
        case SceneOp::Replace:
            if (!m_stack.empty()) {
                removed.push_back(m_stack.back());
                m_stack.back() = std::move(op.scene);
            } else {
                m_stack.push_back(std::move(op.scene));
            }
            break;
        case SceneOp::Push:
            m_stack.push_back(std::move(op.scene));
            break;
        case SceneOp::Pop:
            if (m_stack.size() <= 1) {
                logError("popScene: no scene under the running one; ignored");
                break;
            }
            removed.push_back(m_stack.back());
            m_stack.pop_back();
            break;
        }
    }
    const ScenePtr newTop = m_stack.empty() ? nullptr : m_stack.back();
    // Only the net result counts: a push and a pop in one batch leave the same top, which goes on
    // running without exit or enter.
    if (newTop == oldTop) {
        return;
    }
    // The touch in progress belonged to the old scene; its receivers no longer run.
    m_touch.reset(false);
    if (oldTop && oldTop->isRunning()) {
        guard("exit of " + sceneName(oldTop.get()), [&] { oldTop->exitTree(); });
    }
    std::vector<Scene*> cleaned;
    for (const ScenePtr& scene : removed) {
        // One batch can take a scene off and put it back: from [A], replace with B, push A, push C
        // ends as [B, A, C], so A is in removed but must not be cleaned up. The cleaned list
        // covers a scene removed twice.
        const bool stillStacked = std::find(m_stack.begin(), m_stack.end(), scene) != m_stack.end();
        const bool done = std::find(cleaned.begin(), cleaned.end(), scene.get()) != cleaned.end();
        if (!stillStacked && !done) {
            cleaned.push_back(scene.get());
            guard("cleanup of " + sceneName(scene.get()), [&] { scene->cleanupTree(); });
        }
    }
    if (newTop) {
        guard("enter of " + sceneName(newTop.get()), [&] { newTop->enterTree(); });
    }
}

void Director::setFrameSize(Size pixels)
{
    // The negated comparisons refuse NaN as well.
    if (!(pixels.width > 0.0f) || !(pixels.height > 0.0f)) {
        logError("setFrameSize: a frame needs a positive width and height; ignored");
        return;
    }
    m_frameSize = pixels;
    const double aspect = double(pixels.width) / double(pixels.height);
    // 1024 x 768 (aspect 1.333) is fixed width: scale 1024 / 1136 = 0.901, visible size 1136 x
    // 852. 1920 x 1080 is fixed height: scale 1.6875, visible size about 1137.8 x 640.
    if (aspect <= kFixedWidthMaxAspect) {
        m_frameScale = static_cast<float>(double(pixels.width) / kDesignSize.width);
        m_visibleSize = Size(kDesignSize.width, static_cast<float>(kDesignSize.width / aspect));
    } else {
        m_frameScale = static_cast<float>(double(pixels.height) / kDesignSize.height);
        m_visibleSize = Size(static_cast<float>(kDesignSize.height * aspect), kDesignSize.height);
    }
}

Vec2 Director::frameToWorld(Vec2 pixel) const
{
    // World y points up, hence the flip: at 1920 x 1080, pixel (0, 0) maps to (0, 640) and (0,
    // 1080) to (0, 0).
    return {pixel.x / m_frameScale, (m_frameSize.height - pixel.y) / m_frameScale};
}

void Director::setClock(std::shared_ptr<Clock> clock)
{
    m_clock = clock ? std::move(clock) : std::make_shared<WallClock>();
}

} // namespace platform
