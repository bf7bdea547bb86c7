// The level state's deep copy: the same board cell for cell, every handle naming the copy's own
// cell, play on it never reaching the source, and play from it the same as from the source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/board/BoardValidate.h"
#include "game/board/testing/BoardHash.h"
#include "game/board/testing/HeadlessGame.h"
#include "game/board/testing/ModelGame.h"
#include "platform/files/Files.h"
#include "tests/game/board/QuietLogs.h"

namespace board::test {
namespace {

const JsonTables& tables()
{
    static const JsonTables t = [] {
        platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
        return JsonTables::loadFrom(LUMBROOK_RES_DIR);
    }();
    return t;
}

std::vector<int> objectTiles(const eliminateData& d)
{
    std::vector<int> out;
    const TileLayer* obj = d.getTileMap() ? d.getTileMap()->getLayer(eliminateData::tileLayerNameObject()) : nullptr;
    if (obj)
        for (int ty = 0; ty < obj->getHeight(); ++ty)
            for (int tx = 0; tx < obj->getWidth(); ++tx)
                out.push_back(obj->getGid(tx, ty));
    return out;
}

/// Every slot of every layer holds a clone of the source's cell, found by its handle in the copy
/// and never in the source.
void expectSameBoard(const eliminateData& src, const eliminateData& copy, const std::string& at)
{
    EXPECT_EQ(boardHash(copy, 0), boardHash(src, 0)) << at;
    const CellGrid eliminateData::*layers[] = {&eliminateData::elemList, &eliminateData::bgList,
        &eliminateData::topList, &eliminateData::surfaceList, &eliminateData::surfCollList,
        &eliminateData::topObjList};
    for (const CellGrid eliminateData::*layer : layers) {
        const CellGrid &s = src.*layer, &c = copy.*layer;
        ASSERT_EQ(c.width(), s.width()) << at;
        ASSERT_EQ(c.height(), s.height()) << at;
        for (int x = 1; x <= s.width(); ++x)
            for (int y = 1; y <= s.height(); ++y) {
                const grid *a = s.get(x, y), *b = c.get(x, y);
                ASSERT_EQ(!a, !b) << at;
                if (!a)
                    continue;
                const std::string cell = at + " cell " + std::to_string(x) + "," + std::to_string(y);
                ASSERT_NE(a, b) << cell;
                EXPECT_EQ(b->ref(), a->ref()) << cell;
                EXPECT_EQ(b->getGid(), a->getGid()) << cell;
                EXPECT_EQ(b->getNum(), a->getNum()) << cell;
                EXPECT_EQ(b->getState(), a->getState()) << cell;
                EXPECT_EQ(b->getCfgId(), a->getCfgId()) << cell;
                EXPECT_EQ(b->isOnMOve_, a->isOnMOve_) << cell;
                if (a->ref()) {
                    EXPECT_EQ(copy.findCell(a->ref()), b) << cell << ": the handle names the copy's cell";
                }
                if (a->getNumNode()) {
                    EXPECT_NE(b->getNumNode(), a->getNumNode()) << cell << ": the badge is the copy's own";
                }
            }
    }
    for (auto [s, c] : {std::pair{src.bossCell(), copy.bossCell()}, std::pair{src.walkerCell(), copy.walkerCell()}}) {
        ASSERT_EQ(!s, !c) << at;
        if (s) {
            EXPECT_EQ(c, copy.getElemByXY(s->getX(), s->getY())) << at;
        }
    }
    EXPECT_EQ(objectTiles(copy), objectTiles(src)) << at;
    EXPECT_NE(copy.getTileMap(), src.getTileMap()) << at;
    EXPECT_TRUE(validateBoard(copy).empty()) << at;
}

// Every stage (so every mechanic) mid-play, under the fall driver as the battle plays it; a fresh
// copy and the bots' kept copy brought up to date in place.
TEST(LevelCopy, EveryStageMidPlayCopiesCellForCellWithItsHandles)
{
    const QuietLogs quiet;
    int copies = 0;
    for (const StageRef& st : authoredStages(tables())) {
        HeadlessGame game(tables(), st.id, 3, st.subType, LUMBROOK_RES_DIR);
        ASSERT_TRUE(game.ok()) << "stage " << st.id;
        for (int move = 0; move < 12 && !game.over(); ++move) {
            if (move % 4 == 3) {
                HeadlessBattle scene;
                SeededRandom random(1);
                const auto copy = game.data().copyInto(scene, random);
                const std::string at = "stage " + std::to_string(st.id) + " move " + std::to_string(move);
                expectSameBoard(game.data(), *copy, at);
                // The bots' kept copy, brought up to date from the one of the last check.
                expectSameBoard(game.data(), game.data().probeCopy(), at + " (kept copy)");
                ++copies;
                if (HasFailure())
                    return;
            }
            ASSERT_TRUE(game.step(BotMode::Best));
        }
    }
    EXPECT_GT(copies, 60);
}

// Moves played to their end on a copy, under a scene of its own: the source's board, tiles,
// scene and random stream are as they were.
TEST(LevelCopy, MovesPlayedOnACopyLeaveTheSourceAsItWas)
{
    const QuietLogs quiet;
    int stages = 0;
    for (const StageRef& st : authoredStages(tables())) {
        if (st.id % 4 != 1)
            continue;
        HeadlessGame game(tables(), st.id, 5, st.subType, LUMBROOK_RES_DIR);
        ASSERT_TRUE(game.ok()) << "stage " << st.id;
        for (int move = 0; move < 5 && !game.over(); ++move)
            ASSERT_TRUE(game.step(BotMode::Random));
        if (game.over())
            continue;
        ++stages;
        const std::uint64_t hash = game.boardHash();
        const std::vector<int> tiles = objectTiles(game.data());
        const std::size_t sounds = game.scene().sounds.size(), scores = game.scene().scores.size();
        SeededRandom stream = game.random();

        HeadlessBattle scene;
        SeededRandom random(9);
        const auto copy = game.data().copyInto(scene, random);
        scene.attach(copy.get());
        scene.enableFallDriver();
        SeededRandom bot(4);
        int played = 0;
        for (int move = 0; move < 10 && !copy->judgeIsWin() && !copy->judgeIsDie(); ++move) {
            const auto m = pickMove(*copy, BotMode::Best, bot);
            if (!m)
                break;
            if (m->tap) {
                copy->triggerSpecEff(m->x1, m->y1, true);
                copy->deductStep();
                scene.moveStarted();
            } else {
                scene.swap(m->x1, m->y1, m->x2, m->y2);
            }
            ASSERT_TRUE(scene.runUntilIdle(20000)) << "stage " << st.id;
            ++played;
        }
        const std::string at = "stage " + std::to_string(st.id);
        EXPECT_GT(played, 0) << at;
        EXPECT_NE(boardHash(*copy, 0), boardHash(game.data(), 0)) << at << ": the copy played on";
        EXPECT_EQ(game.boardHash(), hash) << at;
        EXPECT_EQ(objectTiles(game.data()), tiles) << at;
        EXPECT_EQ(game.scene().sounds.size(), sounds) << at;
        EXPECT_EQ(game.scene().scores.size(), scores) << at;
        EXPECT_EQ(game.random().next32(), stream.next32()) << at << ": the battle's stream was not drawn from";
        EXPECT_TRUE(validateBoard(game.data()).empty()) << at;
        // The source plays on from where it was.
        ASSERT_TRUE(game.over() || game.step(BotMode::Best)) << at;
    }
    EXPECT_GT(stages, 6);
}

/// What a look at the board shows of every cell: its slot, tile, marks and badge.
std::vector<double> fingerprint(const eliminateData& d)
{
    std::vector<double> out;
    for (const CellGrid* l : {&d.elemList, &d.bgList, &d.topList, &d.surfaceList, &d.surfCollList, &d.topObjList})
        for (int x = 1; x <= l->width(); ++x)
            for (int y = 1; y <= l->height(); ++y)
                if (const grid* c = l->get(x, y)) {
                    out.insert(out.end(), {double(c->ref().id), double(c->getGid()), double(c->getNum()),
                                              double(c->getState()), double(c->getType()), c->getPositionX(),
                                              c->getPositionY(), double(c->getMoved()), double(c->getChecked()),
                                              double(c->getChangeObj()), double(c->isOnMOve_)});
                    if (const NumBadge* b = c->getNumNode())
                        out.insert(out.end(), {b->x, b->y});
                }
    for (int t : objectTiles(d))
        out.push_back(t);
    return out;
}

// The bots weigh swaps and taps on a copy: the battle's board, its cells' marks (a cell still
// marked as moved), its scene and its stream are left exactly as they were.
TEST(LevelCopy, TheBotsWeighMovesWithoutTouchingTheBoard)
{
    const QuietLogs quiet;
    int weighed = 0;
    for (const StageRef& st : authoredStages(tables())) {
        if (st.id % 3 != 0)
            continue;
        HeadlessGame game(tables(), st.id, 2, st.subType, LUMBROOK_RES_DIR);
        ASSERT_TRUE(game.ok()) << "stage " << st.id;
        for (int move = 0; move < 6 && !game.over(); ++move) {
            // Marks a trial swap on the board would drop: half the cells marked as moved, and
            // now and then one still flagged by a refused swap.
            CellGrid& list = game.data().getElemList();
            std::vector<std::pair<grid*, std::pair<bool, bool>>> marked;
            for (int x = 1; x <= list.width(); ++x)
                for (int y = 1; y <= list.height(); ++y)
                    if (grid* c = list.get(x, y); c && (x + y + move) % 2 == 0) {
                        marked.push_back({c, {c->getMoved(), c->isOnMOve_}});
                        c->setMoved(true);
                        c->isOnMOve_ = c->isOnMOve_ || (move % 2 == 1 && x == 1 + move % list.width());
                    }
            const std::vector<double> before = fingerprint(game.data());
            const std::size_t sounds = game.scene().sounds.size(), events = game.scene().actionEvents.size();
            const SeededRandom stream = game.random();
            for (BotMode mode : {BotMode::Best, BotMode::Avoid, BotMode::Random}) {
                SeededRandom bot(7);
                pickMove(game.data(), mode, bot);
                const std::string at = "stage " + std::to_string(st.id) + " move " + std::to_string(move);
                ASSERT_EQ(fingerprint(game.data()), before) << at;
                EXPECT_EQ(game.scene().sounds.size(), sounds) << at;
                EXPECT_EQ(game.scene().actionEvents.size(), events) << at;
                SeededRandom now = game.random(), then = stream;
                EXPECT_EQ(now.next32(), then.next32()) << at << ": the battle's stream was not drawn from";
                ++weighed;
            }
            for (auto& [c, was] : marked) {
                c->setMoved(was.first);
                c->isOnMOve_ = was.second;
            }
            ASSERT_TRUE(game.step(BotMode::Best));
        }
    }
    EXPECT_GT(weighed, 60);
}

// A copy taken mid-play, given the same random stream, plays the benchmark's moves hash for hash
// with its source: nothing that decides play is left behind.
TEST(LevelCopy, ACopyWithTheSourcesStreamPlaysOnHashForHash)
{
    const QuietLogs quiet;
    for (int stageId : {1, 7, 12, 20, 26}) {
        ModelGame game(tables(), stageId, 17, LUMBROOK_RES_DIR);
        for (int m = 0; m < 15; ++m)
            game.move();
        const double scoreBefore = game.scene().score;
        HeadlessBattle scene;
        SeededRandom random = game.random();
        const auto copy = game.data().copyInto(scene, random);
        scene.attach(copy.get());
        for (int m = 0; m < 40; ++m) {
            game.move();
            playHintedMove(*copy, scene);
            ASSERT_EQ(boardHash(*copy, 0), boardHash(game.data(), 0)) << "stage " << stageId << " move " << m;
            ASSERT_EQ(scene.score, game.scene().score - scoreBefore) << "stage " << stageId << " move " << m;
        }
    }
}

} // namespace
} // namespace board::test
