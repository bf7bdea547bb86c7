/*
 * Plays up to ten bot moves on a headless board and watches the scene driver's recovery counter.
 * Before each frame it notes the moving, acting or removed cells of columns 7 to 9, rows 1 to 4.
 * When a frame raises the counter, the notes of the last frames are printed and the test returns.
 * Its one assertion is that the bot finds a move.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <deque>
#include "game/board/testing/HeadlessGame.h"
#include "platform/core/Log.h"
#include "platform/files/Files.h"
namespace board::test {
TEST(ZzDebug, Trace) {
    platform::setLogSink([](platform::LogLevel, std::string_view) {});
    platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
    const JsonTables tables = JsonTables::loadFrom(LUMBROOK_RES_DIR);
    HeadlessGame game(tables, 3, 2, std::nullopt, LUMBROOK_RES_DIR);
    std::deque<std::string> hist;
    for (int move = 0; move < 10; ++move) {
        auto m = game.pickMove(BotMode::Best);
        ASSERT_TRUE(m);
        if (m->tap) { game.data().triggerSpecEff(m->x1, m->y1, true); game.data().deductStep(); game.scene().moveStarted(); }
        else game.scene().swap(m->x1, m->y1, m->x2, m->y2);
        for (int f = 0; f < 3000; ++f) {
            std::string line = "m" + std::to_string(move) + " f" + std::to_string(f) + ":";
            CellGrid& l = game.data().getElemList();
            for (int x = 7; x <= 9; ++x) for (int y = 1; y <= 4; ++y) { grid* c = l.get(x, y); if (!c || c->empty()) continue;
                if (c->getState() == elmeState::moving || c->getState() == elmeState::onAction || c->getState() == elmeState::reMoved) {
                    auto [nx, ny] = c->nodePosition(); char buf[200];
                    snprintf(buf, sizeof buf, " [%d,%d st%d n(%g,%g) on(%d,%d) e%d d%d]", x, y, c->getState(), nx, ny, c->_onX.value_or(-1), c->_onY.value_or(-1), bool(c->_endPosX), c->getMoveDis());
                    line += buf; } }
            // Noted before runFrame, so the last printed line shows the board as it entered the
            // recovering frame. Only the newest 40 lines stay, across moves.
            hist.push_back(line); if (hist.size() > 40) hist.pop_front();
            const int before = game.scene().driver()->recoveries;
            game.scene().runFrame();
            if (game.scene().driver()->recoveries > before) { for (auto& h : hist) printf("%s\n", h.c_str()); return; }
            // An idle scene ends the move early; 3000 frames is the cap.
            if (game.scene().isIdle()) break;
        }
    }
}
}
