// The board model alone (no nodes): one whole move on a 9 x 9 stage, from the swap to the next
// settled board (clear, apply, fall, refill, cascades, dead-board test), and the dead-board test
// by itself on a live and on a dead board.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/board/BoardConstants.h"
#include "game/board/MapLoader.h"
#include "game/board/eliminateLogic.h"
#include "game/board/testing/HeadlessBattle.h"
#include "platform/core/Log.h"
#include "platform/files/Files.h"

namespace {

using namespace board;

struct Stage {
    Stage(int stageId, uint64_t seed) : random(seed) {
        platform::setLogSink([](platform::LogLevel, std::string_view) {});
        platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
        tables = JsonTables::loadFrom(LUMBROOK_RES_DIR);
        data = std::make_unique<eliminateData>(stageId, std::nullopt, BoardEnv{tables, scene, random, 30, LUMBROOK_RES_DIR});
        map = loadLevelMap(data->getMapFile());
        scene.attach(data.get());
        data->initElmeData(*map);
        data->addSetp(1 << 30);
        scene.checkSpace(std::nullopt, std::nullopt);
        scene.runUntilIdle();
    }

    /// The hinted move, or a reshuffle when the board is dead; then frames until it has settled.
    void move() {
        if (!eliminateLogic::judgeIsDeathMap(data->getElemList(), *data)) {
            IdleHint h = data->getIdleInfo();
            if (!h.dir) {
                data->triggerSpecEff(h.x, h.y, true);
            } else {
                const int dx = (*h.dir == elmeChange::right) - (*h.dir == elmeChange::left);
                const int dy = (*h.dir == elmeChange::down) - (*h.dir == elmeChange::up);
                scene.swap(h.x, h.y, h.x + dx, h.y + dy);
            }
        } else {
            data->globals.CUR_UPDATE_MAP = 0;
            scene.updateAllMap();
        }
        scene.runUntilIdle();
    }

    JsonTables tables;
    HeadlessBattle scene;
    SeededRandom random;
    std::unique_ptr<eliminateData> data;
    std::unique_ptr<BoardTiles> map;
};

void BM_FullMove9x9(benchmark::State& state) {
    Stage stage(1, 42);
    long frames = 0;
    for (auto _ : state) {
        const long before = stage.scene.frame();
        stage.move();
        frames += stage.scene.frame() - before;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames/move"] = benchmark::Counter(double(frames) / double(state.iterations()));
}
BENCHMARK(BM_FullMove9x9);

void BM_DeadBoardTestLive9x9(benchmark::State& state) {
    Stage stage(1, 42);
    for (auto _ : state) benchmark::DoNotOptimize(eliminateLogic::judgeIsDeathMap(stage.data->getElemList(), *stage.data));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeadBoardTestLive9x9);

void BM_DeadBoardTestDead9x9(benchmark::State& state) {
    Stage stage(1, 42);
    // Recolour the board into diagonal stripes of four colours: no swap lines up three.
    CellGrid& list = stage.data->getElemList();
    const int first = stage.data->elemLayerFirsId.value_or(1);
    for (int x = 1; x <= list.width(); ++x)
        for (int y = 1; y <= list.height(); ++y) {
            grid* c = list.get(x, y);
            const int colour = ((x + 2 * y) % 4 + 4) % 4;
            c->setGid(first + colour);
            c->initType(first, first + colour);
            c->setCfg(stage.data.get());
        }
    if (!eliminateLogic::judgeIsDeathMap(list, *stage.data)) state.SkipWithError("the striped board has a move");
    for (auto _ : state) benchmark::DoNotOptimize(eliminateLogic::judgeIsDeathMap(list, *stage.data));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeadBoardTestDead9x9);

} // namespace
