// The level state read from its stage rows and level map: limits, targets, drop tables, items,
// first ids, map objects; the refill draw and the win and loss tests; and the faults mended.
#include <gtest/gtest.h>

#include "game/board/BoardValidate.h"
#include "tests/game/board/BoardFixture.h"

namespace board::test {
namespace {

/// A stream that answers a fixed sequence of draws.
class ScriptedRandom : public BoardRandom {
public:
    // The values are taken in order and start again after the last one, so a script of one value
    // gives that same answer to every draw. The list must not be empty, as the index is taken
    // modulo its size.
    explicit ScriptedRandom(std::vector<int> values) : m_values(std::move(values)) {}
    // Raw draws are not scripted. Code under test that called this instead of uniform would see a
    // constant 0.
    uint32_t next32() override { return 0; }
    int uniform(int lo, int hi) override
    {
        int v = m_values[m_next++ % m_values.size()];
        // A scripted value outside the asked range becomes the nearer bound: asked for 1 to 100, a
        // scripted 0 comes back as 1.
        return std::clamp(v, lo, hi);
    }

private:
    std::vector<int> m_values;
    size_t m_next = 0;
};

// Holds what a level state is built on: the tables, a scene without graphics and a seeded random.
// Tests read the scene after make, for example the steps reported to it, so a Rows object has to
// live as long as the states it made.
struct Rows {
    JsonTables tables;
    HeadlessBattle scene;
    SeededRandom random{1};

