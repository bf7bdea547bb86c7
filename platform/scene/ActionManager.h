#pragma once
// Runs actions on nodes. Owns the actions; holds the nodes weakly. Actions step in the order
// they were run, one tick per frame, only while their node is running (a covered scene's
// actions wait). An action run in frame F starts and takes its first step at F + 1. A node's
// actions end when it is cleaned up or destroyed, without stop() being called on them.
// Each step runs inside a guard; the node is kept alive until its action's step returns.
#include "platform/scene/Action.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    /// The action must not be running already. Returns it, for chaining a tag.
    Action& addAction(ActionPtr action, Node& target);
    /// Stops it now (stop() is called); a no-op if it is not running.
    void removeAction(const Action& action);
    void removeActionByTag(const Node& target, int tag);
    void removeAllActions(const Node& target);
    /// The first running action with the tag, or null.
    Action* getActionByTag(const Node& target, int tag) const;
    std::size_t getRunningActionCount(const Node& target) const;
    /// All actions, every node.
    std::size_t size() const;

    /// The director's frame: beginFrame() at the start, update() at the action step.
    void beginFrame() { ++m_frame; }
    void update();
    /// Drops everything without stop() (test reset).
    void clear();

private:
    struct Entry;
    bool isDead(const Entry& e) const;
    void compact();

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::uint64_t m_frame = 0;
};

/// Shorthands on the director's manager.
Action& runAction(Node& target, ActionPtr action);
void stopAllActions(const Node& target);
void stopActionByTag(const Node& target, int tag);

} // namespace platform
