/*
 * Offers a key to the receivers registered on nodes under a root, frontmost first, until one
 * handles it. Entries refer to their nodes weakly, so registering does not keep a node alive.
 * dispatch() first collects candidates from the tree, then checks each against the live m_entries
 * just before calling it, so callbacks may add or remove receivers.
 */
#include "platform/scene/Key.h"

#include "platform/core/Guard.h"
#include "platform/scene/DrawOrder.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

namespace platform {

KeyDispatcher::KeyDispatcher() = default;
KeyDispatcher::~KeyDispatcher() = default;

void KeyDispatcher::addReceiver(Node& node, KeyReceiverPtr receiver)
{
    assert(receiver && "addReceiver: null receiver");
    if (!receiver) {
        return;
    }
    // A receiver is registered once at most; adding it again, even for another node, keeps the
    // first entry.
    if (std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.receiver == receiver; })) {
        return;
    }
    std::weak_ptr<Node> weak = node.weak_from_this();
    assert(!weak.expired() && "addReceiver: the node must be owned by a shared_ptr");
    m_entries.push_back({std::move(weak), std::move(receiver)});
}

void KeyDispatcher::removeReceiver(const KeyReceiver& receiver)
{
    std::erase_if(m_entries, [&](const Entry& e) { return e.receiver.get() == &receiver; });
}

void KeyDispatcher::removeReceivers(const Node& node)
{
    // Entries whose node is already gone are dropped along with those of the given node.
    std::erase_if(m_entries, [&](const Entry& e) {
        const auto n = e.node.lock();
        return !n || n.get() == &node;
    });
}

bool KeyDispatcher::dispatch(KeyCode key, Node* root)
{
    std::erase_if(m_entries, [](const Entry& e) { return e.node.expired(); });
    if (root == nullptr) {
        return false;
    }
    std::unordered_map<const Node*, std::vector<std::size_t>> byNode;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (auto n = m_entries[i].node.lock()) {
            byNode[n.get()].push_back(i);
        }
    }
    struct Candidate {
        std::shared_ptr<Node> node;
        KeyReceiverPtr receiver;
    };
    std::vector<Candidate> candidates;
    // The walk includes invisible nodes, so a hidden node still gets keys while it is running.
    visitDrawOrder(
        *root,
        [&](const Node& node, const DrawState&) {
            auto it = byNode.find(&node);
            if (it == byNode.end()) {
                return;
            }
            // Reversed below as a whole, so keep each node's receivers back to front here.
            for (auto idx = it->second.rbegin(); idx != it->second.rend(); ++idx) {
                if (auto locked = m_entries[*idx].node.lock()) {
                    candidates.push_back({std::move(locked), m_entries[*idx].receiver});
                }
            }
        },
        false);
    // On one node the earliest registration ends up first: r1, r2 are collected as r2, r1 and
    // reversed back.
    std::reverse(candidates.begin(), candidates.end());
    for (const Candidate& c : candidates) {
        const bool registered = std::any_of(m_entries.begin(), m_entries.end(),
                                            [&](const Entry& e) { return e.receiver == c.receiver; });
        if (!registered || !c.receiver->enabled || !c.receiver->onKey || !c.node->isRunning()) {
            continue;
        }
        bool handled = false;
        // Called through a copy, so a callback that replaces or clears its own onKey does not
        // destroy the function while it runs.
        const auto fn = c.receiver->onKey;
        guardLazy([&] { return "key on node '" + c.node->getName() + "'"; }, [&] { handled = fn(key); });
        if (handled) {
            return true;
        }
    }
    return false;
}

void KeyDispatcher::reset()
{
    m_entries.clear();
}

} // namespace platform
