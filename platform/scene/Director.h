#pragma once
// The frame loop and the scene stack. One director per process (getInstance()); tests make a
// fresh one with resetInstance().
//
// mainLoop() steps exactly 1/60 s, always in this order:
//   1. the clock's frame tick (a ManualClock moves 1/60 s);
//   2. input: queued touches and keys in arrival order, then the MainQueue;
//   3. actions, in the order they were run;
//   4. scheduler callbacks, in due order, ties in registration order;
//   5. scene changes requested during (or before) the frame;
//   6. rendering, when a renderer is set (headless runs have none).
// Scene changes: run/replace/push/pop only record the request. At step 5 the requests are
// applied in order to the stack; if the top changed, the old top's onExit runs once (and its
// cleanup when it left the stack), then the new top's onEnter. A scene pushed and popped within
// one frame never enters. The covered scene exits, so its actions and timers pause until it is
// on top again; ownerless timers go on.
//
// Design resolution 1136 x 640: fixed height (visible width = frame aspect * 640), except when
// the frame's width / height is 1.34 or less: then fixed width (visible height = 1136 / aspect).
// The visible origin is (0, 0) under both policies.
#include "platform/core/Clock.h"
#include "platform/core/Geometry.h"
#include "platform/core/Random.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Key.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Scheduler.h"
#include "platform/scene/Touch.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {

class Renderer;

class Director {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    static constexpr Size kDesignSize{1136.0f, 640.0f};
    static constexpr double kFixedWidthMaxAspect = 1.34;

    static Director& getInstance();
    /// Test-only: destroys the director (scenes exit, nothing more runs) and makes a new one.
    static void resetInstance();

    Director();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // --- scenes (applied at the frame's scene-change step) ------------------------------
    void runWithScene(ScenePtr scene);
    void replaceScene(ScenePtr scene);
    void pushScene(ScenePtr scene);
    /// Popping the only scene is refused with an error log (use quit()).
    void popScene();
    /// The scene on top, or null before the first scene change is applied.
    Scene* getRunningScene() const;
    std::size_t getSceneCount() const { return m_stack.size(); }

    // --- frames -------------------------------------------------------------------------
    void mainLoop();
    /// For the window: adds real seconds and runs the whole 1/60 s steps now due (at most
    /// `maxSteps`, dropping the rest, so a stall does not spiral). Returns the steps run.
    int mainLoop(double elapsedSeconds, int maxSteps = 5);
    std::uint64_t getFrameCount() const { return m_frames; }
    /// Game seconds run: frames / 60.
    double getGameTime() const { return double(m_frames) * kFrameSeconds; }

    void quit() { m_quit = true; }
    bool isQuitRequested() const { return m_quit; }

    // --- input (delivered at the next frame's input step) -------------------------------
    void queueTouch(TouchPhase phase, Vec2 worldLocation);
    void queueKey(KeyCode key);

    // --- screen -------------------------------------------------------------------------
    /// The window in pixels; also sets the visible size under the policy above.
    void setFrameSize(Size pixels);
    Size getFrameSize() const { return m_frameSize; }
    Size getVisibleSize() const { return m_visibleSize; }
    Vec2 getVisibleOrigin() const { return {0.0f, 0.0f}; }
    Size getWinSize() const { return m_visibleSize; }
    /// Pixels per design unit.
    float getFrameScale() const { return m_frameScale; }
    /// A window pixel (origin top left, y down) to world space.
    Vec2 frameToWorld(Vec2 pixel) const;

    // --- services -----------------------------------------------------------------------
    Scheduler& getScheduler() { return m_scheduler; }
    ActionManager& getActionManager() { return m_actions; }
    TouchDispatcher& getTouchDispatcher() { return m_touch; }
    KeyDispatcher& getKeyDispatcher() { return m_keys; }
    /// Never null: a WallClock until one is set.
    Clock& getClock() { return *m_clock; }
    void setClock(std::shared_ptr<Clock> clock);
    /// The game's one root seed; battles and bots take their own streams from it.
    void setRootSeed(std::uint64_t seed) { m_rootSeed = seed; }
    std::uint64_t getRootSeed() const { return m_rootSeed; }
    /// A stream derived from the root seed by name ("battle", "bot").
    Random getRandomStream(std::string_view name) const { return Random::fromRoot(m_rootSeed, name); }
    /// Null: headless, nothing drawn.
    void setRenderer(std::shared_ptr<Renderer> renderer) { m_renderer = std::move(renderer); }
    Renderer* getRenderer() const { return m_renderer.get(); }

private:
    enum class SceneOp { Run, Replace, Push, Pop };
    struct PendingScene {
        SceneOp op;
        ScenePtr scene;
    };
    struct InputEvent {
        bool isKey;
        TouchPhase phase;
        Vec2 location;
        KeyCode key;
    };
    void processInput();
    void applySceneChanges();

    std::vector<ScenePtr> m_stack;
    std::vector<PendingScene> m_pending;
    std::vector<InputEvent> m_input;

    Scheduler m_scheduler;
    ActionManager m_actions;
    TouchDispatcher m_touch;
    KeyDispatcher m_keys;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<Renderer> m_renderer;

    Size m_frameSize{1136.0f, 640.0f};
    Size m_visibleSize{1136.0f, 640.0f};
    float m_frameScale = 1.0f;
    std::uint64_t m_frames = 0;
    std::uint64_t m_rootSeed = 0;
    double m_accumulated = 0.0;
    bool m_quit = false;
    bool m_inFrame = false;
};

} // namespace platform
