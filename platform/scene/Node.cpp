/*
 * Keeps a tree of shared nodes and walks it through entering, exiting and cleanup. The addChild
 * forms funnel into insertChild and the removal forms end in detachChild; those two keep a child's
 * parent pointer and the parent's list in step. Child order and the local matrix are computed
 * late: setters raise a dirty flag, and getChildren or getNodeToParentTransform does the work on
 * the next read. Lifecycle walks run callbacks that may change the tree, so they iterate over
 * copies of the child list.
 */
#include "platform/scene/Node.h"

#include "platform/scene/Scene.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace platform {
namespace {

std::uint64_t nextArrival()
{
    static std::uint64_t counter = 0;
    return ++counter;
}

// Exact values at quarter turns, so a node turned 90 degrees lands on whole pixels.
void sinCosDegrees(float degrees, float& s, float& c)
{
    const float turned = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input, so -90 becomes 270 and 450 becomes 90 before the exact
    // comparisons.
    const float norm = turned < 0.0f ? turned + 360.0f : turned;
    if (norm == 0.0f) { s = 0.0f; c = 1.0f; return; }
    if (norm == 90.0f) { s = 1.0f; c = 0.0f; return; }
    if (norm == 180.0f) { s = 0.0f; c = -1.0f; return; }
    if (norm == 270.0f) { s = -1.0f; c = 0.0f; return; }
    const double rad = double(degrees) * 3.14159265358979323846 / 180.0;
    s = static_cast<float>(std::sin(rad));
    c = static_cast<float>(std::cos(rad));
}

} // namespace

Node::Node() = default;

Node::~Node()
{
    // Someone else may still hold a child, and its raw parent pointer would dangle once this node
    // is gone.
    for (auto& child : m_children) {
        child->m_parent = nullptr;
    }
}

std::shared_ptr<Node> Node::create()
{
    return std::make_shared<Node>();
}

void Node::addChild(std::shared_ptr<Node> child)
{
    const float z = child ? child->m_z : 0.0f;
    insertChild(std::move(child), z);
}

void Node::addChild(std::shared_ptr<Node> child, float z)
{
    insertChild(std::move(child), z);
}

void Node::addChild(std::shared_ptr<Node> child, float z, int tag)
{
    // Set before the insertion, because a running parent calls the child's onEnter from
    // insertChild and it may read the tag.
    if (child) {
        child->m_tag = tag;
    }
    insertChild(std::move(child), z);
}

void Node::addChild(std::shared_ptr<Node> child, float z, std::string name)
{
    if (child) {
        child->m_name = std::move(name);
    }
    insertChild(std::move(child), z);
}

void Node::insertChild(std::shared_ptr<Node> child, float z)
{
    assert(child && "addChild: null child");
    assert(child->m_parent == nullptr && "addChild: the child already has a parent");
    assert(child.get() != this && "addChild: a node cannot be its own child");
    // Repeats the asserts for builds with NDEBUG, where a refused child is just left out of the
    // tree.
    if (!child || child->m_parent != nullptr || child.get() == this) {
        return;
    }
    child->m_parent = this;
    child->m_z = z;
    // A fresh number on each insertion puts a re-added child after siblings that share its z.
    child->m_arrival = nextArrival();
    child->markTransformDirty();
    // The push below empties the pointer, so the reference is taken first. Entering comes last,
    // when onEnter can already find its parent and siblings.
    Node& added = *child;
    m_children.push_back(std::move(child));
    m_childrenDirty = true;
    if (m_running) {
        added.enterTree();
    }
}

void Node::removeChild(Node& child, bool cleanup)
{
    if (child.m_parent != this) {
        return;
    }
    detachChild(child, cleanup);
}