    // Stores the per-type row in the table its stage type reads and overwrites its Id with 1, so
    // callers need not give one. An empty stageRows means one default stage with Id and
    // CheckpointId 1; a test about several stages passes its own rows.
    explicit Rows(Value perType, int type = levelType::nor, Value stageRows = Value::array())
    {
        tables.set(tablePath::elemCfg, fixtureElementRows());
        if (stageRows.empty())
            stageRows = Value::array({Value{
                {"Id", 1}, {"CheckpointId", 1}, {"Type", type}, {"Award", "101002_200|101001_5"}, {"Unlock", 0}}});
        tables.set(tablePath::level_all, stageRows);
        perType["Id"] = 1;
        // A type that is neither boss nor tower defence reads its row from the ordinary level
        // table, so a new type with a table of its own needs a branch here.
        const char* table = type == levelType::boss ? tablePath::level_boss
            : type == levelType::towerDe            ? tablePath::level_defense
                                                    : tablePath::level_order;
        tables.set(table, Value::array({perType}));
    }
    // The level id stays 1, the Id the constructor gave the per-type row; only the current stage
    // and the random source vary. With no r the fixture's own generator, seeded with 1, is used,
    // so runs repeat.
    std::unique_ptr<eliminateData> make(int curStage = 1, BoardRandom* r = nullptr)
    {
        return std::make_unique<eliminateData>(1, std::nullopt, BoardEnv{tables, scene, r ? *r : random, curStage, ""});
    }
};

// The step text holds a kind and an amount: "1:25" gives 25 moves, "2:90" gives 90 of stage time.
// The three chances add up to the cumulative limits 30, 60 and 100 that the draw tests below count
// on.
Value normalRow(const std::string& target, const std::string& step = "1:25")
{
    return Value{{"FallCube", "301001|301002|301003"}, {"FallProb", "0.3|0.3|0.4"}, {"Step", step}, {"Target", target},
        {"Map", "m1"}};
}

// A random element of the stage's table: the first entry whose cumulative chance reaches the
// draw; an entry with no element row gives the red element and its log line.
TEST(StageRows, ARandomElementIsTheFirstEntryTheDrawReaches)
{
    Value row = normalRow("301001_20");
    row["FallCube"] = "301002|309999|301004";
    row["FallProb"] = "0.3|0.3|0.4";
    Rows r(row);
    // The cumulative limits are 30, 60 and 100, so the draws come in pairs at the two ends of each
    // band: 0 and 30 for 301002, 31 and 60 for 309999, 61 and 100 for 301004.
    ScriptedRandom draws({0, 30, 31, 60, 61, 100});
    std::unique_ptr<eliminateData> d = r.make(1, &draws);
    const int first = d->elemLayerFirsId.value_or(0);
    // Emptied after the state is built, so that the log checks below see only lines written by the
    // draws.
    logLines().clear();
    EXPECT_EQ(d->getRandomGid(), first + elmeGid::yellow);
    EXPECT_EQ(d->getRandomGid(), first + elmeGid::yellow);
    EXPECT_FALSE(logged("未找到随机元素gid"));
    EXPECT_EQ(d->getRandomGid(), first + elmeGid::red) << "309999 has no element row";
    EXPECT_TRUE(logged("未找到随机元素gid"));
    EXPECT_EQ(d->getRandomGid(), first + elmeGid::red);
    EXPECT_EQ(d->getRandomGid(), first + elmeGid::green);
    EXPECT_EQ(d->getRandomGid(), first + elmeGid::green);
}

// A cell finds its row by layer and map id without making its name; every name a cell can make
// must give the row the name gives, in a copy of the level state too, and no other name may.
TEST(ElementRows, ACellsRowByLayerAndMapIdIsTheRowOfItsName)
{
    Rows r(normalRow("301001_20"));
    Value rows = fixtureElementRows();
    // The added names probe the edges of splitting a name into layer and number: a padded number,
    // a negative one, a layer that itself holds an underscore, text in place of a number, a
    // trailing space, the same name twice, and 4095 beside 4096.
    for (auto [id, name] : std::initializer_list<std::pair<int, const char*>>{{309001, "top_08"}, {309002, "elem_-1"},
             {309003, "top_obj_3"}, {309004, "elem_x"}, {309005, "bg_5"}, {309006, "bg_5"}, {309007, "_2"},
             {309008, "surface_4095"}, {309009, "surface_4096"}, {309010, "elem_3 "}})
        rows.push_back(Value{{"Id", id}, {"TilemapName", name}, {"TriggerType", "1"}});
    r.tables.set(tablePath::elemCfg, rows);
    std::unique_ptr<eliminateData> d = r.make();
    HeadlessBattle copyScene;
    SeededRandom copyRandom(1);
    // The copy gets its own scene and random. Below it must return the very same row pointer as
    // the original, not merely a row with equal values.
    std::unique_ptr<eliminateData> copy = d->copyInto(copyScene, copyRandom);
    int found = 0;
    for (const std::string layer : {"elem", "top", "bg", "top_obj", "surface", "", "boss"})
        for (int mapId : {-2, -1, 0, 1, 2, 3, 4, 5, 7, 8, 12, 56, 80, 4095, 4096, 5000}) {
            // The lookup by full name is the reference, and the lookup by layer and map id must
            // agree with it for each of the 112 pairs, also where the answer is null.
            const ElemCfgRow* want = d->getCfgByTileMapName(layer + "_" + std::to_string(mapId));
            EXPECT_EQ(d->getCfgByTileMapName(layer, mapId), want) << layer << " " << mapId;
            EXPECT_EQ(copy->getCfgByTileMapName(layer, mapId), want) << "copy: " << layer << " " << mapId;
            found += want != nullptr;
        }
    EXPECT_EQ(d->getCfgByTileMapName("bg", 5)->Id, 309006) << "the last row of a name, as by name";
    EXPECT_EQ(d->getCfgByTileMapName("top", 8), nullptr) << "no cell makes the name top_08";
    EXPECT_EQ(d->getCfgByTileMapName("elem", -1)->Id, 309002);
    // Without this count the loop would also pass if both lookups returned null throughout.
    EXPECT_GT(found, 20);

    grid cell(1);
    cell._layerName = "top_obj";
    // The map id is the tile id less the layer's first id: 13 - 10 = 3, which makes the name
    // top_obj_3 and so row 309003.
    cell.initType(10, 13);
    cell.setCfg(d.get());
    EXPECT_EQ(cell.getCfgId(), 309003) << "setCfg takes the row of the cell's own layer and map id";
}

TEST(StageRows, TargetsStepsAwardsAndSpecialElements)
{
    // 301001 stands twice, and 301003 has no count and makes no target, so four entries leave two
    // targets.
    Value row = normalRow("301001_20|301002_15|301001_5|301003");
    // The four oil numbers are, in order, the starting step, the steps between updates, and the
    // least and the most that come out. catCoinNum ends as 4, the number of the box entry, not the
    // 3 of the cat entry.
    row["SpecialElement"] = "cat:3,box:4,oil:2_3_1_2";
    Rows r(row);
    auto d = r.make();
    EXPECT_EQ(d->getTargetList().size(), 2u);
    EXPECT_EQ(d->getTargetList()[301001].num, 5) << "a repeated id keeps the later count";
    EXPECT_EQ(d->getTargetList()[301002].num, 15);
    EXPECT_EQ(d->getStep(), 25);
    EXPECT_EQ(d->getAwardInfo().at(101002), 200);
    EXPECT_EQ(d->getAwardInfo().at(101001), 5);
    EXPECT_EQ(d->catCoinNum, 4);
    EXPECT_EQ(d->oil.getOilStartStep(), 2);
    EXPECT_EQ(d->oil.getOilUpdateCd(), 3);
    EXPECT_EQ(d->oil.getOilOutMinNum(), 1);
    EXPECT_EQ(d->oil.getOilOutMaxNum(), 2);
    EXPECT_EQ(d->oil.getCurOilCd(), 0);
    EXPECT_EQ(d->getMapFile(), "tileMap_m2/m1.tmx");
    // Building the state reports the move limit to the scene exactly once, before any move is
    // made.
    ASSERT_EQ(r.scene.steps.size(), 1u);
    EXPECT_EQ(r.scene.steps[0], 25);
    // Three moves take 25 down to 22 while the maximum stays 25. The five added afterwards give
    // 27, so extra moves are not capped at the maximum.
    for (int i = 0; i < 3; ++i)
        d->deductStep();
    EXPECT_EQ(d->getStep(), 22);
    EXPECT_EQ(d->getMaxStep(), 25);
    d->addSetp(5);
    EXPECT_EQ(d->getStep(), 27);
}

TEST(StageRows, TimedStagesHaveNoMovesAndNoTargetLimit)
{
    // A target of "-1" means there is no target limit. The list is then empty, which must not be
    // read as all targets met, hence the check that the stage is not won.
    Rows r(normalRow("-1", "2:90"));
    auto d = r.make();
    EXPECT_TRUE(d->targets.isNotTargetLimit());
    EXPECT_TRUE(d->getTargetList().empty());
    EXPECT_EQ(d->getStageTime(), 90);
    EXPECT_EQ(d->getStep(), 0);
    EXPECT_TRUE(d->judgeStageLimit());
    // Taking a move on a timed stage returns false and drives the count below 0, yet the stage
    // limit still holds and the stage is not lost: the move count does not decide a timed stage.
    EXPECT_FALSE(d->deductStep());
    EXPECT_LT(d->getStep(), 0);
    EXPECT_TRUE(d->judgeStageLimit());
    EXPECT_FALSE(d->judgeIsWin());
    EXPECT_FALSE(d->judgeIsDie());
    EXPECT_EQ(r.scene.triggerCompleteCount, 0);
}

TEST(StageRows, WinIsTestedBeforeLossOnTheLastMove)
{
    Rows r(normalRow("301001_3", "1:1"));
    auto d = r.make();
    // The return value tells whether moves remain, so it is false as the count goes from 1 to 0,
    // although the move itself was allowed.
    EXPECT_FALSE(d->deductStep()) << "one move: the last";
    EXPECT_TRUE(d->judgeIsDie());
    EXPECT_FALSE(d->judgeIsWin());
    // The target is met by hand after the moves have run out. The stage must then count as won
    // with 0 moves left, which is why a caller has to test for a win before a loss.
    d->getTargetList()[301001].num = 0;
    EXPECT_TRUE(d->judgeIsWin());
}

TEST(StageRows, BattleItemsOpenByTheStagesThatUnlockThem)
{
    // Only stage 12 unlocks the battle item looked at here. The entry of stage 14 is of another
    // kind and must not give either of the first two items a lock stage.
    Value stages = Value::array({Value{{"Id", 1}, {"CheckpointId", 1}, {"Type", 1}, {"Unlock", 0}},
        Value{{"Id", 12}, {"CheckpointId", 12}, {"Type", 1}, {"Unlock", "3:203002"}},
        Value{{"Id", 14}, {"CheckpointId", 14}, {"Type", 1}, {"Unlock", "1:5"}}});
    Rows r(normalRow("301001_3"), levelType::nor, stages);
    // The unlocking stage itself counts as open: at 12 the item is unlocked, while at 11 it is
    // still locked and names 12 as the stage to reach.
    auto open = r.make(12);
    EXPECT_EQ(open->getItemList()[1].type, "unlock");
    auto locked = r.make(11);
    EXPECT_EQ(locked->getItemList()[1].type, "");
    EXPECT_EQ(locked->getItemList()[1].lockStage, 12);
    EXPECT_FALSE(locked->getItemList()[0].lockStage.has_value());
}

TEST(RefillDraw, PicksTheFirstChanceAtOrAboveTheDrawAndAvoidsTheOneBefore)
{
    struct Case {
        int r;
        std::optional<int> avoid;
        int expected;
    };
    // With limits 30, 60 and 100, a draw of 30 still takes the first entry and 31 the second. A
    // draw of 12 lands on 301001, which is to be avoided, and gives 301002; 77 lands on 301003,
    // also avoided, and gives the first entry, 301001.
    const Case cases[]
        = {{30, {}, 301001}, {31, {}, 301002}, {100, {}, 301003}, {12, 301001, 301002}, {77, 301003, 301001}};
    for (const Case& c : cases) {
        // The script repeats its one value, so drawing again could not lead away from the avoided
        // element; the choice has to move to another entry by itself.
        ScriptedRandom draw({c.r});
        Rows r(normalRow("301001_3"));
        auto d = r.make(1, &draw);
        SpawnPoint sp;
        GridPtr e = d->updateElme(sp, c.avoid);
        ASSERT_TRUE(e) << c.r;
        EXPECT_EQ(e->getCfgId(), c.expected) << "r " << c.r;
    }
}

TEST(RefillDraw, ATableThatSumsTo100OnlyUpToRoundingNeverComesUpEmpty)
{
    Value row = normalRow("301001_3");
    row["FallProb"] = "0.57|0.29|0.14"; // 57 + 29 + 14 sums to 99.99999999999999 in doubles
    // The highest draw is the one that fails if the last limit is left at 99.99999999999999, since
    // no entry would then reach 100.
    ScriptedRandom top({100});
    Rows r(row);
    auto d = r.make(1, &top);
    // An exact comparison on purpose: a limit that is only close to 100 would still be below the
    // top draw.
    EXPECT_EQ(d->spawn.getChanceNor().back().chan, 100.0);
    SpawnPoint sp;
    ASSERT_TRUE(d->updateElme(sp, std::nullopt));
}

TEST(RefillDraw, ASpawnPointsOwnTableFallsThroughToTheStagesAboveItsLastChance)
{
    ScriptedRandom draw({60});
    Rows r(normalRow("301001_3"));
    auto d = r.make(1, &draw);
    SpawnPoint sp;
    sp.x = 2;
    sp.spElem = std::vector<int>{301006};
    // The spawn point's own table stops at 50, so a draw of 60 finds nothing in it. In the stage's
    // table the same 60 is the limit of the second entry, which gives 301002.
    sp.chance = {{301006, 50}};
    GridPtr e = d->updateElme(sp, std::nullopt);
    EXPECT_EQ(e->getCfgId(), 301002);
    EXPECT_FALSE(d->spawn.hasOwnDrops()) << "a fall-through is not the spawn point's own drop";
}

TEST(RefillDraw, ABrokenDropTableEndsTheRefillInsteadOfLoopingForEver)
{
    BoardPlan s;
    s.elems = {".", "."};
    s.spawns = {{1, 1, {}}};
    s.fallProb = {0.1, 0.1, 0.1, 0.1}; // tops out at 40: most draws find nothing
    // Every draw answers 99, above the table's top of 40, so no retry can succeed. A refill that
    // tried until it got an element would hang this test instead of failing it.
    ScriptedRandom high({99});
    s.random = &high;
    Board b(s);
    logLines().clear();
    eliminateLogic::elemAi(b.data());
    // The cell is left empty and the log line says why; the refill must give up without putting a
    // made-up element on the board.
    EXPECT_TRUE(b.at(1, 2).isClear());
    EXPECT_TRUE(logged("refill: the drop table gave no element"));
}

TEST(Targets, CollectedElementsCountAndTheLastOneTicksTheTarget)
{
    BoardPlan s;
    s.elems = {"RRRY"};
    s.target = "301001_3";
    Board b(s);
    auto panel = std::make_shared<TargetNode>();
    panel->text = "3";
    b.data().getTargetList()[301001].node = panel;
    // The first element counts double, so the target of 3 goes 3, 1, 0 over two updates, and the
    // second one completes it.
    b.at(1, 1).setNum(2);
    b.data().updatetarget(b.at(1, 1));
    b.data().updatetarget(b.at(2, 1));
    EXPECT_EQ(b.data().getTargetList()[301001].num, 0);
    EXPECT_EQ(b.data().collectElemList[301001], 3);
    EXPECT_TRUE(panel->completeImg);
    EXPECT_EQ(b.scene().triggerCompleteCount, 1);
    b.data().updatetarget(b.at(3, 1));
    EXPECT_EQ(b.data().getTargetList()[301001].num, -1) << "the count may go below 0";
    // The panel's text is written by actions that the scene plays later, so they have to run out
    // before it is read. The completion mark above is already there without running the scene.
    b.scene().runUntilIdle();
    EXPECT_EQ(panel->text, "0") << "the panel never shows below 0";
}

TEST(Cells, ARowlessTileKeepsItsFlags)
{
    BoardPlan s;
    s.elems = {"R"};
    Board b(s);
    grid& c = b.at(1, 1);
    ASSERT_EQ(c.getCfgId(), 301001);
    // The lookup fails for elem_77, so the cell keeps the row and flags it already had from red
    // rather than being reset.
    c.setNameType("elem_77", &b.data());
    EXPECT_EQ(c.getCfgId(), 301001) << "no row: nothing changes";
    EXPECT_TRUE(c.isCanClear());
    grid fresh(1);
    fresh._layerName = "elem";
    // First id 1 and tile id 41 give map id 40, which has no element row. Unlike the case above,
    // this cell never had a row, so what is checked is its initial flags.
    fresh.initType(1, 1 + 40);
    fresh.setCfg(&b.data());
    EXPECT_TRUE(fresh.isCanClear() && fresh.isCanEffClear() && fresh._isDropOut) << "defaults stay";
}

TEST(Cells, KindsAndTests)
{
    grid plane(1), big(1), cover(1), box(1);
    plane._layerName = big._layerName = box._layerName = "elem";
    cover._layerName = "top";
    plane.initType(1, 1 + 70);
    EXPECT_EQ(plane.getSpecialType(), elmeChangeGid::fiveAFive);
    big.initType(1, 1 + 73);
    EXPECT_EQ(big.getSpecialType(), elmeChangeGid::sevenASeven);
    // The special type depends on the layer as well as on the map id, and a cell of the top layer
    // gives 0 here.
    cover.initType(1, 1 + 6);
    EXPECT_EQ(cover.getSpecialType(), 0);
    // Set to true first, so that the false below can only come from initType.
    box._isDropOut = true;
    box.initType(1, 1 + elmeGid::box);
    EXPECT_FALSE(box._isDropOut);
    EXPECT_FALSE(box.isCanEffClear());
    // A grid made without an argument is a placeholder: it is empty and clear at once, and nothing
    // can collide with it.
    grid placeholder;
    EXPECT_TRUE(placeholder.empty() && placeholder.isClear_());
    EXPECT_FALSE(placeholder.isCanCollide());
    grid oil(1);
    oil._layerName = "top";
    oil.setGid(1);
    oil.initType(1, 1);
    EXPECT_FALSE(oil.isClear());
    EXPECT_TRUE(oil.judgeIsHoney()) << "an oil stain lets what is under it move";
}

TEST(Cells, HittingABossWithoutHitPointsNeverDividesByZero)
{
    grid boss(1);
    auto bar = std::make_shared<HpBar>();
    boss.bindHpNode(bar);
    // With 0 hit points the bar's share would be 0 / 0, which is not a number and equals nothing,
    // so the check for 0.0 would fail if the division were made.
    boss.initBossHp(0);
    boss.addHitNum(2);
    boss.hitBoss();
    EXPECT_EQ(boss.getBossHp(), 0);
    EXPECT_EQ(bar->percent, 0.0);
    boss.initBossHp(10);
    // 10 - 3 leaves 7, so the bar shows 70. The two hits given before are not carried over, or it
    // would show 50.
    boss.addHitNum(3);
    boss.hitBoss();
    EXPECT_DOUBLE_EQ(bar->percent, 70.0);
    // 20 hits on the 7 points left stop at 0 and do not go negative.
    boss.addHitNum(20);
    boss.hitBoss();
    EXPECT_EQ(boss.getBossHp(), 0);
}

TEST(ApplyPass, AnimationsEndOnLaterFramesAfterTheirCountIsSent)
{
    BoardPlan s;
    s.elems = {"RRRY"};
    // The target is another colour, so clearing the reds does not finish the stage in the middle
    // of the test.
    s.target = "301002_5";
    Board b(s);
    b.at(1, 1)._animation_hide = "anim/animation/x ";
    b.at(1, 1)._animation_hide_num = 4;
    b.at(2, 1)._animation_hide = "anim/animation/x ";
    b.data().checkEliminate(false, false);
    // No animation may report its end while the pass is still being applied: the end would be
    // counted down before the number of animations is known.
    EXPECT_FALSE(b.scene().endDuringApply);
    auto& ev = b.scene().actionEvents;
    // Two of the three cleared reds have a hide animation, so the first hide event must carry 2.
    // If an end came before it, the counter would start from the wrong number.
    auto firstHide = std::find_if(ev.begin(), ev.end(), [](auto& e) { return e.first == actionEvent::hide; });
    ASSERT_NE(firstHide, ev.end());
    EXPECT_EQ(firstHide->second, 2) << "the batch count comes first";
    EXPECT_EQ(b.scene().hideActionNum, 2);
    b.scene().runFrame();
    b.scene().runUntilIdle();
    EXPECT_LE(b.scene().hideActionNum, 0);
}

TEST(ApplyPass, APassThatStartsNothingSendsACountOfZeroAndPlaysEachSoundOnce)
{
    BoardPlan s;
    // Two separate groups of three reds clear in one pass, which would play the same hide sound
    // twice if sounds were not merged.
    s.elems = {"RRRYRRR"};
    s.target = "301002_5";
    Board b(s);
    b.data().checkEliminate(false, false);
    auto& ev = b.scene().actionEvents;
    // The count is sent even when it is 0, so whoever waits for the animations learns that there
    // is nothing to wait for.
    EXPECT_TRUE(std::find(ev.begin(), ev.end(), std::make_pair(actionEvent::hide, 0)) != ev.end());
    EXPECT_EQ(std::count(b.scene().sounds.begin(), b.scene().sounds.end(), "301001-hide"), 1);
}

TEST(LevelMap, FirstIdsComeFromTheTilesetLinesOnly)
{
    Rows r(normalRow("301001_3"));
    auto d = r.make();
    // The names come from the source file or, for top, from the name attribute. The layer line
    // also holds name="bg" but must not disturb the 121 found in the tileset line.
    d->scanFirstIds("<map>\n"
                    " <tileset firstgid=\"1\" source=\"elem.tsx\"/>\n"
                    " <tileset firstgid=\"121\" source=\"bg.tsx\"/>\n"
                    " <tileset firstgid=\"131\" name=\"top\" tilewidth=\"64\">\n"
                    " <tileset firstgid=\"151\" source=\"surface.tsx\"/>\n"
                    " <tileset firstgid=\"171\" source=\"surfacecollect.tsx\"/>\n"
                    " <layer id=\"1\" name=\"bg\" width=\"9\" height=\"9\">\n"
                    "</map>\n");
    EXPECT_EQ(d->elemLayerFirsId, 1);
    // No tileset is named top_obj; its first id is that of elem.
    EXPECT_EQ(d->topObjFirstId, 1);
    EXPECT_EQ(d->bgLayerFirstId, 121);
    EXPECT_EQ(d->topLayerFirstId, 131);
    EXPECT_EQ(d->surfaceFirstId, 151);
    EXPECT_EQ(d->surfacecollectFirstId, 171);
    // The surface id has its own field, yet the lookup by name does not know that name and returns
    // nothing.
    EXPECT_FALSE(d->getFirstIdByName("surface").has_value());
}

TEST(LevelMap, ObjectsLandOnTheirCells)
{
    BoardTiles tiles(9, 9, 64, 64);
    tiles.tilesets = {{"elem", 1}, {"bg", 101}, {"top", 201}, {"surface", 301}, {"surfacecollect", 401}};
    TileLayer& bg = tiles.addLayer("bg");
    tiles.addLayer("object");
    // The background leaves out the two topmost rows, tile rows 0 and 1, which are cells y 1 and
    // 2. Cells count from 1 and tiles from 0.
    for (int x = 0; x < 9; ++x)
        for (int y = 2; y < 9; ++y)
            bg.setGid(x, y, 101);
    // Tile (4, 5) is cell (5, 6): a hole with background above it, for the check at the end.
    bg.setGid(4, 5, 0);
    ObjectGroup& hide = tiles.addObjectGroup("hide");
    // Object positions count in pixels from the bottom left. With 64-pixel cells, x 70 to 190
    // covers columns 2 and 3, and y 10 to 70 covers the two lowest rows, cells y 9 and 8.
    hide.objects.push_back(MapObject{"b", 70, 10, 120, 60, {}});
    hide.objects.push_back(MapObject{"q", 0, 0, 60, 60, {}});
    ObjectGroup& mark = tiles.addObjectGroup("mark");
    // The exit is listed before its entry, and the shared number 2 pairs them. Position 96, 160
    // lies in column 2 and in the third row from the bottom, which is cell (2, 7).
    mark.objects.push_back(MapObject{"out_2", 96, 160, 0, 0, {}});
    // This point lies exactly on cell borders, 128 = 2 * 64 and 256 = 4 * 64. It belongs to the
    // lower column and the lower row, cell (2, 6), not to (3, 5).
    mark.objects.push_back(MapObject{"in_2", 128, 192 + 64, 0, 0, {}});
    mark.objects.push_back(MapObject{"river_in", 32, 32, 0, 0, {}});
    ObjectGroup& spawns = tiles.addObjectGroup("updatePos");
    // The area spans x 1 to 127, so columns 1 and 2, and starts just above the sixth row from the
    // bottom, so it feeds row 3. The spawn points are stored under row 2, as x1y2 and x2y2.
    spawns.objects.push_back(
        MapObject{"", 1, 6 * 64 + 1, 126, 20, {{"spElem", "301001|301002"}, {"spRate", "0.3|0.7"}, {"spNum", "-1"}}});
    Rows r(normalRow("301001_3"));
    auto d = r.make();
    logLines().clear();
    d->initElmeData(tiles);
    ASSERT_EQ(d->hideList.size(), 1u) << "an unknown hide name is skipped";
    EXPECT_TRUE(logged("hide error not img"));
    const HideRecord& h = d->hideList[0];
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 9}, {2, 8}, {3, 9}, {3, 8}}), h.posIn);
    EXPECT_EQ(h.img, "tileMap_m2/hide/b_2x2.png");
    const Portal* p = d->getPorperOutPos(2, 6);
    ASSERT_TRUE(p) << "the in point is the entry whatever the order";
    EXPECT_EQ(std::make_pair(p->x, p->y), std::make_pair(2, 7));
    EXPECT_TRUE(d->judgeIsHavePortal(2, 6, true));
    EXPECT_TRUE(d->judgeIsHaveOutPortal(2, 7));
    ASSERT_TRUE(d->river.getRiverIn());
    EXPECT_EQ(d->river.getRiverIn()->front(), std::make_pair(1, 9));
    ASSERT_TRUE(d->judgeIsHaveUpdatePos(1, 2) && d->judgeIsHaveUpdatePos(2, 2))
        << "keyed on the row above the fed cell";
    EXPECT_FALSE(d->judgeIsHaveUpdatePos(3, 2));
    const SpawnPoint& sp = d->getUpdatePos().at("x1y2");
    // An spNum of "-1" is kept as no value at all, so code must test for its presence instead of
    // comparing with -1.
    EXPECT_FALSE(sp.spNum.has_value());
    // The rates 0.3 and 0.7 are stored as running totals in percent, 30 and then 100, the same
    // form the draw compares with.
    EXPECT_EQ(sp.chance[0].chan, 30);
    EXPECT_EQ(sp.chance[1].chan, 100);
    EXPECT_TRUE(d->getElemByXY(1, 1)->getIsTopSpace() && d->getElemByXY(1, 2)->getIsTopSpace());
    EXPECT_FALSE(d->getElemByXY(5, 6)->getIsTopSpace()) << "a hole lower down is not above the board";
    // Column 0 is off the board, because cells start at 1; the lookup answers null instead of
    // reaching outside the layer.
    EXPECT_EQ(d->getGridByXYAndLayer(0, 1, "bg"), nullptr);
}

} // namespace
} // namespace board::test

