/*
 * Routes a single touch to receivers bound to scene nodes. dispatch is the entry point: a Began
 * goes to began, which reverses the draw order of the tree and collects the takers in m_holders,
 * while later phases go through deliver to those holders alone. An entry owns its receiver but
 * holds its node weakly, so registration does not keep a node alive. Callbacks may remove or
 * cancel receivers during a walk, so both walks run over copies and check each receiver against
 * the live lists just before calling it.
 */
#include "platform/scene/Touch.h"

#include "platform/core/Guard.h"
#include "platform/scene/DrawOrder.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

namespace platform {
namespace {

bool hits(const TouchReceiver& receiver, const Node& node, Vec2 world)
{
    if (receiver.hitTest) {
        return receiver.hitTest(world);
    }
    const Affine toWorld = node.getNodeToWorldTransform();
    // A matrix with a zero determinant has no inverse, so this test must come before inverse().
    // With a = 2, d = 0 and b = c = 0 it gives 0.
    if (toWorld.a * toWorld.d - toWorld.b * toWorld.c == 0.0f) {
        return false; // scaled to nothing: nothing to touch
    }
    // The touch is moved into the node's space instead of the rectangle into the world, so
    // rotation and scale need no extra care. If the transform only shifts by (100, 50), a touch at
    // (110, 60) becomes (10, 10), inside a 40 by 20 node.
    const Vec2 local = toWorld.inverse().apply(world);
    const Size size = node.getContentSize();
    return Rect(0.0f, 0.0f, size.width, size.height).containsPoint(local);
}

std::string describe(const char* phase, const Node* node)
{
    return std::string("touch ") + phase + " on node '" + (node ? node->getName() : std::string()) + "'";
}

} // namespace

TouchDispatcher::TouchDispatcher() = default;
TouchDispatcher::~TouchDispatcher() = default;

void TouchDispatcher::addReceiver(Node& node, TouchReceiverPtr receiver)
{
    assert(receiver && "addReceiver: null receiver");
    // Repeats the assert's null test for builds where asserts are disabled. A receiver already
    // registered keeps its first node, even if another one is passed.
    if (!receiver || hasReceiver(*receiver)) {
        return;
    }
    std::weak_ptr<Node> weak = node.weak_from_this();
    assert(!weak.expired() && "addReceiver: the node must be owned by a shared_ptr");
    // The raw pointer is the lookup key in began; the weak pointer in the entry tells whether the
    // node still exists.
    receiver->m_node = &node;
    m_entries.push_back({std::move(weak), std::move(receiver)});
}

void TouchDispatcher::removeReceiver(const TouchReceiver& receiver)
{
    std::erase_if(m_entries, [&](const Entry& e) { return e.receiver.get() == &receiver; });
    // A removed receiver also loses the touch it holds, so it gets no later phase, not even
    // Cancelled.
    std::erase_if(m_holders, [&](const TouchReceiverPtr& r) { return r.get() == &receiver; });
}

void TouchDispatcher::removeReceivers(const Node& node)
{
    // Collected first because removeReceiver erases from m_entries, which would break a loop over
    // it. The shared pointers also keep each receiver alive while it is being removed by
    // reference.
    std::vector<TouchReceiverPtr> gone;
    for (const Entry& e : m_entries) {
        if (e.receiver->m_node == &node) {
            gone.push_back(e.receiver);
        }
    }
    for (const auto& r : gone) {
        removeReceiver(*r);
    }
}

bool TouchDispatcher::hasReceiver(const TouchReceiver& receiver) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.receiver.get() == &receiver; });
}

bool TouchDispatcher::isHolding(const TouchReceiver& receiver) const
{
    return std::any_of(m_holders.begin(), m_holders.end(), [&](const TouchReceiverPtr& r) { return r.get() == &receiver; });
}

void TouchDispatcher::prune()
{
    std::erase_if(m_entries, [](const Entry& e) { return e.node.expired(); });
}

void TouchDispatcher::dispatch(TouchPhase phase, Vec2 location, Node* root)
{
    if (phase == TouchPhase::Began) {
        if (m_active || root == nullptr) {
            return; // single touch: a second finger is ignored
        }
        m_touch = Touch{location, location, location};
        // Set before the callbacks run, so a Began dispatched from inside one is ignored.
        m_active = true;
        began(location, *root);
        // Nobody took the touch: its later phases are dropped and the next Began is accepted.
        if (m_holders.empty()) {
            m_active = false;
        }
        return;
    }
    if (!m_active) {
        return;
    }
    // The old location must be saved before it is overwritten. After Began at (10, 10), a move to
    // (15, 10) gives previous (10, 10), while the start stays (10, 10).
    m_touch.previousLocation = m_touch.location;
    m_touch.location = location;
    deliver(phase);
    if (phase != TouchPhase::Moved) {
        m_holders.clear();
        m_active = false;
    }
}

