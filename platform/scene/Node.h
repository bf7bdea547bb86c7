#pragma once
// A node of the scene graph: the tree, its transform and its lifecycle, nothing more. Actions,
// timers and touch receivers are kept by ActionManager, Scheduler and TouchDispatcher, which
// hold nodes weakly. A parent owns its children through std::shared_ptr; create nodes with
// std::make_shared (or create()), never on the stack: managers take weak_from_this().
//
// Children draw in ascending z (float; 19.5 is a real z), ties in the order they were added.
// Setting a different z at run time moves the child after the siblings already at that z.
//
// Lifecycle, the one place it is written down:
//   - enter: when a node joins a running tree (or its scene starts running), isRunning()
//     becomes true and onEnter() runs, parent first, then the children in draw order.
//   - exit: when it leaves a running tree (or its scene stops or is covered), onExit() runs,
//     children first, then the parent; isRunning() is false afterwards.
//   - cleanup: removeFromParent(true) and removeChild(..., true) after the exit: the node's
//     actions and timers stop first (all of the subtree), then onCleanup() runs, children first.
//     Without cleanup a removed node keeps its actions and timers, paused while it is not
//     running, and resumes them when added elsewhere.
// Actions and timers advance only while their node isRunning(); so a covered scene pauses.
// A node removed during a callback stays alive until the callback returns: every dispatcher
// holds a shared_ptr to the node whose callback it runs.
//
// Transform: parent <- translate(position) * rotate(rotation, clockwise) * scale(sx, sy)
// * translate(-anchor * contentSize). A negative scale mirrors. Position is the anchor point's
// place in the parent's space.
#include "platform/core/Color.h"
#include "platform/core/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

class Scene;

class Node : public std::enable_shared_from_this<Node> {
public:
    static constexpr int kInvalidTag = -1;

    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static std::shared_ptr<Node> create();

    // --- tree ---------------------------------------------------------------------------
    /// Adds at the child's own z. The child must have no parent. Enters it if this is running.
    void addChild(std::shared_ptr<Node> child);
    void addChild(std::shared_ptr<Node> child, float z);
    void addChild(std::shared_ptr<Node> child, float z, int tag);
    void addChild(std::shared_ptr<Node> child, float z, std::string name);

    /// Exits the child if running, cleans it up if asked, then detaches it. A child of
    /// another node is ignored.
    void removeChild(Node& child, bool cleanup = true);
    void removeChildByName(std::string_view name, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    /// No-op without a parent.
    void removeFromParent(bool cleanup = true);

    Node* getParent() const { return m_parent; }
    /// In draw order: ascending z, ties in order of arrival.
    const std::vector<std::shared_ptr<Node>>& getChildren() const;
    std::size_t getChildrenCount() const { return m_children.size(); }
    /// Direct children only; the first in draw order. Null when none.
    Node* getChildByName(std::string_view name) const;
    Node* getChildByTag(int tag) const;
    /// Depth first, this node's children before grandchildren of later siblings; excludes this.
    Node* findByName(std::string_view name) const;
    /// Of the descendants named `name` that are shown with every node between them and this
    /// one, the one drawn last (the topmost); null when none. What a tap by name presses.
    Node* findShownByName(std::string_view name) const;
    /// Typed forms (dynamic_cast): null when missing or of another type.
    template <class T> T* getChildByName(std::string_view name) const { return dynamic_cast<T*>(getChildByName(name)); }
    template <class T> T* findByName(std::string_view name) const { return dynamic_cast<T*>(findByName(name)); }
    /// The scene at the root of this node's tree, or null.
    Scene* getScene() const;

    // --- identity -----------------------------------------------------------------------
    const std::string& getName() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // --- order --------------------------------------------------------------------------
    float getLocalZOrder() const { return m_z; }
    void setLocalZOrder(float z);

    // --- transform ----------------------------------------------------------------------
    Vec2 getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    void setPositionX(float x) { setPosition(Vec2{x, m_position.y}); }
    void setPositionY(float y) { setPosition(Vec2{m_position.x, y}); }

    /// Fractions of the content size, (0, 0) lower left; a plain node's default is (0, 0).
    Vec2 getAnchorPoint() const { return m_anchor; }
    void setAnchorPoint(Vec2 anchor);
    Size getContentSize() const { return m_contentSize; }
    virtual void setContentSize(Size size);

    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    /// getScale() is scale x; use the axis getters when they differ.
    float getScale() const { return m_scaleX; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, m_scaleY); }
    void setScaleY(float sy) { setScale(m_scaleX, sy); }

    /// Degrees, positive clockwise.
    float getRotation() const { return m_rotation; }
    void setRotation(float degrees);

    /// This node's space to its parent's.
    const Affine& getNodeToParentTransform() const;
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToWorldSpace(Vec2 nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }
    Vec2 convertToNodeSpace(Vec2 worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }
    /// The content rectangle in the parent's space (axis-aligned bounds).
    Rect getBoundingBox() const;
    /// World position of the content's centre (where a tap lands).
    Vec2 getWorldCenter() const;

    // --- look ---------------------------------------------------------------------------
    bool isVisible() const { return m_visible; }
    virtual void setVisible(bool visible) { m_visible = visible; }
    /// 0..255; children are drawn with their own opacity times their parents'.
    std::uint8_t getOpacity() const { return m_opacity; }
    virtual void setOpacity(std::uint8_t opacity) { m_opacity = opacity; }
    /// Multiplied into the children's colour the same way.
    Color3B getColor() const { return m_color; }
    virtual void setColor(Color3B color) { m_color = color; }

    // --- lifecycle ----------------------------------------------------------------------
    bool isRunning() const { return m_running; }
    /// A paused node's actions and timers, and those of its whole subtree, stand still (no time
    /// passes for them) until it is resumed; it is still drawn and still receives touches.
    void pause() { m_paused = true; }
    void resume() { m_paused = false; }
    bool isPaused() const { return m_paused; }
    /// Running, with neither it nor an ancestor paused: its actions and timers advance.
    bool isActive() const;
    /// Bumped when the node is cleaned up; managers drop entries made before it.
    std::uint32_t getCleanupGeneration() const { return m_cleanupGeneration; }

    /// Internal to Node and the director: walk a subtree through the lifecycle above.
    void enterTree();
    void exitTree();
    void cleanupTree();

protected:
    /// Overrides need not call the base: the walk over the tree is done by Node.
    virtual void onEnter() {}
    virtual void onExit() {}
    virtual void onCleanup() {}

private:
    void insertChild(std::shared_ptr<Node> child, float z);
    void detachChild(Node& child, bool cleanup);
    void sortChildren() const;
    void markTransformDirty() { m_transformDirty = true; }

    Node* m_parent = nullptr;
    mutable std::vector<std::shared_ptr<Node>> m_children;
    mutable bool m_childrenDirty = false;
    std::uint64_t m_arrival = 0;

    std::string m_name;
    int m_tag = kInvalidTag;
    float m_z = 0.0f;

    Vec2 m_position;
    Vec2 m_anchor;
    Size m_contentSize;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_rotation = 0.0f;
    mutable Affine m_transform;
    mutable bool m_transformDirty = true;

    bool m_visible = true;
    std::uint8_t m_opacity = 255;
    Color3B m_color;

    bool m_running = false;
    bool m_paused = false;
    bool m_removing = false;
    std::uint32_t m_cleanupGeneration = 0;
};

static_assert(!std::is_copy_constructible_v<Node>, "nodes are shared, never copied");
static_assert(!std::is_copy_assignable_v<Node>, "nodes are shared, never copied");

using NodePtr = std::shared_ptr<Node>;

} // namespace platform
