/*
 * Pins down the node tree: draw order and name lookup, the transforms between node and world
 * space, and the lifecycle calls when nodes join or leave a running scene. The tree and transform
 * tests need no director and build detached nodes directly. The lifecycle tests run on the
 * headless harness with a started scene, because nodes enter, and their timers advance, only
 * inside a running tree. There Probe nodes write their calls to a log owned by the fixture, and
 * the order of that log is the expected result.
 */
#include "platform/scene/Node.h"

#include "platform/scene/Director.h"
#include "platform/testing/Harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

std::shared_ptr<Node> named(std::string name)
{
    auto n = Node::create();
    n->setName(std::move(name));
    return n;
}

// Joins the child names in the order getChildren() returns them. With one-letter names the string
// reads directly as the draw order, back to front.
std::string order(const Node& parent)
{
    std::string out;
    for (const auto& c : parent.getChildren()) {
        out += c->getName();
    }
    return out;
}

// The tolerance absorbs float rounding from rotation and scaling. EXPECT_NEAR does not stop the
// test, so a wrong x still lets y be reported.
void expectNear(Vec2 got, Vec2 want)
{
    EXPECT_NEAR(got.x, want.x, 1e-3f) << "x";
    EXPECT_NEAR(got.y, want.y, 1e-3f) << "y";
}

TEST(Nodes, ChildrenOrderByZWithTiesInArrivalOrder)
{
    auto root = Node::create();
    root->addChild(named("a"), 1.0f);
    root->addChild(named("b"), 19.5f);
    root->addChild(named("c"), 1.0f);
    root->addChild(named("d"), -2.0f);
    root->addChild(named("e"), 19.5f);
    // Sorted by z: d (-2), then a and c (1), then b and e (19.5). Within an equal z the child
    // added first comes first.
    EXPECT_EQ(order(*root), "dacbe");

    // A new z at run time puts the child after those already at that z.
    root->getChildByName("a")->setLocalZOrder(19.5f);
    EXPECT_EQ(order(*root), "dcbea");
    // Setting the same z again is a no-op and keeps the place.
    root->getChildByName("b")->setLocalZOrder(19.5f);
    // Had b been taken out and inserted again, it would have landed behind a and given "dceab".
    EXPECT_EQ(order(*root), "dcbea");
}

TEST(Nodes, LookupByNameTagAndRecursively)
{
    auto root = Node::create();
    auto panel = named("panel");
    auto deep = named("ok");
    auto inner = named("inner");
    inner->addChild(deep);
    panel->addChild(inner);
    root->addChild(panel, 0.0f, 7);
    // A direct child of the root with the same name as the deeper node, so a breadth-first search
    // would return this one and fail the test below.
    root->addChild(named("ok"), 5.0f);

    EXPECT_EQ(root->getChildByTag(7), panel.get());
    EXPECT_EQ(root->getChildByName("inner"), nullptr) << "getChildByName looks at direct children only";
    EXPECT_EQ(root->findByName("inner"), inner.get());
    // Depth first in draw order: the panel subtree (z 0) comes before the z 5 sibling.
    EXPECT_EQ(root->findByName("ok"), deep.get());
    EXPECT_EQ(root->findByName("missing"), nullptr);
    EXPECT_EQ(root->getChildByTag(99), nullptr);
}

TEST(Nodes, ATapByNameFindsTheTopmostShownWithAllItsParents)
{
    // A dialog's "ok" over the panel's "ok"; a hidden layer's "ok" over both.
    auto root = Node::create();
    auto panel = named("panel");
    auto under = named("ok");
    panel->addChild(under);
    root->addChild(panel, 0.0f);
    auto dialog = named("dialog");
    auto over = named("ok");
    dialog->addChild(over);
    root->addChild(dialog, 1.0f);
    auto hidden = named("hidden");
    // The test keeps no pointer to this node; its parent holds it.
    hidden->addChild(named("ok"));
    hidden->setVisible(false);
    root->addChild(hidden, 2.0f);

    // The search starts from the top, the reverse of findByName(): the hidden layer at z 2 is
    // skipped with its whole subtree, and the dialog at z 1 comes before the panel at z 0.
    EXPECT_EQ(root->findShownByName("ok"), over.get());
    dialog->setVisible(false);
    EXPECT_EQ(root->findShownByName("ok"), under.get()) << "a shown child of a hidden parent is not on screen";
    under->setVisible(false);
    EXPECT_EQ(root->findShownByName("ok"), nullptr);
}

