// Objects counted by a clear: hidden objects under the floor, the paper plane's flight to a
// wanted cell, a special counting its whole group, and the tower's fuel panel.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/board/BoardFixture.h"

namespace board::test {
namespace {

// The plan lists rows top first and counts columns and rows from 1, so floors[2] is row 3 with
// floor in columns 1, 2 and 4. The first hidden object lies over (1,3) and (2,3), the second over
// (4,3). The row of four clears all three floors in one pass, so both objects are counted and both
// targets are met.
TEST(HiddenObjects, AreCollectedOnceTheLastFloorAboveThemGoes)
{
    BoardPlan s;
    s.elems = {"OPOPOP", "POPOPO", "RRYROP", "POPOPO"};
    s.floors = {"......", "......", "ss.s..", "......"};
    s.hides = {{"b", 1, 3, 2, 1}, {"n", 4, 3, 1, 1}};
    s.target = "301506_1|301501_1";
    // Puts the fourth red at (3,4), under the Y, so that swapping it up fills the gap at column 3.
    s.elems[3][2] = 'R';
    Board b(s);
    ASSERT_EQ(b.data().hideList.size(), 2u);
    EXPECT_EQ(b.data().hideList[0].posIn, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}));
    ASSERT_TRUE(b.scene().swap(3, 4, 3, 3)); // R up: row 3 reads R R R R
    EXPECT_TRUE(b.data().hideList.empty()) << "both uncovered by the same pass";
    EXPECT_EQ(b.data().collectElemList[301506], 1);
    EXPECT_EQ(b.data().collectElemList[301501], 1);
    EXPECT_TRUE(b.data().judgeIsWin());
}

// Only row 3 is matched here, columns 1 to 3, so its two floors go while the one in row 4 remains.
// One covered cell is enough to keep the whole object in hideList.
TEST(HiddenObjects, StayWhileAnyFloorAboveThemIsLeft)
{
    BoardPlan s;
    s.elems = {"OPOPOP", "POPOPO", "RRYOPO", "POROPO"};
    s.floors = {"......", "......", "ss....", "s....."};
    s.hides = {{"b", 1, 4, 1, 2}};
    Board b(s);
    ASSERT_TRUE(b.scene().swap(3, 4, 3, 3));
    EXPECT_EQ(b.data().hideList.size(), 1u) << "the floor at (1,4) still covers it";
    // Asks with count, because operator[] would insert the id with 0 and hide whether it had been
    // entered.
    EXPECT_EQ(b.data().collectElemList.count(301506), 0u);
}

// The three B cells are (3,2), (5,4) and (2,5). Column is decided before height, so the plane
// picks (5,4) although (3,2) lies higher.
TEST(PaperPlane, FliesToTheTopmostWantedCellOfTheRightmostColumn)
{
    BoardPlan s;
    s.elems = {"OPOPOP", "POBOPO", "OPOPOP", "POPOBO", "OBOPOP"};
    s.target = "301003_5";
    s.elems[0][0] = 'p';
    Board b(s);
    // Sets the plane off where it stands, without a swap. Both cells its blast takes hold P, so
    // they add nothing to the count of 301003 that is checked at the end.
    b.data().triggerSpecEff(1, 1, true);
    // The plane's own blast takes (1,2), (2,1); the flight is sent with the apply pass.
    ASSERT_GE(b.scene().actionEvents.size(), 1u);
    EXPECT_TRUE(std::find(b.scene().sounds.begin(), b.scene().sounds.end(), "302001-hide") != b.scene().sounds.end());
    // Read before the scene runs on: the target is already marked while the plane is still in
    // flight.
    EXPECT_TRUE(b.at(5, 4)._onStateTrigger) << "column 5 row 4 is the last column holding a wanted B";
    b.scene().runUntilIdle();
    EXPECT_EQ(b.data().collectElemList[301003], 1) << "the target was cleared on arrival and counted";
}

TEST(Targets, ASpecialCountsItsWholeGroupTowardTheColourItWasMadeFrom)
{
    BoardPlan s;
    s.elems = {"OPOPOP", "POPOPO", "RRYROP", "POROPO"};
    s.target = "301001_10";
    Board b(s);
    // The badges must be set before the swap, since the match reads them. Columns 1 to 4 then
    // carry 3, 2, 1 and 1, which is 7, so 3 of the 10 wanted are left.
    b.at(1, 3).setNum(3);
    b.at(2, 3).setNum(2);
    ASSERT_TRUE(b.scene().swap(3, 4, 3, 3));
    ASSERT_EQ(b.mapIdAt(3, 3), elmeChangeGid::threeAThree);
    EXPECT_EQ(b.data().getTargetList()[301001].num, 10 - (3 + 2 + 1 + 1))
        << "the group's badges, counted once, by the special";
}

