/*
 * Actions are started on a node and frames stepped by hand, at 60 to the second, to pin down both
 * the final values and the exact frame on which things happen. The fixture supplies a started
 * scene with one node in it, and framesToFinish turns an action's length into a count of frames.
 * Starting an action changes nothing until the next frame. Several tests have callbacks record the
 * director's frame number and compare it with the count taken before the start.
 */
#include "platform/scene/Actions.h"

#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Director.h"
#include "platform/scene/Ease.h"
#include "platform/testing/Harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

class ActionsTest : public testing::HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        scene = startScene();
        node = Node::create();
        node->setName("n");
        scene->addChild(node);
    }
    /// Frames until the node has no running action (-1 if not within limit).
    int framesToFinish(int limit = 600)
    {
        // At least one frame is always run, so an action of no length gives 1, not 0.
        for (int i = 1; i <= limit; ++i) {
            runFrames(1);
            if (director().getActionManager().getRunningActionCount(*node) == 0) {
                return i;
            }
        }
        return -1;
    }

    // The fixture's own references keep the node alive when a test takes it out of the scene.
    std::shared_ptr<Scene> scene;
    std::shared_ptr<Node> node;
};

TEST_F(ActionsTest, AMoveReachesItsExactEndOnItsLastFrame)
{
    node->setPosition(0.1f, 0.7f);
    runAction(*node, MoveTo::create(0.5f, {100.3f, -20.9f}));
    EXPECT_EQ(node->getPosition(), Vec2(0.1f, 0.7f)) << "nothing moves inside runAction";
    // Half a second is 30 frames, so after 15 the node is halfway along the 100.2 units in x.
    runFrames(15);
    EXPECT_NEAR(node->getPositionX(), 0.1f + 100.2f * 0.5f, 1e-3f);
    EXPECT_EQ(framesToFinish(), 15);
    // Compared without tolerance: the end has to be the given value itself, not a sum of steps
    // that carries rounding errors.
    EXPECT_EQ(node->getPosition(), Vec2(100.3f, -20.9f));
}

// make builds the action inside the running test, so nothing is created while the cases are being
// registered. frames is the length in seconds times 60, or 1 for an action of no length.
struct EndCase {
    const char* name;
    std::function<IntervalActionPtr()> make;
    std::function<void(Node&)> check;
    int frames;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ActionEnds : public ActionsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ActionEnds, EndOnTheExactValueAfterWholeTicks)
{
    // The relative cases in the table are worked out from these starting values, so changing one
    // here means changing their expected results.
    node->setPosition(10, 10);
    node->setRotation(350.0f);
    node->setOpacity(200);
    node->setScale(2.0f, 3.0f);
    runAction(*node, GetParam().make());
    EXPECT_EQ(framesToFinish(), GetParam().frames);
    GetParam().check(*node);
}