TEST(Nodes, TransformsComposeThroughScaledRotatedParents)
{
    auto parent = Node::create();
    parent->setPosition(100, 50);
    parent->setRotation(90.0f); // clockwise
    parent->setScale(2.0f);
    auto child = Node::create();
    child->setPosition(10, 0);
    parent->addChild(child);

    // The child's origin: (10, 0) scaled to (20, 0), turned clockwise to (0, -20), moved by (100, 50).
    expectNear(child->convertToWorldSpace({0, 0}), {100, 30});
    // (0, 5) doubles to (0, 10) and turns clockwise to (10, 0). Added to the child's origin at
    // (100, 30) this gives (110, 30).
    expectNear(child->convertToWorldSpace({0, 5}), {110, 30});
    expectNear(child->convertToNodeSpace({110, 30}), {0, 5});

    // Anchor and content size: the anchor point sits at the position.
    auto box = Node::create();
    box->setContentSize({40, 20});
    box->setAnchorPoint({0.5f, 0.5f});
    box->setPosition(200, 100);
    // The anchor lies at (0.5 * 40, 0.5 * 20) = (20, 10) inside the box, so the lower left corner
    // is at (200 - 20, 100 - 10).
    expectNear(box->convertToWorldSpace({0, 0}), {180, 90});
    expectNear(box->getWorldCenter(), {200, 100});
    EXPECT_EQ(box->getBoundingBox(), Rect(180, 90, 40, 20));
}

TEST(Nodes, NegativeScaleMirrorsAndTheInverseRoundTrips)
{
    auto parent = Node::create();
    parent->setScale(-1.0f, 1.0f);
    parent->setPosition(300, 0);
    auto child = Node::create();
    child->setRotation(30.0f);
    child->setScale(0.5f, 3.0f);
    child->setPosition(20, 40);
    parent->addChild(child);

    // x is mirrored before the move: 10 * -1 + 300 = 290, while y stays as it is.
    expectNear(parent->convertToWorldSpace({10, 5}), {290, 5});
    // The child's rotation and unequal scale sit under a mirrored parent, so the inverse has to
    // undo the steps in exactly the reverse order. One point is the origin, where errors in scale
    // or rotation alone would not show.
    for (const Vec2 p : {Vec2{0, 0}, Vec2{13, -7}, Vec2{250, 99}}) {
        expectNear(child->convertToNodeSpace(child->convertToWorldSpace(p)), p);
    }
}

TEST(Nodes, SettersInvalidateTheCachedTransform)
{
    auto n = Node::create();
    // Converting once before any setter gives the node a chance to cache its transform; each
    // conversion below would return an old result if the setter before it failed to invalidate
    // that cache.
    EXPECT_EQ(n->convertToWorldSpace({1, 1}), Vec2(1, 1));
    n->setPosition(5, 5);
    EXPECT_EQ(n->convertToWorldSpace({1, 1}), Vec2(6, 6));
    n->setScale(2.0f);
    // Scale applies before position: 1 * 2 + 5 = 7.
    EXPECT_EQ(n->convertToWorldSpace({1, 1}), Vec2(7, 7));
    n->setContentSize({10, 10});
    n->setAnchorPoint({1, 1});
    // With the anchor at the far corner, the local point (10, 10) is the anchor itself and lands
    // on the position whatever the scale. An old anchor of (0, 0) would give (25, 25).
    EXPECT_EQ(n->convertToWorldSpace({10, 10}), Vec2(5, 5));
}

