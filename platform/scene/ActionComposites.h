#pragma once
// Actions made of actions. Sequence runs its children one after the other: a child that ends
// on a tick lets the next begin on the same tick, so zero-length children (CallFunc) run in the
// frame the one before them ends. Spawn runs them together and lasts as long as the longest.
// Repeat runs one child `times` times; RepeatForever never ends (stop it, or its node).
#include "platform/scene/Action.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace platform {

class Sequence : public IntervalAction {
public:
    explicit Sequence(std::vector<IntervalActionPtr> actions);
    static std::shared_ptr<Sequence> create(std::vector<IntervalActionPtr> actions) { return std::make_shared<Sequence>(std::move(actions)); }
    void start(Node& target) override;
    void update(float t) override;
    void stop() override;

private:
    std::vector<IntervalActionPtr> m_actions;
    std::vector<int> m_offsets; ///< start tick of each child
    std::size_t m_current = 0;
    bool m_currentStarted = false;
};

class Spawn : public IntervalAction {
public:
    explicit Spawn(std::vector<IntervalActionPtr> actions);
    static std::shared_ptr<Spawn> create(std::vector<IntervalActionPtr> actions) { return std::make_shared<Spawn>(std::move(actions)); }
    void start(Node& target) override;
    void update(float t) override;
    void stop() override;

private:
    std::vector<IntervalActionPtr> m_actions;
    std::vector<bool> m_finished;
};

class Repeat : public IntervalAction {
public:
    Repeat(IntervalActionPtr action, int times);
    static std::shared_ptr<Repeat> create(IntervalActionPtr action, int times) { return std::make_shared<Repeat>(std::move(action), times); }
    void start(Node& target) override;
    void update(float t) override;
    void stop() override;

private:
    IntervalActionPtr m_action;
    int m_times;
    int m_completed = 0;
    bool m_innerRunning = false;
};

class RepeatForever : public Action {
public:
    explicit RepeatForever(IntervalActionPtr action) : m_action(std::move(action)) {}
    static std::shared_ptr<RepeatForever> create(IntervalActionPtr action) { return std::make_shared<RepeatForever>(std::move(action)); }
    void start(Node& target) override;
    void step() override;
    bool isDone() const override { return false; }
    void stop() override;

private:
    IntervalActionPtr m_action;
};

} // namespace platform