// ScaleBy multiplies the starting scales: 2 * 1.5 = 3 and 3 * 1.5 = 4.5. BezierBy adds its last
// point to the start, (10, 10) + (40, 0) = (50, 10). RotateBy ends at 350 - 720 = -370, not folded
// into one turn, while RotateTo goes from 350 and must read exactly 10. The eased cases overshoot
// on the way but still have to land on the target. Repeat has a tolerance because its three moves
// are added up.
INSTANTIATE_TEST_SUITE_P(Actions, ActionEnds, ::testing::Values(
    EndCase{"MoveBy", [] { return MoveBy::create(0.25f, {-3.3f, 7.7f}); },
            [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(10.0f + -3.3f, 10.0f + 7.7f)); }, 15},
    EndCase{"ScaleTo", [] { return ScaleTo::create(0.1f, 0.3f, -1.0f); },
            [](Node& n) { EXPECT_EQ(n.getScaleX(), 0.3f); EXPECT_EQ(n.getScaleY(), -1.0f); }, 6},
    EndCase{"ScaleBy", [] { return ScaleBy::create(0.1f, 1.5f); },
            [](Node& n) { EXPECT_EQ(n.getScaleX(), 3.0f); EXPECT_EQ(n.getScaleY(), 4.5f); }, 6},
    EndCase{"RotateToTheShortWay", [] { return RotateTo::create(0.2f, 10.0f); },
            [](Node& n) { EXPECT_EQ(n.getRotation(), 10.0f); }, 12},
    EndCase{"RotateBy", [] { return RotateBy::create(0.2f, -720.0f); },
            [](Node& n) { EXPECT_EQ(n.getRotation(), 350.0f - 720.0f); }, 12},
    EndCase{"FadeOut", [] { return FadeOut::create(0.3f); },
            [](Node& n) { EXPECT_EQ(n.getOpacity(), 0); }, 18},
    EndCase{"FadeIn", [] { return FadeIn::create(0.3f); },
            [](Node& n) { EXPECT_EQ(n.getOpacity(), 255); }, 18},
    EndCase{"FadeTo", [] { return FadeTo::create(0.3f, 77); },
            [](Node& n) { EXPECT_EQ(n.getOpacity(), 77); }, 18},
    EndCase{"TintTo", [] { return TintTo::create(0.1f, Color3B(1, 2, 3)); },
            [](Node& n) { EXPECT_EQ(n.getColor(), Color3B(1, 2, 3)); }, 6},
    EndCase{"BezierToOneControl", [] { return BezierTo::create(0.5f, {50, 90}, {100, 0}); },
            [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(100, 0)); }, 30},
    EndCase{"BezierByTwoControls", [] { return BezierBy::create(0.5f, {0, 50}, {40, 50}, {40, 0}); },
            [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(50, 10)); }, 30},
    EndCase{"JumpTo", [] { return JumpTo::create(0.5f, {70, 10}, 40.0f, 3); },
            [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(70, 10)); }, 30},
    EndCase{"BlinkRestoresVisibility", [] { return Blink::create(0.5f, 4); },
            [](Node& n) { EXPECT_TRUE(n.isVisible()); }, 30},
    EndCase{"Hide", [] { return Hide::create(); },
            [](Node& n) { EXPECT_FALSE(n.isVisible()); }, 1},
    EndCase{"ZeroLengthMove", [] { return MoveTo::create(0.0f, {1, 2}); },
            [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(1, 2)); }, 1},
    EndCase{"EasedBackOut", [] { return Ease::create(MoveTo::create(0.3f, {33.3f, 0}), EaseKind::BackOut); },
            [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(33.3f, 0)); }, 18},
    EndCase{"EasedElastic", [] { return Ease::create(ScaleTo::create(0.3f, 0.7f), EaseKind::ElasticOut); },
            [](Node& n) { EXPECT_EQ(n.getScaleX(), 0.7f); }, 18},
    EndCase{"RepeatOfMoves", [] { return Repeat::create(MoveBy::create(0.1f, {1, 0}), 3); },
            [](Node& n) { EXPECT_NEAR(n.getPositionX(), 13.0f, 1e-4f); }, 18},
    EndCase{"SpawnLastsAsLongAsItsLongest",
            [] { return Spawn::create({MoveTo::create(0.1f, {0, 0}), FadeTo::create(0.2f, 9)}); },
            [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(0, 0)); EXPECT_EQ(n.getOpacity(), 9); }, 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionsTest, AZeroLengthCallbackRunsOnTheNextFrameNotInsideRunAction)
{
    int calls = 0;
    // Neither action has a length, and both must be gone after a single frame.
    runAction(*node, CallFunc::create([&] { ++calls; }));
    runAction(*node, DelayTime::create(0.0f));
    EXPECT_EQ(calls, 0);
    runFrames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(director().getActionManager().getRunningActionCount(*node), 0u);
}

