#pragma once
// A battle for benchmarks: the shell's tables, a fresh bus and layer manager, the director on a
// frame clock, and the battle of a stage pushed over an empty scene and opened. Falling() clears
// every element so the whole board falls and refills.
#include <memory>

#include <benchmark/benchmark.h>

#include "game/battle/BattleBot.h"
#include "game/battle/eliminateGmaeScene.h"
#include "game/battle/eliminateView.h"
#include "game/progression/stageData.h"
#include "game/layers/SceneAndLayerMgr.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/scene/Director.h"

namespace battle::bench {

class BattleScenario {
public:
    /// The one environment of the process (benchmarks run their functions more than once).
    static BattleScenario& get()
    {
        static auto* scenario = new BattleScenario();
        return *scenario;
    }

    /// A fresh battle of the stage in place of the last one, opened.
    bool openBattle(int stage)
    {
        auto& director = platform::Director::getInstance();
        if (m_battle) {
            director.popScene();
            frame();
            m_battle.reset();
        }
        game::stageData::getInstance()->curStage = stage;
        m_battle = eliminateGmaeScene::create(stage, {}, true);
        if (!m_battle)
            return false;
        m_battle->Type = C_::changeType::add;
        m_battle->ChangeType = C_::changeType::push;
        game::G_slmgr->eventReceive(m_battle);
        frame();
        runUntilIdle();
        if (!ok())
            return false;
        // A stage that never ends, so the falls can be timed for as long as the benchmark asks.
        for (auto& [id, target] : m_battle->data()->getTargetList())
            target.num = 1 << 24;
        m_battle->data()->step = 1 << 24;
        return true;
    }

    bool ok() const { return m_battle && m_battle->data(); }
    eliminateGmaeScene& battle() { return *m_battle; }
    void frame() { platform::Director::getInstance().mainLoop(); }
    int runUntilIdle(int limit = 20000)
    {
        int n = 0;
        while (n < limit && !m_battle->isIdleForInput() && !m_battle->isOver()) {
            frame();
            ++n;
        }
        return n;
    }
    /// Every element of the board cleared and a fall pass asked: the whole board falls in.
    void startFalling()
    {
        board::eliminateData& data = *m_battle->data();
        board::CellGrid& list = data.getElemList();
        for (int x = 1; x <= list.width(); ++x)
            for (int y = 1; y <= list.height(); ++y)
                if (board::grid* c = list.get(x, y); c && !c->empty() && !c->isClear()) {
                    c->setOnClear();
                    c->setGid(0, data.objLayer());
                }
        m_battle->checkSpace();
    }
    /// One frame of falls; when the board has come to rest, untimed, it settles and falls again.
    void fallingFrame(benchmark::State& state)
    {
        if (!falling()) {
            state.PauseTiming();
            runUntilIdle();
            startFalling();
            state.ResumeTiming();
        }
        frame();
    }
    bool falling() const { return m_battle->driver() && m_battle->driver()->busy(); }

private:
    BattleScenario()
    {
        platform::setLogSink([](platform::LogLevel, std::string_view) {});
        platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
        game::cfg.init();
        game::textCfg.init();
        auto& director = platform::Director::getInstance();
        director.setClock(std::make_shared<platform::ManualClock>(1704067200.0));
        director.setRootSeed(1);
        game::useGameClock(&director.getClock());
        game::eventMgr::clearInstance();
        game::G_event = game::eventMgr::getInstance();
        game::loadLayerModule();
        m_base = platform::Scene::create();
        director.runWithScene(m_base);
        director.mainLoop();
    }

    std::shared_ptr<platform::Scene> m_base;
    std::shared_ptr<eliminateGmaeScene> m_battle;
};

} // namespace battle::bench