void Node::detachChild(Node& child, bool cleanup)
{
    if (child.m_removing) {
        return;
    }
    // The child must outlive its own exit and cleanup callbacks, whoever asked for the removal.
    std::shared_ptr<Node> keep = child.shared_from_this();
    // An onExit or onCleanup that removes this child again returns at the check above instead of
    // repeating the walk.
    child.m_removing = true;
    if (child.m_running) {
        child.exitTree();
    }
    if (cleanup) {
        child.cleanupTree();
    }
    child.m_removing = false;
    // A callback above may already have moved the child elsewhere.
    if (child.m_parent != this) {
        return;
    }
    auto it = std::find(m_children.begin(), m_children.end(), keep);
    if (it != m_children.end()) {
        m_children.erase(it);
    }
    child.m_parent = nullptr;
    child.markTransformDirty();
}

void Node::removeChildByName(std::string_view name, bool cleanup)
{
    if (Node* child = getChildByName(name)) {
        removeChild(*child, cleanup);
    }
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag)) {
        removeChild(*child, cleanup);
    }
}

void Node::removeAllChildren(bool cleanup)
{
    // A copy, as removeChild erases from the live list. Children added by a callback meanwhile are
    // not in it and stay.
    const std::vector<std::shared_ptr<Node>> children = getChildren();
    for (const auto& child : children) {
        removeChild(*child, cleanup);
    }
}

void Node::removeFromParent(bool cleanup)
{
    if (m_parent != nullptr) {
        m_parent->removeChild(*this, cleanup);
    }
}

void Node::sortChildren() const
{
    if (!m_childrenDirty) {
        return;
    }
    std::stable_sort(m_children.begin(), m_children.end(), [](const auto& a, const auto& b) {
        if (a->m_z != b->m_z) {
            return a->m_z < b->m_z;
        }
        return a->m_arrival < b->m_arrival;
    });
    m_childrenDirty = false;
}

// The reference is to the live list: adding or removing a child, or a later sort, upsets a loop
// over it. Copy it before running callbacks.
const std::vector<std::shared_ptr<Node>>& Node::getChildren() const
{
    sortChildren();
    return m_children;
}

Node* Node::getChildByName(std::string_view name) const
{
    for (const auto& child : getChildren()) {
        if (child->m_name == name) {
            return child.get();
        }
    }
    return nullptr;
}

Node* Node::getChildByTag(int tag) const
{
    for (const auto& child : getChildren()) {
        if (child->m_tag == tag) {
            return child.get();
        }
    }
    return nullptr;
}

Node* Node::findByName(std::string_view name) const
{
    for (const auto& child : getChildren()) {
        if (child->m_name == name) {
            return child.get();
        }
        if (Node* found = child->findByName(name)) {
            return found;
        }
    }
    return nullptr;
}

Node* Node::findShownByName(std::string_view name) const
{
    // Later matches overwrite earlier ones, so the last in draw order is left. A hidden child is
    // skipped with its whole subtree; this node's own visibility is not tested.
    Node* topmost = nullptr;
    for (const auto& child : getChildren()) {
        if (!child->isVisible())
            continue;
        if (child->m_name == name)
            topmost = child.get();
        // A child draws over its parent and over earlier siblings.
        if (Node* found = child->findShownByName(name))
            topmost = found;
    }
    return topmost;
}

