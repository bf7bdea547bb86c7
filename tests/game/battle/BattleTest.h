#pragma once
// A battle played headless: the shell's tables and texts, a fresh bus, registry and layer
// manager, the battle pushed over an empty scene as the stage panel pushes it, and moves made by
// the board view's touch (the director's queued touches, as a finger makes them).
//
//   class MyTest : public battle::testing::BattleTest {};
//   TEST_F(MyTest, ...) { auto* b = startBattle(1); ASSERT_TRUE(runUntilIdle()); drag(1, 1, 2, 1); }
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/start/Start.h"
#include "game/battle/BattleBot.h"
#include "game/battle/battleMgr.h"
#include "game/battle/eliminateGmaeScene.h"
#include "game/battle/eliminateView.h"
#include "game/progression/stageData.h"
#include "game/layers/SceneAndLayerMgr.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/ui/Popups.h"
#include "platform/armature/Armature.h"
#include "platform/files/Files.h"
#include "platform/testing/Harness.h"
#include "platform/testing/TempDataDir.h"
#include "platform/tilemap/TileMap.h"

namespace battle::testing {

inline void loadTablesOnce()
{
    static const bool loaded = [] {
        platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
        game::cfg.init();
        game::textCfg.init();
        return true;
    }();
    (void)loaded;
}

class BattleTest : public platform::testing::HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // The stage record and stored wins of this process only: tests run side by side.
        m_dataDir = std::make_unique<platform::testing::TempDataDir>("battle");
        loadTablesOnce();
        // The art has no armatures or element sheets yet; their stand-ins are logged.
        log().expectError("no armature file");
        log().expectError("cannot read");
        log().expectError("no sheet frame or file of that name");
        game::start::resetForTest();
        game::G_event = game::eventMgr::getInstance();
        game::loadLayerModule();
        game::useGameClock(&clock());
        m_base = startScene();
    }

    void TearDown() override
    {
        m_battle.reset();
        game::start::resetForTest();
        HeadlessTest::TearDown();
        m_dataDir.reset();
    }

    /// Pushes the battle of a stage and runs until its loading screen is done; null when the
    /// stage cannot be played.
    eliminateGmaeScene* startBattle(int stage, std::optional<int> moves = std::nullopt)
    {
        game::stageData::getInstance()->setCurStage(stage);
        return push(stage, true, BattleOptions{std::nullopt, moves});
    }
    /// The world-boss battle of a stage id of ActivityCheckpoint, as the world-boss layer starts it.
    eliminateGmaeScene* startWorldBoss(int stage)
    {
        return push(stage, std::nullopt, BattleOptions{board::levelType::worldBoss, std::nullopt});
    }
    eliminateGmaeScene* push(int stage, std::optional<bool> firstIn, BattleOptions options)
    {
        if (!battleMgr::getInstance()->startBattle(stage, {}, firstIn, options))
            return nullptr;
        m_battle = battleMgr::getInstance()->lastBattle();
        runFrames(1);
        return m_battle.get();
    }

    eliminateGmaeScene& battle() { return *m_battle; }
    board::eliminateData& data() { return *m_battle->data(); }
    eliminateView& view() { return *m_battle->view(); }

    /// Frames until the board takes a move (or the battle is decided); false when the frames ran
    /// out first, with what kept it busy.
    ::testing::AssertionResult runUntilIdle(int maxFrames = 20000)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (m_battle->isIdleForInput() || m_battle->isOver())
                return ::testing::AssertionSuccess();
            runFrames(1);
        }
        return ::testing::AssertionFailure() << "board still busy: " << m_battle->busyReason();
    }

    /// The first swap the board offers (a failure when it offers none).
    BotMove firstSwap()
    {
        for (const auto& m : legalMoves(*m_battle))
            if (!m.tap)
                return m;
        ADD_FAILURE() << "no swap on the board";
        return {};
    }

    /// A finger dragging cell (x1, y1) onto (x2, y2), delivered in one frame.
    void drag(int x1, int y1, int x2, int y2)
    {
        queueMove(*m_battle, BotMove{x1, y1, x2, y2, false});
        runFrames(1);
    }
    /// A touch going down at cell (x, y) and moving by (dx, dy) cells, not lifted.
    void press(int x, int y, float dx = 0, float dy = 0)
    {
        const auto from = view().cellWorldCenter(x, y);
        const float s = view().getTileMap()->getScale();
        director().queueTouch(platform::TouchPhase::Began, from);
        if (dx != 0 || dy != 0)
            director().queueTouch(platform::TouchPhase::Moved,
                {from.x + dx * float(view().elemWith) * s, from.y - dy * float(view().elemHeight) * s});
        runFrames(1);
    }
    void lift()
    {
        director().queueTouch(platform::TouchPhase::Ended, {0, 0});
        runFrames(1);
    }
    void tapCell(int x, int y)
    {
        const auto at = view().cellWorldCenter(x, y);
        director().queueTouch(platform::TouchPhase::Began, at);
        director().queueTouch(platform::TouchPhase::Ended, at);
        runFrames(1);
    }

    /// Every object tile's gid and position equal its element's; the first difference, or empty.
    std::string tilesAgainstModel()
    {
        board::CellGrid& list = data().getElemList();
        platform::TileLayer* obj = view().getObjLayer();
        for (int x = 1; x <= list.width(); ++x)
            for (int y = 1; y <= list.height(); ++y) {
                const board::grid* c = list.get(x, y);
                if (!c || c->empty())
                    continue;
                const int gid = static_cast<int>(obj->getTileGid(x - 1, y - 1));
                const int want = c->isClear() ? 0 : c->getGid();
                if (gid != want)
                    return "cell " + board::cellKey(x, y) + ": tile gid " + std::to_string(gid) + ", element "
                        + std::to_string(want);
                if (auto sprite = obj->getTileSprite(x - 1, y - 1)) {
                    const auto [px, py] = c->nodePosition();
                    if (std::abs(sprite->getPositionX() - px) > 0.01 || std::abs(sprite->getPositionY() - py) > 0.01)
                        return "cell " + board::cellKey(x, y) + ": tile at " + std::to_string(sprite->getPositionX())
                            + "," + std::to_string(sprite->getPositionY()) + ", element at " + std::to_string(px) + ","
                            + std::to_string(py);
                }
            }
        return {};
    }

private:
    std::unique_ptr<platform::testing::TempDataDir> m_dataDir;
    std::shared_ptr<platform::Scene> m_base;
    std::shared_ptr<eliminateGmaeScene> m_battle;
};

} // namespace battle::testing
