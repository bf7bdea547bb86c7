// A frame of a full 9 x 9 battle board falling in, stepped and drawn by SDL's software renderer
// over the shipped art (target 16 ms).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "bench/battle/BattleScenario.h"
#include "platform/render/sdl/SdlRenderer.h"

namespace {

void BM_SoftwareFrameOfAFallingBattle(benchmark::State& state)
{
    auto& s = battle::bench::BattleScenario::get();
    if (!s.openBattle(1)) {
        state.SkipWithError("stage 1 did not open");
        return;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1136, 640, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        platform::sdl::SdlRenderer renderer(sdl);
        auto& director = platform::Director::getInstance();
        s.startFalling();
        renderer.renderFrame(*director.getRunningScene(), {1136, 640}, 1.0f);
        for (auto _ : state) {
            s.fallingFrame(state);
            renderer.renderFrame(*director.getRunningScene(), {1136, 640}, 1.0f);
            benchmark::DoNotOptimize(surface->pixels);
        }
        state.counters["drawCalls"] = double(renderer.getDrawCalls());
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_SoftwareFrameOfAFallingBattle)->Unit(benchmark::kMillisecond);

} // namespace
