/*
 * Checks what a renderer is given when a frame is drawn: which nodes, in what order and with what
 * inherited state. The first two tests set a renderer on the director, build a small tree with
 * named() and run a frame. NullRenderer keeps the drawn nodes and their states for inspection,
 * while ScopeRenderer turns the calls into one string. The last test runs frames without a
 * renderer.
 */
#include "platform/render/NullRenderer.h"

#include "platform/scene/Director.h"
#include "platform/testing/Harness.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

class Rendering : public testing::HeadlessTest {};

std::shared_ptr<Node> named(const char* name, float z, Node& parent)
{
    auto n = Node::create();
    n->setName(name);
    parent.addChild(n, z);
    return n;
}

TEST_F(Rendering, VisitsVisibleNodesInDrawOrderWithCascadedOpacityAndColour)
{
    auto renderer = std::make_shared<NullRenderer>();
    renderer->setRecording(true);
    director().setRenderer(renderer);
    auto scene = startScene();
    scene->setName("scene");
    auto panel = named("panel", 1.0f, *scene);
    panel->setPosition(10, 20);
    panel->setOpacity(128);
    panel->setColor({255, 0, 128});
    auto label = named("label", 0.0f, *panel);
    label->setPosition(1, 2);
    label->setOpacity(128);
    named("shadow", -1.0f, *panel);
    named("hidden", 2.0f, *panel)->setVisible(false);
    named("back", -5.0f, *scene);
    runFrames(1);

    std::string order;
    for (const Node* n : renderer->getDrawn()) {
        order += n->getName() + " ";
    }
    // A node comes after its negative-z children and before the rest; hidden ones are skipped.
    EXPECT_EQ(order, "back scene shadow panel label ");
    ASSERT_EQ(renderer->getDrawCount(), 5u);
    // Index 4 is the label, drawn last. Half opacity applies twice, 128 * 128 / 255 = 64.25, which
    // gives 64. The label sets no colour, so the panel's comes through, and its origin is (10 + 1,
    // 20 + 2).
    const DrawState& labelState = renderer->getStates()[4];
    EXPECT_EQ(labelState.opacity, 64);
    EXPECT_EQ(labelState.color, Color3B(255, 0, 128));
    EXPECT_EQ(labelState.world.apply(Vec2{0, 0}), Vec2(11, 22));
    EXPECT_EQ(renderer->getFrameCount(), 2u) << "one frame started the scene, one more ran";
}

// Logs "(name" before a subtree, the name when drawn and ")" after, to show clip scopes.
class ScopeRenderer : public Renderer {
public:
    void beginSubtree(const Node& node, const DrawState&) override { log += "(" + node.getName(); }
    void drawNode(const Node& node, const DrawState&) override { log += " " + node.getName(); }
    void endSubtree(const Node&, const DrawState&) override { log += ")"; }
    std::string log;
};

TEST_F(Rendering, SubtreeScopesEncloseNegativeZChildrenToo)
{
    auto renderer = std::make_shared<ScopeRenderer>();
    director().setRenderer(renderer);
    auto scene = startScene();
    scene->setName("s");
    auto clip = named("clip", 0.0f, *scene);
    named("under", -1.0f, *clip);
    named("over", 1.0f, *clip);
    // startScene() has already run a frame, so its calls are dropped to leave just the full tree
    // in the log.
    renderer->log.clear();
    runFrames(1);
    // The scope of "clip" opens before "under", which is drawn ahead of "clip" because of its z of
    // -1. A clip set up in drawNode() would come too late for it.
    EXPECT_EQ(renderer->log, "(s s(clip(under under) clip(over over)))");
}

TEST_F(Rendering, HeadlessRunsKeepTheTreeWithoutARenderer)
{
    auto scene = startScene();
    named("kept", 0.0f, *scene);
    runFrames(3);
    EXPECT_EQ(director().getRenderer(), nullptr);
    EXPECT_NE(scene->getChildByName("kept"), nullptr);
}

} // namespace
} // namespace platform