// Records the lifecycle calls of a small tree.
class Probe : public Node {
public:
    Probe(std::string name, std::vector<std::string>& log) : m_log(log) { setName(std::move(name)); }

protected:
    void onEnter() override { m_log.push_back("enter " + getName()); }
    void onExit() override { m_log.push_back("exit " + getName()); }
    void onCleanup() override { m_log.push_back("cleanup " + getName()); }

private:
    std::vector<std::string>& m_log;
};

class NodesLifecycle : public testing::HeadlessTest {
protected:
    std::vector<std::string> log_; // outlives the scene, which the harness tears down last
};

TEST_F(NodesLifecycle, EnterParentFirstExitChildrenFirstCleanupAfter)
{
    auto scene = startScene();
    auto& log = log_;
    auto parent = std::make_shared<Probe>("p", log);
    auto child = std::make_shared<Probe>("c", log);
    parent->addChild(child);
    EXPECT_TRUE(log.empty()) << "nothing enters outside a running tree";
    scene->addChild(parent);
    EXPECT_TRUE(child->isRunning());
    // The local pointers keep both nodes alive after the removal, which is why child can still be
    // asked for its state.
    parent->removeFromParent(true);
    EXPECT_FALSE(child->isRunning());
    // Cleanup is a second pass: it starts once the whole subtree has exited, and it too visits
    // children before their parent.
    EXPECT_EQ(log, (std::vector<std::string>{"enter p", "enter c", "exit c", "exit p", "cleanup c", "cleanup p"}));
}

TEST_F(NodesLifecycle, RemovalWithoutCleanupKeepsTimersForTheNextParent)
{
    auto scene = startScene();
    auto node = Node::create();
    scene->addChild(node);
    int ticks = 0;
    director().getScheduler().scheduleUpdate(*node, [&](float) { ++ticks; });
    runFrames(2);
    EXPECT_EQ(ticks, 2);

    // Without cleanup the timer stays registered and is merely held. The next addChild() lets it
    // go on, with no need to schedule it again.
    node->removeFromParent(false);
    runFrames(3);
    EXPECT_EQ(ticks, 2) << "paused while out of the tree";
    scene->addChild(node);
    runFrames(1);
    EXPECT_EQ(ticks, 3) << "resumed when added again";

    // Cleanup removes the timer itself, so adding the node back has nothing to resume.
    node->removeFromParent(true);
    scene->addChild(node);
    runFrames(3);
    EXPECT_EQ(ticks, 3) << "cleanup stopped it for good";
}

TEST_F(NodesLifecycle, ANodeRemovedByItsOwnCallbackLivesUntilTheCallbackReturns)
{
    auto scene = startScene();
    std::string nameAfter;
    {
        // The block ends the test's own reference, and the lambda captures a raw pointer rather
        // than a shared one, so the scene is the sole owner the test leaves when the timer fires.
        // A shared capture would keep the node alive by itself and prove nothing.
        auto node = Node::create();
        node->setName("self");
        scene->addChild(node);
        Node* raw = node.get();
        director().getScheduler().scheduleOnce(*node, "bye", 0.0f, [raw, &nameAfter] {
            raw->removeFromParent(true);
            nameAfter = raw->getName(); // a use after free without the keep-alive
        });
    }
    runFrames(1);
    EXPECT_EQ(nameAfter, "self");
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(NodesLifecycle, AChildAddedToARunningParentEntersAtOnce)
{
    auto scene = startScene();
    auto& log = log_;
    auto late = std::make_shared<Probe>("late", log);
    scene->addChild(late);
    // No frame has run since addChild(), so the enter call must have come from inside it.
    EXPECT_EQ(log, std::vector<std::string>{"enter late"});
    EXPECT_EQ(late->getScene(), scene.get());
}

} // namespace
} // namespace platform
