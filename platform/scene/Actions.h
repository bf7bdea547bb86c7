#pragma once
// The simple action kinds. Each captures its start values in start() (the first frame after it
// was run) and sets its exact end value on its last step. Create them with T::create(...).
#include "platform/core/Color.h"
#include "platform/core/Geometry.h"
#include "platform/scene/Action.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class MoveTo : public IntervalAction {
public:
    MoveTo(float seconds, Vec2 to) : IntervalAction(seconds), m_to(to) {}
    static std::shared_ptr<MoveTo> create(float seconds, Vec2 to) { return std::make_shared<MoveTo>(seconds, to); }
    void start(Node& target) override;
    void update(float t) override;

private:
    Vec2 m_from;
    Vec2 m_to;
};

class MoveBy : public IntervalAction {
public:
    MoveBy(float seconds, Vec2 delta) : IntervalAction(seconds), m_delta(delta) {}
    static std::shared_ptr<MoveBy> create(float seconds, Vec2 delta) { return std::make_shared<MoveBy>(seconds, delta); }
    void start(Node& target) override;
    void update(float t) override;

private:
    Vec2 m_from;
    Vec2 m_delta;
};

class ScaleTo : public IntervalAction {
public:
    ScaleTo(float seconds, float sx, float sy) : IntervalAction(seconds), m_toX(sx), m_toY(sy) {}
    ScaleTo(float seconds, float s) : ScaleTo(seconds, s, s) {}
    static std::shared_ptr<ScaleTo> create(float seconds, float s) { return std::make_shared<ScaleTo>(seconds, s); }
    static std::shared_ptr<ScaleTo> create(float seconds, float sx, float sy) { return std::make_shared<ScaleTo>(seconds, sx, sy); }
    void start(Node& target) override;
    void update(float t) override;

protected:
    float m_fromX = 1.0f, m_fromY = 1.0f;
    float m_toX, m_toY;
};

/// Multiplies the start scale.
class ScaleBy : public ScaleTo {
public:
    ScaleBy(float seconds, float sx, float sy) : ScaleTo(seconds, sx, sy), m_byX(sx), m_byY(sy) {}
    ScaleBy(float seconds, float s) : ScaleBy(seconds, s, s) {}
    static std::shared_ptr<ScaleBy> create(float seconds, float s) { return std::make_shared<ScaleBy>(seconds, s); }
    static std::shared_ptr<ScaleBy> create(float seconds, float sx, float sy) { return std::make_shared<ScaleBy>(seconds, sx, sy); }
    void start(Node& target) override;

private:
    float m_byX, m_byY;
};

/// Turns the shorter way round to the angle (degrees, clockwise) and ends exactly on it.
class RotateTo : public IntervalAction {
public:
    RotateTo(float seconds, float degrees) : IntervalAction(seconds), m_to(degrees) {}
    static std::shared_ptr<RotateTo> create(float seconds, float degrees) { return std::make_shared<RotateTo>(seconds, degrees); }
    void start(Node& target) override;
    void update(float t) override;

private:
    float m_from = 0.0f;
    float m_diff = 0.0f;
    float m_to;
};

class RotateBy : public IntervalAction {
public:
    RotateBy(float seconds, float degrees) : IntervalAction(seconds), m_by(degrees) {}
    static std::shared_ptr<RotateBy> create(float seconds, float degrees) { return std::make_shared<RotateBy>(seconds, degrees); }
    void start(Node& target) override;
    void update(float t) override;

private:
    float m_from = 0.0f;
    float m_by;
};

/// Opacity from its value at start to `opacity` (0..255).
class FadeTo : public IntervalAction {
public:
    FadeTo(float seconds, std::uint8_t opacity) : IntervalAction(seconds), m_to(opacity) {}
    static std::shared_ptr<FadeTo> create(float seconds, std::uint8_t opacity) { return std::make_shared<FadeTo>(seconds, opacity); }
    void start(Node& target) override;
    void update(float t) override;

private:
    float m_from = 255.0f;
    std::uint8_t m_to;
};

/// To fully opaque from the opacity at start.
class FadeIn : public FadeTo {
public:
    explicit FadeIn(float seconds) : FadeTo(seconds, 255) {}
    static std::shared_ptr<FadeIn> create(float seconds) { return std::make_shared<FadeIn>(seconds); }
};

/// To fully transparent from the opacity at start.
class FadeOut : public FadeTo {
public:
    explicit FadeOut(float seconds) : FadeTo(seconds, 0) {}
    static std::shared_ptr<FadeOut> create(float seconds) { return std::make_shared<FadeOut>(seconds); }
};

class TintTo : public IntervalAction {
public:
    TintTo(float seconds, Color3B color) : IntervalAction(seconds), m_to(color) {}
    static std::shared_ptr<TintTo> create(float seconds, Color3B color) { return std::make_shared<TintTo>(seconds, color); }
    void start(Node& target) override;
    void update(float t) override;

private:
    Color3B m_from;
    Color3B m_to;
};