namespace board::test {
namespace {

TEST(Validate, ReportsATileOutOfLineAndAListNamingACellOffTheGrid)
{
    BoardPlan s;
    s.elems = {"RY", "BG"};
    Board b(s);
    // A fresh board must give no problems, so that the two found below come only from the two
    // changes.
    EXPECT_TRUE(validateBoard(b.data()).empty());
    // Clears only the tile and leaves the model's cell in place. Tile (1, 1) counts from 0, so the
    // problem is reported for cell x2y2.
    b.tiles().getLayer("object")->setGid(1, 1, 0);
    b.data().catBalls.addBall(grid::make(true)->ref()); // never on the board
    auto problems = validateBoard(b.data());
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("x2y2"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("catBallList"), std::string::npos) << problems[1];
}

} // namespace
} // namespace board::test

namespace board::test {
namespace {

TEST(CellHandles, FollowACellAcrossSlotsAndStopWhenItLeavesTheBoardOrIsEmptied)
{
    BoardPlan s;
    s.elems = {"RYB", "GBG"};
    Board b(s);
    eliminateData& d = b.data();
    CellGrid& list = d.getElemList();

    GridPtr moved = list.ptr(1, 1);
    const CellRef movedRef = moved->ref();
    // After the swap the cell stands at x 2, so a handle that remembered a position instead of the
    // cell would now name its former neighbour.
    eliminateLogic::changePos(moved, list.ptr(2, 1), list, false);
    EXPECT_EQ(d.findCell(movedRef), moved.get()) << "a swap moves the cell, its handle follows";
    EXPECT_EQ(moved->getX(), 2);

    grid& emptied = b.at(3, 1);
    const CellRef before = emptied.ref();
    // Emptying keeps the grid object in its slot but gives it a new identity. The old handle
    // therefore finds nothing, while a handle taken afterwards finds the same object.
    emptied.clearEnd(nullptr);
    EXPECT_EQ(d.findCell(before), nullptr) << "what stood in the emptied cell is gone";
    EXPECT_EQ(d.findCell(emptied.ref()), &emptied) << "the emptied cell itself is named afresh";

    // Held alive here, but no longer on the board: its handle names nothing.
    GridPtr gone = list.ptr(1, 2);
    const CellRef goneRef = gone->ref();
    list.set(1, 2, d.cerateSpace(1, 2, gone->getPositionX(), gone->getPositionY(), "object"));
    EXPECT_EQ(d.findCell(goneRef), nullptr);
    EXPECT_FALSE(d.findCell(CellRef{})) << "the null handle";

    // Two live handles with two stale ones between them, so the pruning is checked for both what
    // it drops and the order it keeps.
    std::vector<CellRef> refs{movedRef, goneRef, before, b.at(2, 2).ref()};
    d.pruneCells(refs);
    EXPECT_EQ(refs, (std::vector<CellRef>{movedRef, b.at(2, 2).ref()})) << "the rest keep their order";
}

TEST(CellHandles, AMechanicNeverActsOnACellThatLeftTheBoard)
{
    BoardPlan s;
    s.elems = {"CYBC", "GBGY", "YRBG"};
    Board b(s);
    ASSERT_EQ(b.data().catBalls.getCatBallList().size(), 2u);
    // The left ball is swept off the board (the stale handle stays in the list).
    GridPtr ball = b.data().getElemList().ptr(1, 1);
    // Taken before the sweep, to compare with at the end: an effect on the swept ball would change
    // its tile id, and the test still holds the ball through its pointer.
    const int ballGid = ball->getGid();
    b.data().getElemList().set(1, 1, b.data().cerateSpace(1, 1, ball->getPositionX(), ball->getPositionY(), "object"));
    b.data().trigger_catBall();
    for (int i = 0; i < 60; ++i)
        b.scene().runFrame();
    EXPECT_EQ(b.scene().bracket, 0);
    EXPECT_EQ(b.draw()[2], "YCBG") << "the ball left on the board ate the red";
    EXPECT_EQ(ball->getGid(), ballGid) << "the swept ball was left alone";
    ASSERT_EQ(b.data().catBalls.getCatBallList().size(), 1u) << "its handle was dropped";
    // The remaining handle follows the ball from its start at (4, 1) to (2, 3), where the red
    // stood.
    EXPECT_EQ(b.data().findCell(b.data().catBalls.getCatBallList()[0]), &b.at(2, 3));
}

TEST(CellHandles, AStaleHandleWhereTheCellMustStandIsABrokenInvariant)
{
    BoardPlan s;
    s.elems = {"RY"};
    Board b(s);
    const CellRef r = b.at(1, 1).ref();
    // Emptying the cell renames it, which makes the handle taken just before stale while the grid
    // itself is still on the board.
    b.at(1, 1).clearEnd(nullptr);
#if defined(LUMBROOK_VALIDATE) || !defined(NDEBUG)
    // In checked builds a stale handle ends the process with this message. The death test runs it
    // in a child process, so the test program goes on.
    EXPECT_DEATH(b.data().liveCell(r, "a test"), "a stale cell handle held by a test");
#else
    logLines().clear();
    // In other builds the same call returns null and logs the message, so callers of liveCell
    // still have to cope with null there.
    EXPECT_EQ(b.data().liveCell(r, "a test"), nullptr);
    EXPECT_TRUE(logged("a stale cell handle held by a test"));
#endif
}

} // namespace
} // namespace board::test