Scene* Node::getScene() const
{
    const Node* n = this;
    while (n->m_parent != nullptr) {
        n = n->m_parent;
    }
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::setLocalZOrder(float z)
{
    if (z == m_z) {
        return;
    }
    m_z = z;
    if (m_parent != nullptr) {
        // With A and B at z 1 and C at z 2, moving A to 2 gives it a newer number than C, so the
        // order becomes B, C, A.
        m_arrival = nextArrival();
        m_parent->m_childrenDirty = true;
    }
}

void Node::setPosition(Vec2 p)
{
    if (p == m_position) {
        return;
    }
    m_position = p;
    markTransformDirty();
}

void Node::setAnchorPoint(Vec2 anchor)
{
    if (anchor == m_anchor) {
        return;
    }
    m_anchor = anchor;
    markTransformDirty();
}

void Node::setContentSize(Size size)
{
    if (size == m_contentSize) {
        return;
    }
    m_contentSize = size;
    markTransformDirty();
}

void Node::setScale(float sx, float sy)
{
    if (sx == m_scaleX && sy == m_scaleY) {
        return;
    }
    m_scaleX = sx;
    m_scaleY = sy;
    markTransformDirty();
}

void Node::setRotation(float degrees)
{
    if (degrees == m_rotation) {
        return;
    }
    m_rotation = degrees;
    markTransformDirty();
}

const Affine& Node::getNodeToParentTransform() const
{
    if (m_transformDirty) {
        float s = 0.0f;
        float c = 1.0f;
        sinCosDegrees(m_rotation, s, c);
        Affine t;
        t.a = c * m_scaleX;
        t.b = -s * m_scaleX;
        t.c = s * m_scaleY;
        t.d = c * m_scaleY;
        // Finds the translation that puts the anchor at the position. With size 100 x 40, anchor
        // (0.5, 0.5), position (200, 100), scale 1 and 90 degrees, a = 0, b = -1, c = 1, d = 0 and
        // the anchor offset is (50, 20), so tx = 200 - 20 = 180 and ty = 100 + 50 = 150.
        const float ax = m_anchor.x * m_contentSize.width;
        const float ay = m_anchor.y * m_contentSize.height;
        t.tx = m_position.x - (t.a * ax + t.c * ay);
        t.ty = m_position.y - (t.b * ax + t.d * ay);
        m_transform = t;
        m_transformDirty = false;
    }
    return m_transform;
}

Affine Node::getNodeToWorldTransform() const
{
    Affine t = getNodeToParentTransform();
    // Multiplied out on each call; only local matrices are cached, so moving a parent needs no
    // invalidation of its descendants.
    for (const Node* p = m_parent; p != nullptr; p = p->m_parent) {
        t = p->getNodeToParentTransform() * t;
    }
    return t;
}

Rect Node::getBoundingBox() const
{
    return getNodeToParentTransform().apply(Rect{Vec2{}, m_contentSize});
}

Vec2 Node::getWorldCenter() const
{
    return convertToWorldSpace(Vec2{m_contentSize.width * 0.5f, m_contentSize.height * 0.5f});
}

bool Node::isActive() const
{
    if (!m_running)
        return false;
    for (const Node* n = this; n; n = n->m_parent)
        if (n->m_paused)
            return false;
    return true;
}

void Node::enterTree()
{
    if (m_running) {
        return;
    }
    std::shared_ptr<Node> keep = weak_from_this().lock();
    // Set before onEnter, so a child added there enters at once; the walk below then meets it
    // again and its enterTree returns early.
    m_running = true;
    onEnter();
    // A snapshot: onEnter of one child may add or remove siblings.
    const std::vector<std::shared_ptr<Node>> children = getChildren();
    for (const auto& child : children) {
        if (m_running && child->m_parent == this) {
            child->enterTree();
        }
    }
}

void Node::exitTree()
{
    if (!m_running) {
        return;
    }
    std::shared_ptr<Node> keep = weak_from_this().lock();
    const std::vector<std::shared_ptr<Node>> children = getChildren();
    for (const auto& child : children) {
        if (child->m_parent == this) {
            child->exitTree();
        }
    }
    // Runs before the flag is cleared, so isRunning() is still true inside onExit.
    onExit();
    m_running = false;
}

void Node::cleanupTree()
{
    std::shared_ptr<Node> keep = weak_from_this().lock();
    // Stop everything in the subtree before any onCleanup runs, so no callback sees a live timer.
    struct Walk {
        static void bump(Node& n)
        {
            // Scheduler entries hold the number they were made with, so one increment invalidates
            // all of this node's timers without a search.
            ++n.m_cleanupGeneration;
            for (const auto& c : n.m_children) {
                bump(*c);
            }
        }
        static void notify(Node& n)
        {
            const std::vector<std::shared_ptr<Node>> kids = n.getChildren();
            for (const auto& c : kids) {
                notify(*c);
            }
            // A timer scheduled here takes the new generation and is therefore not dropped by this
            // cleanup.
            n.onCleanup();
        }
    };
    Walk::bump(*this);
    Walk::notify(*this);
}

} // namespace platform
