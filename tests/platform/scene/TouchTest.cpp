/*
 * Covers the way touches and keys reach receivers attached to nodes: who is hit, in which order,
 * and who gets the later phases. The fixture's box() makes a node with a logging receiver, touch()
 * queues one phase and runs the frame that delivers it, and the tests compare the shared event log
 * with the expected sequence. Began is offered from front to back; receivers that accept it get
 * the rest of that touch, and a swallowing one keeps it from those behind. Keys go through a
 * dispatcher of their own but follow the same front to back order.
 */
#include "platform/scene/Touch.h"

#include "platform/scene/Director.h"
#include "platform/testing/Harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

class TouchTest : public testing::HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        scene = startScene();
    }

    /// A 100x100 box at (x, y) with a receiver that logs every phase as "<name>:<phase>".
    std::shared_ptr<Node> box(const std::string& name, float x, float y, bool swallow, float z = 0.0f,
                              Node* parent = nullptr)
    {
        auto n = Node::create();
        n->setName(name);
        n->setContentSize({100, 100});
        n->setPosition(x, y);
        (parent ? parent : scene.get())->addChild(n, z);
        auto r = std::make_shared<TouchReceiver>();
        r->swallow = swallow;
        // Returning true accepts the touch, which entitles the receiver to the later phases. The
        // name is captured by value because the parameter is a reference that may be gone when the
        // callback fires.
        r->onBegan = [this, name](const Touch&) { events.push_back(name + ":began"); return true; };
        r->onMoved = [this, name](const Touch&) { events.push_back(name + ":moved"); };
        r->onEnded = [this, name](const Touch&) { events.push_back(name + ":ended"); };
        r->onCancelled = [this, name](const Touch&) { events.push_back(name + ":cancelled"); };
        dispatcher().addReceiver(*n, r);
        // Stored in the order of the box() calls, so receivers[1] belongs to the second box of a
        // test.
        receivers.push_back(r);
        return n;
    }
    TouchDispatcher& dispatcher() { return director().getTouchDispatcher(); }
    // Runs a frame after each phase, so the effects of one are complete before the next is queued.
    void touch(TouchPhase phase, Vec2 at)
    {
        director().queueTouch(phase, at);
        runFrames(1);
    }

    std::shared_ptr<Scene> scene;
    std::vector<std::string> events;
    std::vector<TouchReceiverPtr> receivers;
};

using Events = std::vector<std::string>;

TEST_F(TouchTest, ASwallowingReceiverBlocksTheOneUnderIt)
{
    auto button = box("button", 0, 0, true, 1.0f);
    auto mask = box("mask", 0, 0, true, 2.0f); // drawn later: in front
    tapAt({50, 50});
    EXPECT_EQ(events, (Events{"mask:began", "mask:ended"}));
}

TEST_F(TouchTest, NonSwallowingReceiversPassBeganOnFrontToBackAndTakersGetLaterPhases)
{
    auto back = box("back", 0, 0, false, -1.0f);
    auto front = box("front", 0, 0, false, 5.0f);
    auto mid = box("mid", 0, 0, false, 1.0f);
    // Has the highest z of the four, but covers 500 to 600 on both axes, so (10, 10) misses it and
    // its order does not matter.
    auto elsewhere = box("far", 500, 500, false, 9.0f);
    // The dispatcher shares the receiver object, so a callback replaced after registration still
    // takes effect. Having declined, front appears in no later phase.
    receivers[1]->onBegan = [this](const Touch&) { events.push_back("front:began"); return false; }; // declines
    touch(TouchPhase::Began, {10, 10});
    touch(TouchPhase::Moved, {400, 400}); // leaving the boxes does not lose the touch
    touch(TouchPhase::Ended, {400, 400});
    EXPECT_EQ(events, (Events{"front:began", "mid:began", "back:began", "mid:moved", "back:moved", "mid:ended",
                              "back:ended"}));
}

TEST_F(TouchTest, ChildrenAreInFrontOfTheirParentAndNegativeZBehindIt)
{
    // All three boxes cover the same area, so the order of the log comes from the tree alone. A
    // child at z 0 lies in front of its parent, one at z -1 behind it.
    auto parent = box("parent", 0, 0, false);
    box("child", 0, 0, false, 0.0f, parent.get());
    box("under", 0, 0, false, -1.0f, parent.get());
    tapAt({20, 20});
    EXPECT_EQ(events, (Events{"child:began", "parent:began", "under:began", "child:ended", "parent:ended",
                              "under:ended"}));
}

TEST_F(TouchTest, HitTestsFollowTransformsIgnoreOpacityAndSkipHiddenTrees)
{
    auto turned = Node::create();
    turned->setPosition(300, 300);
    turned->setRotation(90.0f); // clockwise: local +x points down the screen
    scene->addChild(turned);
    auto inner = box("inner", 0, 0, true, 0.0f, turned.get());
    inner->setOpacity(0);
    // Local (50, 50) turns clockwise to (50, -50) and moves by (300, 300) to (350, 250). Without
    // the rotation this tap would miss and the next one would hit, so the pair shows that the hit
    // test uses the full transform.
    tapAt({350, 250}); // local (50, 50)
    tapAt({350, 350}); // local (-50, 50): outside
    EXPECT_EQ(events, (Events{"inner:began", "inner:ended"}));

    events.clear();
    turned->setVisible(false);
    tapAt({350, 250});
    EXPECT_TRUE(events.empty()) << "a hidden ancestor hides the receiver";
}

