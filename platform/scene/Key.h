#pragma once
// Keys as the game sees them: the phone's back key (Escape on the desktop) and menu key.
// A key receiver is bound to a node and fires only while the node is running (its scene is on
// top); visibility does not matter. A key goes front to back (draw order reversed, hidden
// nodes included) and stops at the first receiver that returns true. Receivers live until
// removed or until their node is destroyed; the node stays alive during the callback.
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Node;

enum class KeyCode { Back, Menu };

class KeyReceiver {
public:
    /// True: handled, later receivers do not see the key. Unset: ignored.
    std::function<bool(KeyCode)> onKey;
    bool enabled = true;
};

using KeyReceiverPtr = std::shared_ptr<KeyReceiver>;

class KeyDispatcher {
public:
    KeyDispatcher();
    ~KeyDispatcher();
    KeyDispatcher(const KeyDispatcher&) = delete;
    KeyDispatcher& operator=(const KeyDispatcher&) = delete;

    /// The node must already be owned by a shared_ptr. Adding the same receiver again is a no-op.
    void addReceiver(Node& node, KeyReceiverPtr receiver);
    void removeReceiver(const KeyReceiver& receiver);
    void removeReceivers(const Node& node);

    /// Delivers the key now to the tree under root; returns whether a receiver handled it.
    bool dispatch(KeyCode key, Node* root);
    void reset();

private:
    struct Entry {
        std::weak_ptr<Node> node;
        KeyReceiverPtr receiver;
    };
    std::vector<Entry> m_entries;
};

} // namespace platform
