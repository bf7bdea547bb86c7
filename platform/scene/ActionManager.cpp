/*
 * Keeps a list of running actions and steps each one once per frame on its node. addAction()
 * appends an entry, update() starts and steps those from earlier frames, and compact() drops the
 * dead ones after the loop. Entries are flagged dead rather than erased on the spot, because a
 * step may add or remove actions while update() walks the list by index. beginFrame() has to
 * advance the frame counter between updates, or new entries would never become due.
 */
#include "platform/scene/ActionManager.h"

#include "platform/core/Guard.h"
#include "platform/scene/Director.h"
#include "platform/scene/Node.h"
#include "platform/scene/detail/DropDead.h"

#include <algorithm>
#include <cassert>

namespace platform {

// One action on one node. The raw pointer is only compared, never followed, and always together
// with a check that the entry is alive, since a new node could get the address of a destroyed one.
struct ActionManager::Entry {
    ActionPtr action;
    std::weak_ptr<Node> node;
    const Node* raw = nullptr;
    std::uint32_t generation = 0;
    std::uint64_t addedFrame = 0;
    bool started = false;
    bool dead = false;
};

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

Action& ActionManager::addAction(ActionPtr action, Node& target)
{
    assert(action && "addAction: null action");
#ifndef NDEBUG
    // An action object holds the target and progress of a single run, so a second entry would
    // overwrite them. A dead entry awaiting compact() does not count, so a removed action can be
    // run again at once.
    for (const auto& e : m_entries) {
        assert((e->action != action || isDead(*e)) && "addAction: the action is already running");
    }
#endif
    auto entry = std::make_unique<Entry>();
    entry->node = target.weak_from_this();
    // Without a shared owner the weak pointer is empty, and the entry would count as dead from the
    // start and never step.
    assert(!entry->node.expired() && "addAction: the node must be owned by a shared_ptr");
    entry->raw = &target;
    entry->generation = target.getCleanupGeneration();
    entry->addedFrame = m_frame;
    entry->action = std::move(action);
    Action& added = *entry->action;
    m_entries.push_back(std::move(entry));
    return added;
}

// Also true for a node cleaned up since the action was added, even before update() has flagged the
// entry, so lookups and counts leave it out at once.
bool ActionManager::isDead(const Entry& e) const
{
    if (e.dead) {
        return true;
    }
    const auto node = e.node.lock();
    return !node || node->getCleanupGeneration() != e.generation;
}

namespace {

void stopGuarded(Action& action)
{
    guard("action stop", [&] { action.stop(); });
}

} // namespace

void ActionManager::removeAction(const Action& action)
{
    for (auto& e : m_entries) {
        if (!e->dead && e->action.get() == &action) {
            e->dead = true;
            if (e->started && !isDead(*e)) {
                stopGuarded(*e->action);
            }
            return;
        }
    }
}

void ActionManager::removeActionByTag(const Node& target, int tag)
{
    for (auto& e : m_entries) {
        if (e->raw == &target && !isDead(*e) && e->action->getTag() == tag) {
            e->dead = true;
            if (e->started) {
                stopGuarded(*e->action);
            }
            return;
        }
    }
}

void ActionManager::removeAllActions(const Node& target)
{
    for (auto& e : m_entries) {
        if (e->raw == &target && !isDead(*e)) {
            // Set before stop(), so calls that stop() makes back into the manager already see this
            // entry as gone.
            e->dead = true;
            if (e->started) {
                stopGuarded(*e->action);
            }
        }
    }
}

Action* ActionManager::getActionByTag(const Node& target, int tag) const
{
    for (const auto& e : m_entries) {
        if (e->raw == &target && !isDead(*e) && e->action->getTag() == tag) {
            return e->action.get();
        }
    }
    return nullptr;
}

std::size_t ActionManager::getRunningActionCount(const Node& target) const
{
    return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(),
        [&](const auto& e) { return e->raw == &target && !isDead(*e); }));
}

std::size_t ActionManager::size() const
{
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return !isDead(*e); }));
}

void ActionManager::update()
{
    // Index loop: actions run from inside a step are appended and wait for the next frame.
    const std::size_t count = m_entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Entries sit behind unique_ptr, so this reference survives the vector growing when a step
        // runs new actions.
        Entry& e = *m_entries[i];
        // An action added while m_frame is 7 is skipped until m_frame is 8.
        if (e.dead || e.addedFrame >= m_frame) {
            continue;
        }
        const std::shared_ptr<Node> node = e.node.lock();
        if (!node || node->getCleanupGeneration() != e.generation) {
            e.dead = true;
            continue;
        }
        // The entry stays and its progress does not move, so the action picks up where it was.
        if (!node->isActive()) {
            continue;
        }
        Action& action = *e.action;
        const bool ok = guardLazy([&] { return "action on node '" + node->getName() + "'"; },
                                  [&] {
                                      if (!e.started) {
                                          // Set before start(), so a start that fails part way
                                          // still counts as started and is not tried again.
                                          e.started = true;
                                          action.start(*node);
                                      }
                                      action.step();
                                  });
        // The step may have removed its own action, for instance through removeAllActions(), which
        // has then already called stop().
        if (e.dead) {
            continue;
        }
        if (!ok || action.isDone()) {
            e.dead = true;
            // A last step that cleaned up the node, as RemoveSelf does, gets no stop().
            if (node->getCleanupGeneration() == e.generation) {
                stopGuarded(action);
            }
        }
    }
    compact();
}

void ActionManager::compact()
{
    // The update loop has flagged every entry it found dead; ones it skipped are caught on a
    // later frame.
    detail::dropDead(m_entries);
}

void ActionManager::clear()
{
    // Moved out first: destroying an action may drop the last reference to a node whose
    // teardown reaches back into this manager.
    auto dropped = std::move(m_entries);
    m_entries.clear();
}

Action& runAction(Node& target, ActionPtr action)
{
    return Director::getInstance().getActionManager().addAction(std::move(action), target);
}

void stopAllActions(const Node& target)
{
    Director::getInstance().getActionManager().removeAllActions(target);
}

void stopActionByTag(const Node& target, int tag)
{
    Director::getInstance().getActionManager().removeActionByTag(target, tag);
}

} // namespace platform
