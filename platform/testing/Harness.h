#pragma once
// A headless game for tests: a fresh director with no renderer, a ManualClock starting at a
// chosen epoch time that the frames advance by 1/60 s, a root seed, clean timers, actions,
// input and main queue, and log capture. HeadlessTest wraps it as a GoogleTest fixture;
// everything is reset again when the harness ends, so no test sees another's leftovers.
//
//   class MyTest : public platform::testing::HeadlessTest {};
//   TEST_F(MyTest, ...) { auto scene = startScene(); ...; runFor(0.5); EXPECT_TRUE(tap("ok")); }
#include "platform/core/Clock.h"
#include "platform/core/Random.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/Printers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform::testing {

struct HarnessOptions {
    std::uint64_t seed = 20240601;
    /// Epoch seconds at frame 0 (2024-01-01 00:00:00 UTC by default).
    double startTime = 1704067200.0;
    /// Local time = UTC + offset (seconds).
    int utcOffset = 0;
    Size frameSize{1136.0f, 640.0f};
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Director& director() { return Director::getInstance(); }
    ManualClock& clock() { return *m_clock; }
    LogCapture& log() { return m_log; }
    std::uint64_t seed() const { return m_options.seed; }
    /// A stream derived from the root seed, as the game derives its own.
    Random stream(std::string_view name) const { return Random::fromRoot(m_options.seed, name); }

    /// A new empty scene, run and entered (one frame is run to apply it).
    std::shared_ptr<Scene> startScene();
    /// Runs the scene and one frame to apply it.
    void startScene(std::shared_ptr<Scene> scene);

    void runFrames(int frames);
    /// Whole frames: seconds * 60, rounded to the nearest frame.
    void runFor(double seconds);

    /// Finds a visible node by name in the running scene (every ancestor visible too), sends
    /// "began" and "ended" at its world centre and runs one frame to deliver them. False (with a
    /// test failure) when no such node.
    bool tap(std::string_view name);
    /// Touch at a world point: began and ended, delivered in one frame.
    void tapAt(Vec2 world);
    /// A visible node by name in the running scene, or null.
    Node* findVisible(std::string_view name) const;

private:
    HarnessOptions m_options;
    LogCapture m_log;
    std::shared_ptr<ManualClock> m_clock;
};

/// The fixture form: every later test of the game derives from this.
class HeadlessTest : public ::testing::Test {
protected:
    explicit HeadlessTest(HarnessOptions options = {}) : m_options(options) {}
    void SetUp() override { m_harness = std::make_unique<Harness>(m_options); }
    void TearDown() override { m_harness.reset(); }

    Harness& harness() { return *m_harness; }
    Director& director() { return m_harness->director(); }
    ManualClock& clock() { return m_harness->clock(); }
    LogCapture& log() { return m_harness->log(); }
    std::shared_ptr<Scene> startScene() { return m_harness->startScene(); }
    void startScene(std::shared_ptr<Scene> scene) { m_harness->startScene(std::move(scene)); }
    void runFrames(int frames) { m_harness->runFrames(frames); }
    void runFor(double seconds) { m_harness->runFor(seconds); }
    bool tap(std::string_view name) { return m_harness->tap(name); }
    void tapAt(Vec2 world) { m_harness->tapAt(world); }

private:
    HarnessOptions m_options;
    std::unique_ptr<Harness> m_harness;
};

} // namespace platform::testing