TEST_F(ActionsTest, SequenceRunsTheNextChildInTheFrameThePreviousEnds)
{
    std::vector<std::string> log;
    auto at = [&](std::string what) {
        // The label is copied into the callback because the parameter is gone by the time it runs;
        // the list is captured by reference.
        return CallFunc::create([&, what] { log.push_back(what + "@" + std::to_string(director().getFrameCount())); });
    };
    const auto start = director().getFrameCount();
    runAction(*node, Sequence::create({at("a"), DelayTime::create(0.1f), at("b"), at("c"),
                                       MoveBy::create(0.05f, {3, 0}), at("d")}));
    runFrames(20);
    const auto f = [&](int n) { return std::to_string(start + n); };
    // Callbacks take no time, so the delay begins in the frame that runs "a" and its 6 frames end
    // on frame 6. Both "b" and "c" run there, and the move of 3 frames brings "d" to frame 9.
    EXPECT_EQ(log, (std::vector<std::string>{"a@" + f(1), "b@" + f(6), "c@" + f(6), "d@" + f(9)}));
    EXPECT_EQ(node->getPositionX(), 3.0f);
}

TEST_F(ActionsTest, LongCompositesStayOnWholeTicks)
{
    // Progress is a float: without snapping, child k of a long sequence would end a frame late.
    std::vector<long long> seqFrames, repeatFrames;
    std::vector<IntervalActionPtr> steps;
    // Each pair lasts 6 frames, so the sequence needs 1200. The repeat needs 300 * 3 = 900, and
    // the 1300 frames run below cover both.
    for (int k = 0; k < 200; ++k) {
        steps.push_back(DelayTime::create(0.1f));
        steps.push_back(CallFunc::create([&] { seqFrames.push_back((long long)director().getFrameCount()); }));
    }
    const auto start = (long long)director().getFrameCount();
    runAction(*node, Sequence::create(std::move(steps)));
    runAction(*node, Repeat::create(Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] {
                                        repeatFrames.push_back((long long)director().getFrameCount());
                                    })}),
                                    300));
    runFrames(1300);
    ASSERT_EQ(seqFrames.size(), 200u);
    ASSERT_EQ(repeatFrames.size(), 300u);
    for (std::size_t k = 0; k < seqFrames.size(); ++k) {
        // ASSERT stops at the first late child; once one has slipped, those after it would be
        // likely to fail as well.
        ASSERT_EQ(seqFrames[k] - start, 6 * (long long)(k + 1)) << "sequence child " << k;
    }
    for (std::size_t k = 0; k < repeatFrames.size(); ++k) {
        ASSERT_EQ(repeatFrames[k] - start, 3 * (long long)(k + 1)) << "repeat " << k;
    }
}

TEST_F(ActionsTest, ActionsStepInStartOrderBeforeTimersInTheSameFrame)
{
    std::string order;
    auto other = Node::create();
    scene->addChild(other);
    // The timer is scheduled before the actions and still has to come last.
    director().getScheduler().scheduleOnce(*node, "timer", 0.0f, [&] { order += "T"; });
    runAction(*other, CallFunc::create([&] { order += "1"; }));
    runAction(*node, CallFunc::create([&] { order += "2"; }));
    runAction(*other, CallFunc::create([&] { order += "3"; }));
    runFrames(1);
    // The actions alternate between two nodes, so running them node by node would give "132"
    // instead.
    EXPECT_EQ(order, "123T");
}

TEST_F(ActionsTest, RemoveSelfStopsTheNodesOtherActionsAndTimers)
{
    int later = 0;
    runAction(*node, RepeatForever::create(Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] { ++later; })})));
    director().getScheduler().scheduleUpdate(*node, [&](float) { ++later; });
    // 0.02 seconds is more than one frame and less than two, so the removal falls on the second.
    // The callback after it adds 100, which makes it easy to tell from the counts of one.
    runAction(*node, Sequence::create({DelayTime::create(0.02f), RemoveSelf::create(),
                                       CallFunc::create([&] { later += 100; })}));
    runFrames(2);
    const int before = later;
    runFrames(30);
    // The fixture still holds the node, so the counting stops because of the removal and not
    // because the node was destroyed.
    EXPECT_EQ(later, before);
    EXPECT_LT(later, 100) << "nothing after RemoveSelf in its own sequence runs";
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(director().getActionManager().size(), 0u);
}