void TouchDispatcher::began(Vec2 location, Node& root)
{
    // Entries of destroyed nodes go first, since a new node could reuse an old address and match
    // the raw pointer key below.
    prune();
    m_holders.clear();
    // Lookup only; the order of delivery comes from the tree walk, never from this map.
    std::unordered_map<const Node*, std::vector<std::size_t>> byNode;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        byNode[m_entries[i].receiver->m_node].push_back(i);
    }
    struct Candidate {
        std::shared_ptr<Node> node;
        TouchReceiverPtr receiver;
    };
    // Candidates own both node and receiver, so the callbacks below may change m_entries without
    // leaving stale indexes or pointers here.
    std::vector<Candidate> candidates;
    visitDrawOrder(root, [&](const Node& node, const DrawState&) {
        auto it = byNode.find(&node);
        if (it == byNode.end()) {
            return;
        }
        for (std::size_t index : it->second) {
            if (auto locked = m_entries[index].node.lock()) {
                candidates.push_back({std::move(locked), m_entries[index].receiver});
            }
        }
    });
    // Front to back; receivers of one node keep their registration order.
    std::vector<Candidate> ordered;
    ordered.reserve(candidates.size());
    // Takes whole groups of equal nodes from the back. If node A with receivers a1, a2 is drawn
    // before node B with b1, then a1, a2, b1 becomes b1, a1, a2.
    for (std::size_t end = candidates.size(); end > 0;) {
        std::size_t begin = end - 1;
        while (begin > 0 && candidates[begin - 1].node == candidates[end - 1].node) {
            --begin;
        }
        for (std::size_t i = begin; i < end; ++i) {
            ordered.push_back(std::move(candidates[i]));
        }
        end = begin;
    }
    for (Candidate& c : ordered) {
        // Earlier callbacks may have removed or hidden this one, or left the scene.
        if (!c.receiver->enabled || !hasReceiver(*c.receiver) || !c.node->isRunning() ||
            c.receiver->m_node != c.node.get()) {
            continue;
        }
        // Stays false unless the test returns true, so one that does not finish counts as a miss.
        bool hit = false;
        guardLazy([&] { return describe("hit test", c.node.get()); },
                  [&] { hit = hits(*c.receiver, *c.node, location); });
        if (!hit) {
            continue;
        }
        // Without onBegan the touch is taken; with it, only a returned true takes it.
        bool took = true;
        if (c.receiver->onBegan) {
            took = false;
            guardLazy([&] { return describe("began", c.node.get()); },
                      [&] { took = c.receiver->onBegan(m_touch); });
        }
        if (!took) {
            continue;
        }
        m_holders.push_back(c.receiver);
        if (c.receiver->swallow) {
            break;
        }
    }
}

void TouchDispatcher::deliver(TouchPhase phase)
{
    // A copy, because a callback may call cancelOthers, cancelAll or removeReceiver, which change
    // m_holders during the loop.
    const std::vector<TouchReceiverPtr> holders = m_holders;
    for (const TouchReceiverPtr& r : holders) {
        if (!isHolding(*r) || !hasReceiver(*r)) {
            continue; // cancelled or removed by an earlier callback
        }
        std::shared_ptr<Node> node;
        for (const Entry& e : m_entries) {
            if (e.receiver == r) {
                // The locked pointer keeps the node alive until its callback has returned.
                node = e.node.lock();
                break;
            }
        }
        if (!node || !node->isRunning()) {
            continue;
        }
        const std::function<void(const Touch&)>* fn = nullptr;
        const char* name = "";
        switch (phase) {
        case TouchPhase::Moved: fn = &r->onMoved; name = "moved"; break;
        case TouchPhase::Ended: fn = &r->onEnded; name = "ended"; break;
        case TouchPhase::Cancelled: fn = &r->onCancelled; name = "cancelled"; break;
        case TouchPhase::Began: break;
        }
        if (fn != nullptr && *fn) {
            const auto call = *fn; // the receiver may replace its callbacks while running one
            guardLazy([&] { return describe(name, node.get()); }, [&] { call(m_touch); });
        }
    }
}

void TouchDispatcher::cancelOthers(const TouchReceiver& keep)
{
    std::vector<TouchReceiverPtr> others;
    std::vector<TouchReceiverPtr> kept;
    for (auto& r : m_holders) {
        (r.get() == &keep ? kept : others).push_back(r);
    }
    if (others.empty()) {
        return;
    }
    // deliver reads m_holders, so it is narrowed to the receivers to cancel and then set to the
    // kept one. With holders button and scroll and keep = scroll, only button gets Cancelled, and
    // the touch stays active for scroll.
    m_holders = others;
    deliver(TouchPhase::Cancelled);
    m_holders = kept;
}

void TouchDispatcher::cancelAll()
{
    if (!m_active) {
        return;
    }
    // Must run before the clear, as deliver finds its targets in m_holders.
    deliver(TouchPhase::Cancelled);
    m_holders.clear();
    m_active = false;
}

void TouchDispatcher::reset(bool all)
{
    m_holders.clear();
    m_active = false;
    if (all) {
        m_entries.clear();
    }
}

} // namespace platform
