// One frame of a busy scene: 2,000 nodes (a board-like grid of groups with children), 500 of
// them running actions, drawn by the null renderer, so the tree walk and transforms count.
#include "platform/core/Clock.h"
#include "platform/core/Random.h"
#include "platform/render/NullRenderer.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/scene/Ease.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace platform;

// Times Director::mainLoop over a tree built once, with fixed random seeds so that runs get the
// same rotations and child orders. The director is a shared instance, so it is reset before the
// scene is built and again after the counters are read. Two untimed loops come first, one for the
// empty scene and one after the actions are added, which keeps setup out of the measured frames.
constexpr int kGroups = 40;
constexpr int kPerGroup = 49; // 40 groups + 40 * 49 children = 2,000 nodes
constexpr int kAnimated = 500;

// The moves cancel out, the scale returns to 1 and the opacity to 255, so endless repeats don't
// carry nodes away. The rotation adds 90 degrees a pass, a full turn every four.
IntervalActionPtr makeLoopBody(int i)
{
    switch (i % 4) {
    case 0:
        return Sequence::create({MoveBy::create(0.5f, {8, 0}), MoveBy::create(0.5f, {-8, 0})});
    case 1:
        return Sequence::create({ScaleTo::create(0.3f, 1.2f), ScaleTo::create(0.3f, 1.0f)});
    case 2:
        return Spawn::create({RotateBy::create(1.0f, 90.0f), Sequence::create({FadeTo::create(0.5f, 128), FadeTo::create(0.5f, 255)})});
    default:
        return Sequence::create({Ease::create(MoveBy::create(0.4f, {0, 6}), EaseKind::SineInOut),
                                 DelayTime::create(0.1f), MoveBy::create(0.4f, {0, -6})});
    }
}

void BM_FrameOf2000NodesWith500Actions(benchmark::State& state)
{
    Director::resetInstance();
    Director& director = Director::getInstance();
    director.setClock(std::make_shared<ManualClock>(1704067200.0));
    auto renderer = std::make_shared<NullRenderer>();
    director.setRenderer(renderer);
    auto scene = Scene::create();
    director.runWithScene(scene);
    director.mainLoop();

    Random random(2024, 1);
    std::vector<Node*> leaves;
    for (int g = 0; g < kGroups; ++g) {
        auto group = Node::create();
        group->setPosition(float(g % 8) * 140.0f, float(g / 8) * 120.0f);
        group->setRotation(float(random.range(-10, 10)));
        for (int c = 0; c < kPerGroup; ++c) {
            auto child = Node::create();
            child->setContentSize({60, 60});
            child->setAnchorPoint({0.5f, 0.5f});
            child->setPosition(float(c % 7) * 20.0f, float(c / 7) * 16.0f);
            // The raw pointer is taken before the move below empties child.
            leaves.push_back(child.get());
            group->addChild(std::move(child), float(random.range(0, 3)));
        }
        scene->addChild(std::move(group));
    }
    for (int i = 0; i < kAnimated; ++i) {
        // Spreads the actions over the whole tree: with 1,960 leaves the step is 3.92, so i = 1
        // picks leaf 3 and i = 499 leaf 1956, with no leaf picked twice.
        runAction(*leaves[std::size_t(i) * leaves.size() / kAnimated], RepeatForever::create(makeLoopBody(i)));
    }
    director.mainLoop(); // actions start

    for (auto _ : state) {
        director.mainLoop();
    }
    state.counters["nodes_drawn"] = double(renderer->getDrawCount());
    state.counters["actions"] = double(director.getActionManager().size());
    Director::resetInstance();
}
BENCHMARK(BM_FrameOf2000NodesWith500Actions)->Unit(benchmark::kMicrosecond);

} // namespace
