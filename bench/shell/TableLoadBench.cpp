// Start-up cost of the design data: every table read, decoded and indexed, then the texts.
// The budget is 50 ms for the whole load.
#include <benchmark/benchmark.h>

#include "game/shell/DesignTables.h"
#include "game/shell/Texts.h"
#include "platform/core/Log.h"
#include "platform/files/Files.h"

namespace {

void BM_LoadAllTables(benchmark::State& state)
{
    platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
    // A missing table must not flood the timing with log lines.
    const auto old = platform::setLogSink([](platform::LogLevel, std::string_view) {});
    std::size_t records = 0;
    for (auto _ : state) {
        game::cfg.clear();
        const bool complete = game::cfg.init();
        game::textCfg.init();
        benchmark::DoNotOptimize(complete);
        records = 0;
        for (const auto& [path, list] : game::cfg.data)
            records += list.size();
    }
    state.counters["tables"] = static_cast<double>(game::cfg.data.size());
    state.counters["records"] = static_cast<double>(records);
    platform::setLogSink(old);
    game::cfg.clear();
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMillisecond);

void BM_GetInfoById(benchmark::State& state)
{
    platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
    game::cfg.clear();
    game::cfg.init();
    const game::Value id = "203005";
    for (auto _ : state)
        benchmark::DoNotOptimize(&game::cfg.getInfoById(game::cfg.fileName.item, id));
    game::cfg.clear();
}
BENCHMARK(BM_GetInfoById);

// The worst case for the look-up: each call in another table than the one before.
void BM_GetInfoByIdAcrossTables(benchmark::State& state)
{
    platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
    game::cfg.clear();
    game::cfg.init();
    const game::Value item = "203005";
    const game::Value task = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&game::cfg.getInfoById(game::cfg.fileName.item, item));
        benchmark::DoNotOptimize(&game::cfg.getInfoById(game::cfg.fileName.task, task));
    }
    state.SetItemsProcessed(2 * state.iterations());
    game::cfg.clear();
}
BENCHMARK(BM_GetInfoByIdAcrossTables);

void BM_GetInfoByIn(benchmark::State& state)
{
    platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
    game::cfg.clear();
    game::cfg.init();
    const game::Value type = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(&game::cfg.getInfoByIn(game::cfg.fileName.guideConfig, "typeID", type));
    game::cfg.clear();
}
BENCHMARK(BM_GetInfoByIn);

} // namespace
