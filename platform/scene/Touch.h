#pragma once
// Single-touch input. Locations are in world space (design units, origin lower left).
//
// A receiver is bound to a node. "Began" goes front to back (draw order reversed) to every
// enabled receiver whose node is visible (with all its ancestors) in the running scene and
// under the touch, until one swallows: onBegan returning true takes the touch, and a taking
// receiver with `swallow` set stops the walk. Every receiver that took "began" gets the later
// phases (moved, ended or cancelled) wherever the touch goes. Hit tests use the node's content
// rectangle and ignore opacity. Receivers whose node is not running never fire; a receiver
// lives until removed or until its node is destroyed (cleanup keeps it, so a widget moved to
// another parent still works). The node and the receiver stay alive during their callbacks.
//
// Callbacks must not capture a shared_ptr to their own node (that is a cycle): capture `this`
// or a weak_ptr.
#include "platform/core/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Node;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct Touch {
    Vec2 location;         ///< now
    Vec2 previousLocation; ///< at the previous event of this touch
    Vec2 startLocation;    ///< at "began"
};

class TouchReceiver {
public:
    /// True takes the touch. Unset: takes it.
    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;
    /// Optional hit test in world space, replacing the content rectangle (a full-screen mask).
    std::function<bool(Vec2 world)> hitTest;
    /// When it takes "began", receivers behind it do not see the touch.
    bool swallow = false;
    /// A disabled receiver is skipped at "began" (it keeps a touch it already took).
    bool enabled = true;

    Node* getNode() const { return m_node; }

private:
    friend class TouchDispatcher;
    Node* m_node = nullptr;
};

using TouchReceiverPtr = std::shared_ptr<TouchReceiver>;

class TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    /// Binds the receiver to the node (which must be owned by a shared_ptr already: call it
    /// after make_shared, e.g. in an init or onEnter). Adding it again is a no-op; a receiver
    /// belongs to one node.
    void addReceiver(Node& node, TouchReceiverPtr receiver);
    void removeReceiver(const TouchReceiver& receiver);
    void removeReceivers(const Node& node);
    bool hasReceiver(const TouchReceiver& receiver) const;

    /// Sends "cancelled" to every receiver holding the current touch except `keep`, which goes
    /// on receiving it: a scroll view that starts dragging cancels the button under it.
    void cancelOthers(const TouchReceiver& keep);
    /// Cancels the current touch for every receiver holding it.
    void cancelAll();
    bool isTouchActive() const { return m_active; }
    /// True while the receiver holds the current touch.
    bool isHolding(const TouchReceiver& receiver) const;

    /// Delivers one event now, to the tree under `root` (the running scene). The director calls
    /// it from the frame's input step; a second "began" while a touch is active is ignored.
    void dispatch(TouchPhase phase, Vec2 location, Node* root);

    /// Forgets the current touch without callbacks (the running scene changed) and, with
    /// `all`, every receiver (test reset).
    void reset(bool all);

private:
    struct Entry {
        std::weak_ptr<Node> node;
        TouchReceiverPtr receiver;
    };
    void began(Vec2 location, Node& root);
    void deliver(TouchPhase phase);
    void prune();

    std::vector<Entry> m_entries;
    std::vector<TouchReceiverPtr> m_holders;
    Touch m_touch;
    bool m_active = false;
};

} // namespace platform
