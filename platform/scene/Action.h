#pragma once
// The base of every action. An action is run on a node through ActionManager, which owns it;
// it starts on the first frame after it was run (start() captures the node's values then),
// advances one tick (1/60 s) per frame while its node is running, and stops after its last
// step. So nothing completes inside the call that runs it: a zero-length action ends next frame.
//
// IntervalAction is the finite kind: a duration rounded to whole ticks and update(t) with the
// progress t in [0, 1], exactly 1 on the last step, where the action sets its exact end value.
// Composites (Sequence, Spawn, Repeat, easing) drive their children through start(), update()
// and stop(). Derive a new finite action from IntervalAction and implement update(); an action
// object runs on one node at a time.
#include <cstdint>
#include <memory>

namespace platform {

class Node;

class Action {
public:
    static constexpr int kInvalidTag = -1;

    Action() = default;
    virtual ~Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    /// Begins a run on target; may be called again to restart (Repeat, RepeatForever).
    virtual void start(Node& target);
    /// One tick of 1/60 s.
    virtual void step() = 0;
    virtual bool isDone() const = 0;
    /// After the last step, or when stopped early. The target is not touched after this.
    virtual void stop() { m_target = nullptr; }

    /// Valid between start() and stop().
    Node* getTarget() const { return m_target; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    /// True once the target was cleaned up during this run (a RemoveSelf earlier in a
    /// Sequence): composites stop driving their children then.
    bool isTargetCleanedUp() const;

    Node* m_target = nullptr;

private:
    int m_tag = kInvalidTag;
    std::uint32_t m_startGeneration = 0;
};

class IntervalAction : public Action {
public:
    /// Seconds, rounded to the nearest tick; 0 (an instant action) ends on its first step.
    explicit IntervalAction(float seconds);

    float getDuration() const { return m_duration; }
    int getTicks() const { return m_ticks; }

    void start(Node& target) override;
    void step() override;
    bool isDone() const override { return m_stepped && m_elapsed >= m_ticks; }

    /// t is the progress in [0, 1] (easing may overshoot); 1 exactly on the last step.
    virtual void update(float t) = 0;

protected:
    float m_duration;
    int m_ticks;
    int m_elapsed = 0;
    bool m_stepped = false;
};

using ActionPtr = std::shared_ptr<Action>;
using IntervalActionPtr = std::shared_ptr<IntervalAction>;

} // namespace platform
