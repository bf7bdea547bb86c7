// Headless play with every fall shown frame by frame: simulated moves per second over the
// authored stages (frames run as fast as they compute, animations included), and the cost of
// one fall-driver frame on a full 9 x 9 board, quiet and while the upper half falls in.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/board/testing/HeadlessGame.h"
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

void headlessMoves(benchmark::State& state, BotMode mode)
{
    const JsonTables& tables = shippedTables();
    std::vector<int> stages;
    for (const Value& st : *tables.getAllData(tablePath::level_all))
        stages.push_back(st["CheckpointId"].get<int>());
    std::size_t next = 0;
    std::uint64_t seed = 1;
    std::unique_ptr<HeadlessGame> game;
    long frames = 0, moves = 0;
    for (auto _ : state) {
        if (!game || game->over()) {
            state.PauseTiming();
            game = std::make_unique<HeadlessGame>(
                tables, stages[next++ % stages.size()], seed++, std::nullopt, LUMBROOK_RES_DIR);
            state.ResumeTiming();
        }
        const long before = game->frames();
        if (!game->step(mode))
            game.reset();
        else
            frames += game->frames() - before;
        ++moves;
    }
    state.SetItemsProcessed(moves);
    state.counters["frames/move"] = benchmark::Counter(double(frames) / double(std::max(1L, moves)));
}
void BM_HeadlessMovesOverAuthoredStages(benchmark::State& state) { headlessMoves(state, BotMode::Random); }
BENCHMARK(BM_HeadlessMovesOverAuthoredStages)->Unit(benchmark::kMicrosecond);
/// The same with the best-swap bot, which weighs every legal move before it plays one.
void BM_HeadlessBestMovesOverAuthoredStages(benchmark::State& state) { headlessMoves(state, BotMode::Best); }
BENCHMARK(BM_HeadlessBestMovesOverAuthoredStages)->Unit(benchmark::kMicrosecond);

void BM_FallDriverQuietFrame9x9(benchmark::State& state)
{
    HeadlessGame game(shippedTables(), 1, 42, std::nullopt, LUMBROOK_RES_DIR);
    if (!game.ok())
        state.SkipWithError("stage 1 did not settle");
    for (auto _ : state)
        game.scene().runFrame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FallDriverQuietFrame9x9);

void BM_FallDriverFallingFrame9x9(benchmark::State& state)
{
    HeadlessGame game(shippedTables(), 1, 42, std::nullopt, LUMBROOK_RES_DIR);
    if (!game.ok())
        state.SkipWithError("stage 1 did not settle");
    eliminateData& data = game.data();
    CellGrid& list = data.getElemList();
    long frames = 0;
    for (auto _ : state) {
        if (game.scene().isIdle()) {
            // Empty the upper four rows: the rest falls in from the spawn points.
            state.PauseTiming();
            for (int x = 1; x <= list.width(); ++x)
                for (int y = 1; y <= 4; ++y)
                    if (grid* c = list.get(x, y); c && !c->empty() && c->judgeIsBaseElem())
                        c->clearEnd(data.objLayer());
            game.scene().checkSpace(std::nullopt, std::nullopt);
            state.ResumeTiming();
        }
        game.scene().runFrame();
        ++frames;
    }
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_FallDriverFallingFrame9x9);

} // namespace