class DelayTime : public IntervalAction {
public:
    explicit DelayTime(float seconds) : IntervalAction(seconds) {}
    static std::shared_ptr<DelayTime> create(float seconds) { return std::make_shared<DelayTime>(seconds); }
    void update(float) override {}
};

/// Quadratic (one control point) or cubic (two) curve from the start position. BezierTo's
/// points are in the parent's space; BezierBy's are offsets from the start.
class BezierTo : public IntervalAction {
public:
    BezierTo(float seconds, Vec2 control, Vec2 end);
    BezierTo(float seconds, Vec2 control1, Vec2 control2, Vec2 end);
    static std::shared_ptr<BezierTo> create(float seconds, Vec2 control, Vec2 end) { return std::make_shared<BezierTo>(seconds, control, end); }
    static std::shared_ptr<BezierTo> create(float seconds, Vec2 c1, Vec2 c2, Vec2 end) { return std::make_shared<BezierTo>(seconds, c1, c2, end); }
    void start(Node& target) override;
    void update(float t) override;

protected:
    bool m_relative = false;

private:
    Vec2 m_from;
    Vec2 m_c1, m_c2, m_end;
    bool m_cubic;
};

class BezierBy : public BezierTo {
public:
    BezierBy(float seconds, Vec2 control, Vec2 end) : BezierTo(seconds, control, end) { m_relative = true; }
    BezierBy(float seconds, Vec2 c1, Vec2 c2, Vec2 end) : BezierTo(seconds, c1, c2, end) { m_relative = true; }
    static std::shared_ptr<BezierBy> create(float seconds, Vec2 control, Vec2 end) { return std::make_shared<BezierBy>(seconds, control, end); }
    static std::shared_ptr<BezierBy> create(float seconds, Vec2 c1, Vec2 c2, Vec2 end) { return std::make_shared<BezierBy>(seconds, c1, c2, end); }
};

/// `jumps` hops of `height` on the way to the position (JumpTo) or by the offset (JumpBy).
class JumpTo : public IntervalAction {
public:
    JumpTo(float seconds, Vec2 to, float height, int jumps)
        : IntervalAction(seconds), m_to(to), m_height(height), m_jumps(jumps < 1 ? 1 : jumps) {}
    static std::shared_ptr<JumpTo> create(float seconds, Vec2 to, float height, int jumps) { return std::make_shared<JumpTo>(seconds, to, height, jumps); }
    void start(Node& target) override;
    void update(float t) override;

protected:
    bool m_relative = false;

private:
    Vec2 m_from;
    Vec2 m_to;
    Vec2 m_delta;
    float m_height;
    int m_jumps;
};

class JumpBy : public JumpTo {
public:
    JumpBy(float seconds, Vec2 delta, float height, int jumps) : JumpTo(seconds, delta, height, jumps) { m_relative = true; }
    static std::shared_ptr<JumpBy> create(float seconds, Vec2 delta, float height, int jumps) { return std::make_shared<JumpBy>(seconds, delta, height, jumps); }
};

/// Shows and hides the node `times` times; ends with the visibility it had at start.
class Blink : public IntervalAction {
public:
    Blink(float seconds, int times) : IntervalAction(seconds), m_times(times < 1 ? 1 : times) {}
    static std::shared_ptr<Blink> create(float seconds, int times) { return std::make_shared<Blink>(seconds, times); }
    void start(Node& target) override;
    void update(float t) override;
    void stop() override;

private:
    int m_times;
    bool m_originalVisible = true;
};

/// Zero-length actions: the effect happens on the action's (only) step, or when a Sequence
/// reaches it.
class InstantAction : public IntervalAction {
public:
    InstantAction() : IntervalAction(0.0f) {}
    void start(Node& target) override;
    void update(float t) override;

protected:
    virtual void execute() = 0;

private:
    bool m_done = false;
};

class CallFunc : public InstantAction {
public:
    explicit CallFunc(std::function<void()> fn) : m_fn(std::move(fn)) {}
    static std::shared_ptr<CallFunc> create(std::function<void()> fn) { return std::make_shared<CallFunc>(std::move(fn)); }

protected:
    void execute() override;

private:
    std::function<void()> m_fn;
};

class Show : public InstantAction {
public:
    static std::shared_ptr<Show> create() { return std::make_shared<Show>(); }

protected:
    void execute() override;
};

class Hide : public InstantAction {
public:
    static std::shared_ptr<Hide> create() { return std::make_shared<Hide>(); }

protected:
    void execute() override;
};

/// Removes the node from its parent with cleanup (its other actions and timers stop).
class RemoveSelf : public InstantAction {
public:
    static std::shared_ptr<RemoveSelf> create() { return std::make_shared<RemoveSelf>(); }

protected:
    void execute() override;
};

} // namespace platform