TEST_F(TouchTest, ReceiversOutsideTheRunningSceneNeverFire)
{
    auto kept = box("kept", 0, 0, true);
    // In front of kept and swallowing, so if it still took part after its removal, kept would get
    // nothing.
    auto detached = box("detached", 0, 0, true, 1.0f);
    detached->removeFromParent(false);
    tapAt({10, 10});
    EXPECT_EQ(events, (Events{"kept:began", "kept:ended"}));

    events.clear();
    auto other = Scene::create();
    director().pushScene(other);
    // The push applies at the end of this frame; a tap without it would still reach the old scene.
    runFrames(1);
    tapAt({10, 10});
    EXPECT_TRUE(events.empty()) << "the covered scene's receivers are silent";
}

TEST_F(TouchTest, AScrollLikeReceiverCancelsTheButtonUnderIt)
{
    auto button = box("button", 0, 0, false, 2.0f);
    auto scroll = box("scroll", 0, 0, false, 1.0f);
    // The lambda needs the receiver itself to tell the dispatcher which one keeps the touch. The
    // reference stays valid because the receivers vector holds the object.
    TouchReceiver& scrollReceiver = *receivers[1];
    scrollReceiver.onMoved = [this, &scrollReceiver](const Touch& t) {
        events.push_back("scroll:moved");
        // The distance is measured from the start of the touch, not from the last move: (52, 50)
        // is 2 away and stays below the limit, (50, 80) is 30 away and crosses it.
        if (t.location.distance(t.startLocation) > 10.0f) {
            dispatcher().cancelOthers(scrollReceiver);
        }
    };
    touch(TouchPhase::Began, {50, 50});
    touch(TouchPhase::Moved, {52, 50});
    touch(TouchPhase::Moved, {50, 80});
    touch(TouchPhase::Moved, {50, 90});
    touch(TouchPhase::Ended, {50, 90});
    // The button is in front, so it still sees the move that crosses the limit before scroll
    // cancels it. The last move calls cancelOthers() again, but the button has already lost the
    // touch and gets no second cancel.
    EXPECT_EQ(events, (Events{"button:began", "scroll:began", "button:moved", "scroll:moved", "button:moved",
                              "scroll:moved", "button:cancelled", "scroll:moved", "scroll:ended"}));
}

TEST_F(TouchTest, AReceiverRemovingItsNodeDuringItsCallbackIsKeptAlive)
{
    std::string seen;
    {
        auto node = box("self", 0, 0, true);
        Node* raw = node.get();
        receivers[0]->onEnded = [raw, &seen](const Touch&) {
            // Drops the scene's reference to the node while its receiver's callback is still
            // running. The getName() call after it relies on the dispatcher keeping both alive
            // until the callback returns.
            raw->removeFromParent(true);
            seen = raw->getName();
        };
    }
    receivers.clear(); // the dispatcher holds the only receiver, the scene the only node
    tapAt({10, 10});
    EXPECT_EQ(seen, "self");
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    tapAt({10, 10}); // nothing left to fire
}

TEST_F(TouchTest, SingleTouchIgnoresASecondBeganAndStrayPhases)
{
    box("b", 0, 0, true);
    // Moved and Ended without a Began have no receiver that accepted the touch, so they are
    // dropped.
    touch(TouchPhase::Moved, {10, 10});
    touch(TouchPhase::Ended, {10, 10});
    touch(TouchPhase::Began, {10, 10});
    // Ignored because the first touch is still in progress. The Cancelled below ends that first
    // touch, so one pair of events remains in the log.
    touch(TouchPhase::Began, {20, 20});
    touch(TouchPhase::Cancelled, {20, 20});
    EXPECT_EQ(events, (Events{"b:began", "b:cancelled"}));
}

TEST_F(TouchTest, DisabledReceiversAreSkippedAndTheBackKeyGoesFrontToBack)
{
    auto a = box("a", 0, 0, true, 2.0f);
    auto b = box("b", 0, 0, true, 1.0f);
    // A disabled receiver neither fires nor swallows: a is in front, yet the tap reaches b.
    receivers[0]->enabled = false;
    tapAt({10, 10});
    EXPECT_EQ(events, (Events{"b:began", "b:ended"}));

    std::string keys;
    auto front = std::make_shared<KeyReceiver>();
    // Returning false passes the key on to the next receiver, while true in backR ends the search.
    front->onKey = [&](KeyCode) { keys += "a"; return false; };
    auto backR = std::make_shared<KeyReceiver>();
    backR->onKey = [&](KeyCode k) { keys += k == KeyCode::Back ? "B" : "?"; return true; };
    auto never = std::make_shared<KeyReceiver>();
    never->onKey = [&](KeyCode) { keys += "x"; return true; };
    a->setVisible(false); // keys ignore visibility
    director().getKeyDispatcher().addReceiver(*a, front);
    director().getKeyDispatcher().addReceiver(*b, backR);
    // The scene is the parent of both boxes and so comes behind them; the key never gets that far
    // because backR has taken it.
    director().getKeyDispatcher().addReceiver(*scene, never);
    director().queueKey(KeyCode::Back);
    runFrames(1);
    EXPECT_EQ(keys, "aB");
}

} // namespace
} // namespace platform