/// A tower stage whose walker steps once per five reds.
JsonTables towerTables()
{
    JsonTables tables;
    tables.set(tablePath::elemCfg, fixtureElementRows());
    tables.set(
        tablePath::level_all, Value::array({Value{{"Id", 1}, {"CheckpointId", 1}, {"Type", levelType::towerDe}}}));
    // Control is the field the panel tests read back: "301001_5" becomes panel entry 301001 with
    // num 5. No map is loaded in these tests, so the Map name is never opened.
    tables.set(tablePath::level_defense,
        Value::array({Value{{"Id", 1}, {"FallCube", "301001"}, {"FallProb", "1"}, {"Step", "1:20"},
            {"Target", "301048_1"}, {"Map", "t"}, {"Control", "301001_5"}}}));
    return tables;
}

// The panel counts down within one step, while the walker's collect list keeps the running total.
// Two reds leave 5 - 2 = 3; three more complete the step, so the label is back at 5 and the total
// stands at 5.
TEST(Targets, TheTowerPanelShowsHowManyMoreMakeTheNextStep)
{
    const JsonTables tables = towerTables();
    HeadlessBattle scene;
    SeededRandom random(1);
    eliminateData d(1, std::nullopt, BoardEnv{tables, scene, random, 1, ""});
    scene.attach(&d);
    auto& panel = d.getTargetList_show();
    ASSERT_EQ(panel.at(301001).num, 5);
    auto node = std::make_shared<TargetNode>();
    node->text = "5";
    panel.at(301001).node = node;
    // A loose cell that is on no board; updatetarget gets its id and badge from here.
    grid red(1);
    red._cfgId = 301001;
    red.setNum(2);
    d.updatetarget(red);
    scene.runUntilIdle();
    EXPECT_EQ(node->text, "3");
    red.setNum(3);
    d.updatetarget(red);
    scene.runUntilIdle();
    EXPECT_EQ(node->text, "5");
    EXPECT_EQ(d.walker.getCollectList().at(301001), 5);
}

// If the copy shared its label with the source, the "3" written for the copy would also show in
// node, and the last check would fail.
TEST(Targets, ACopyOfTheLevelStateCountsOnTowerPanelPicturesOfItsOwn)
{
    const JsonTables tables = towerTables();
    HeadlessBattle scene;
    SeededRandom random(1);
    eliminateData d(1, std::nullopt, BoardEnv{tables, scene, random, 1, ""});
    scene.attach(&d);
    auto node = std::make_shared<TargetNode>();
    node->text = "5";
    d.getTargetList_show().at(301001).node = node;
    // The copy gets a scene and a random source of its own, so running copyScene does not advance
    // the source's scene.
    HeadlessBattle copyScene;
    SeededRandom copyRandom(1);
    std::unique_ptr<eliminateData> copy = d.copyInto(copyScene, copyRandom);
    copyScene.attach(copy.get());
    grid red(1);
    red._cfgId = 301001;
    red.setNum(2);
    copy->updatetarget(red);
    copyScene.runUntilIdle();
    EXPECT_EQ(copy->getTargetList_show().at(301001).node->text, "3");
    EXPECT_EQ(node->text, "5") << "the source's panel shows nothing of the copy's play";
}

} // namespace
} // namespace board::test

namespace board::test {
namespace {

// The first three lookups pass no level state, so those ids must resolve by themselves. The later
// ones pass the board, as the tables handed in are empty. 999999 ends at elem_0 instead of an
// empty path.
TEST(Icons, NamedIdsHaveTheirOwnPicturesAndOthersFollowTheirTile)
{
    BoardPlan plan;
    plan.elems = {"R"};
    Board b(plan);
    JsonTables none;
    EXPECT_EQ(eliminateLogic::getElemImgPathById(301506, nullptr, none).path, "tileMap_m2/hide/b_1x1.png");
    EXPECT_FALSE(eliminateLogic::getElemImgPathById(301506, nullptr, none).sheetFrame);
    EXPECT_EQ(eliminateLogic::getElemImgPathById(301021, nullptr, none).path, "tileMap_m2/elem/dog_trigger.png");
    EXPECT_EQ(eliminateLogic::getElemImgPathById(302003, &b.data(), none).path, "tileMap_m2/elem/elem_8.png");
    EXPECT_EQ(eliminateLogic::getElemImgPathById(301401, &b.data(), none).path, "tileMap_m2/elem/top_1.png");
    EXPECT_EQ(eliminateLogic::getElemImgPathById(999999, &b.data(), none).path, "tileMap_m2/elem/elem_0.png");
}

} // namespace
} // namespace board::test
