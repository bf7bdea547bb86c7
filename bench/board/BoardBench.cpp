// The board model alone (no nodes): one whole move on a 9 x 9 stage, from the swap to the next
// settled board (clear, apply, fall, refill, cascades, dead-board test), and the dead-board test
// by itself on a live and on a dead board, the best-swap bot's pick and a copy of the level state.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/board/BoardConstants.h"
#include "game/board/MapLoader.h"
#include "game/board/MovePicker.h"
#include "game/board/detail/ProbeScene.h"
#include "game/board/eliminateLogic.h"
#include "game/board/testing/ModelGame.h"
#include "platform/core/Log.h"
#include "platform/files/Files.h"

namespace {

using namespace board;

const JsonTables& shippedTables()
{
    static const JsonTables tables = [] {
        // Dropped ahead of the sink, so the board builds no line it would throw away.
        platform::setLogLevel(platform::LogLevel::Error);
        platform::setLogSink([](platform::LogLevel, std::string_view) {});
        platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
        return JsonTables::loadFrom(LUMBROOK_RES_DIR);
    }();
    return tables;
}

struct Stage : ModelGame {
    Stage(int stageId, uint64_t seed) : ModelGame(shippedTables(), stageId, seed, LUMBROOK_RES_DIR) {}
};

void BM_FullMove9x9(benchmark::State& state)
{
    Stage stage(1, 42);
    long frames = 0;
    for (auto _ : state) {
        const long before = stage.scene().frame();
        stage.move();
        frames += stage.scene().frame() - before;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames/move"] = benchmark::Counter(double(frames) / double(state.iterations()));
}
BENCHMARK(BM_FullMove9x9);

void BM_DeadBoardTestLive9x9(benchmark::State& state)
{
    Stage stage(1, 42);
    for (auto _ : state)
        benchmark::DoNotOptimize(eliminateLogic::judgeIsDeathMap(stage.data().getElemList(), stage.data()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeadBoardTestLive9x9);

void BM_DeadBoardTestDead9x9(benchmark::State& state)
{
    Stage stage(1, 42);
    // Recolour the board into diagonal stripes of four colours: no swap lines up three.
    CellGrid& list = stage.data().getElemList();
    const int first = stage.data().elemLayerFirsId.value_or(1);
    for (int x = 1; x <= list.width(); ++x)
        for (int y = 1; y <= list.height(); ++y) {
            grid* c = list.get(x, y);
            const int colour = ((x + 2 * y) % 4 + 4) % 4;
            c->setGid(first + colour);
            c->initType(first, first + colour);
            c->setCfg(&stage.data());
        }
    if (!eliminateLogic::judgeIsDeathMap(list, stage.data()))
        state.SkipWithError("the striped board has a move");
    for (auto _ : state)
        benchmark::DoNotOptimize(eliminateLogic::judgeIsDeathMap(list, stage.data()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeadBoardTestDead9x9);

void BM_BestPick9x9(benchmark::State& state)
{
    Stage stage(1, 42);
    SeededRandom random(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(pickMove(stage.data(), BotMode::Best, random));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BestPick9x9);

void BM_LevelStateCopy9x9(benchmark::State& state)
{
    Stage stage(1, 42);
    for (auto _ : state)
        benchmark::DoNotOptimize(detail::ProbeCopy(stage.data()).data.get());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LevelStateCopy9x9);

/// The bots' kept copy brought up to date, its cells refreshed in place.
void BM_ProbeCopyRefresh9x9(benchmark::State& state)
{
    Stage stage(1, 42);
    for (auto _ : state)
        benchmark::DoNotOptimize(&stage.data().probeCopy());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProbeCopyRefresh9x9);

} // namespace