TEST_F(ActionsTest, RepeatForeverRestartsWithoutSpinningOnAZeroLengthBody)
{
    int calls = 0;
    auto& a = runAction(*node, RepeatForever::create(CallFunc::create([&] { ++calls; })));
    runFrames(5);
    // A body of no length would loop without end if restarted within the same frame.
    EXPECT_EQ(calls, 5) << "once a frame";
    // The reference returned by runAction is still good here because a repeat without end is still
    // running.
    director().getActionManager().removeAction(a);
    runFrames(5);
    EXPECT_EQ(calls, 5);

    node->setPosition(0, 0);
    runAction(*node, RepeatForever::create(MoveBy::create(0.1f, {1, 0})));
    runFrames(60);
    // One round takes 6 frames, so 60 frames make 10 rounds of one unit each.
    EXPECT_NEAR(node->getPositionX(), 10.0f, 1e-4f);
}

TEST_F(ActionsTest, ADetachedNodesActionsWaitAndResume)
{
    node->setPosition(0, 0);
    runAction(*node, MoveBy::create(1.0f, {60, 0}));
    runFrames(30);
    // The false keeps the node's actions, which then wait while it is outside the scene.
    node->removeFromParent(false);
    runFrames(100);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
    scene->addChild(node);
    // The 100 detached frames do not count: 30 of the 60 were done before, so 30 remain.
    EXPECT_EQ(framesToFinish(), 30);
    EXPECT_EQ(node->getPositionX(), 60.0f);
}

TEST_F(ActionsTest, StopByTagAndAThrowingActionIsContained)
{
    log().expectError("action on node 'n'");
    auto& tagged = runAction(*node, DelayTime::create(10.0f));
    tagged.setTag(5);
    // Started between the other two, so the last callback shows that a throw does not keep later
    // actions from their step in that frame.
    runAction(*node, CallFunc::create([] { throw std::runtime_error("bad"); }));
    bool survived = false;
    runAction(*node, CallFunc::create([&] { survived = true; }));
    runFrames(1);
    EXPECT_TRUE(survived);
    EXPECT_NE(director().getActionManager().getActionByTag(*node, 5), nullptr);
    stopActionByTag(*node, 5);
    EXPECT_EQ(director().getActionManager().getActionByTag(*node, 5), nullptr);
    EXPECT_TRUE(log().hasError("bad"));
}

TEST(EaseCurves, EveryCurveIsPinnedAtBothEnds)
{
    for (EaseKind k : {EaseKind::In, EaseKind::Out, EaseKind::InOut, EaseKind::SineIn, EaseKind::SineOut,
                       EaseKind::SineInOut, EaseKind::BackIn, EaseKind::BackOut, EaseKind::BounceOut,
                       EaseKind::ElasticOut}) {
        // Exact at both ends, because an eased action can meet its exact target only if the curve
        // gives precisely 1 there.
        EXPECT_EQ(easeCurve(k, 0.0f), 0.0f) << int(k);
        EXPECT_EQ(easeCurve(k, 1.0f), 1.0f) << int(k);
        // Catches a curve that is forced to 1 at the very end but would visibly jump to get there.
        EXPECT_NEAR(easeCurve(k, 0.999f), 1.0f, 0.05f) << int(k) << " is continuous at the end";
    }
    EXPECT_LT(easeCurve(EaseKind::In, 0.5f), 0.5f);
    EXPECT_GT(easeCurve(EaseKind::Out, 0.5f), 0.5f);
    EXPECT_GT(easeCurve(EaseKind::BackOut, 0.7f), 1.0f) << "overshoots";
}

} // namespace
} // namespace platform
