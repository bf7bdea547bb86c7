// The battle's frame without drawing: a full 9 x 9 board falling in (target 0.25 ms a frame), and
// how many frames a drag takes to start its swap and its clear.
#include <benchmark/benchmark.h>

#include "bench/battle/BattleScenario.h"

namespace battle::bench {
namespace {

void BM_FrameOfAFallingBoard(benchmark::State& state)
{
    BattleScenario& s = BattleScenario::get();
    if (!s.openBattle(1)) {
        state.SkipWithError("stage 1 did not open");
        return;
    }
    s.startFalling();
    long frames = 0;
    for (auto _ : state) {
        s.fallingFrame(state);
        ++frames;
    }
    state.counters["frames"] = double(frames);
}
BENCHMARK(BM_FrameOfAFallingBoard)->Unit(benchmark::kMicrosecond);

// Frames from the touch that crosses half a cell to the swap's start and to the clear's start.
void BM_FramesFromDragToSwapAndClear(benchmark::State& state)
{
    BattleScenario& s = BattleScenario::get();
    if (!s.openBattle(1)) {
        state.SkipWithError("stage 1 did not open");
        return;
    }
    platform::Random random(7);
    double toSwap = 0, toClear = 0, moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (s.battle().isOver() || !s.battle().isIdleForInput()) {
            state.ResumeTiming();
            continue;
        }
        std::vector<BotMove> swaps;
        for (const auto& move : legalMoves(s.battle()))
            if (!move.tap)
                swaps.push_back(move);
        state.ResumeTiming();
        if (swaps.empty())
            break;
        const auto m = &swaps[random.below(static_cast<std::uint32_t>(swaps.size()))];
        queueMove(s.battle(), *m);
        int f = 0;
        while (!s.battle().view()->isSwapping() && f < 100) {
            s.frame();
            ++f;
        }
        toSwap += f;
        while (s.battle().state() != board::gameState::moving && f < 200) {
            s.frame();
            ++f;
        }
        toClear += f;
        ++moves;
        state.PauseTiming();
        s.runUntilIdle();
        state.ResumeTiming();
    }
    if (moves > 0) {
        state.counters["framesToSwap"] = toSwap / moves;
        state.counters["framesToClear"] = toClear / moves;
    }
}
BENCHMARK(BM_FramesFromDragToSwapAndClear)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace battle::bench
