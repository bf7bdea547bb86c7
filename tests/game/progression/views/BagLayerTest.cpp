// The bag layer: a cell per stack in a grid of seven, the empty picture, the time ribbon, and
// cells that follow their stacks out of the bag.
#include "tests/game/progression/views/ViewsFixture.h"

#include "game/progression/views/knapsackView.h"
#include "game/shell/ui/Popups.h"
#include "platform/ui/ScrollView.h"

namespace game::progtest {
namespace {

class BagLayerTest : public ViewsTest {
protected:
    // Finds a cell by its stack's key: the item id for the main stack, a text such as ident2010011
    // for an extra one. It returns null once the cell has gone.
    static platform::Node* cell(knapsackView& bag, const Value& key)
    {
        return bag.list->getChildByName(knapsackView::cellName(key));
    }
};

TEST_F(BagLayerTest, AnEmptyBagShowsThePictureAndNoCells)
{
    auto& bag = open<knapsackView>("knapsack");
    ASSERT_NE(bag.list, nullptr);
    EXPECT_EQ(bag.list->getChildrenCount(), 0u);
    auto* empty = bag.nodes.at("bg")->getChildByName("notItemTips");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());

    ASSERT_TRUE(tap("exit_bt"));
    // Gives the closing time to finish before the view is looked up.
    runFor(0.2);
    EXPECT_FALSE(isOpen("knapsack"));
    knapsackData::getInstance()->addItem(202001, 1);
    open<knapsackView>("knapsack");
    // The picture found at the first opening is looked at again here, so the check relies on the
    // view keeping its nodes between openings.
    EXPECT_FALSE(empty->isVisible()) << "decided again at each opening";
}

// Seven single stacks plus 1000 of 201001, split into 999 and 1, make nine cells. The extra
// stack's key joins ident, the item id and the stack number 1.
TEST_F(BagLayerTest, EightStacksMakeTwoRowsAndSplitStacksStandSideBySide)
{
    auto bagData = knapsackData::getInstance();
    for (long long id : {202001, 202002, 202003, 202004, 203001, 203002, 203003})
        bagData->addItem(id, 1);
    bagData->addItem(201001, 1000); // 999 and an extra stack of 1, both of one order
    auto& bag = open<knapsackView>("knapsack");
    ASSERT_EQ(bag.list->getChildrenCount(), 9u);
    auto* main = cell(bag, Value(201001));
    auto* extra = cell(bag, Value("ident2010011"));
    ASSERT_NE(main, nullptr);
    ASSERT_NE(extra, nullptr);
    EXPECT_FLOAT_EQ(main->getPositionY(), extra->getPositionY()) << "side by side";
    EXPECT_LT(main->getPositionX(), extra->getPositionX());
    EXPECT_EQ(labelOf(main->findByName("numTx")), "999");
    // Seven to a row: the ninth stack opens the second row.
    int rows = 0;
    // Lies outside any real position, so the first height always counts as a new row.
    float lastY = 1e9f;
    std::vector<float> ys;
    for (const auto& c : bag.list->getChildren())
        ys.push_back(c->getPositionY());
    // Sorting puts equal heights next to each other, so each change of value is one more row. The
    // largest height comes last and is the top row, because y grows upwards.
    std::sort(ys.begin(), ys.end());
    for (float y : ys)
        if (y != lastY) {
            ++rows;
            lastY = y;
        }
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(std::count(ys.begin(), ys.end(), ys.back()), 7) << "seven in the top row";
}

// The stack lives 3 seconds and the test runs 6, well past expiry. The cell and the open tips
// frame must both be gone by then, so they are looked up afresh instead of through the earlier
// pointers.
TEST_F(BagLayerTest, ATimedStackShowsTheRibbonAndLeavesWithItsTipsAtExpiry)
{
    auto bagData = knapsackData::getInstance();
    bagData->addItem(204001, 1, 3.0);
    auto& bag = open<knapsackView>("knapsack");
    auto* timed = cell(bag, Value(204001));
    ASSERT_NE(timed, nullptr);
    auto* ribbon = timed->getChildByName("timeIcon");
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(labelOf(ribbon->getChildren().front().get()), text("limit"));

    press(timed->getChildren().front().get()); // the icon button
    ASSERT_NE(scene->getChildByTag(ui::popupTag::itemTips), nullptr);
    runFor(6.0);
    EXPECT_EQ(knapsackData::getInstance()->getItemNumById(204001), 0);
    EXPECT_EQ(cell(bag, Value(204001)), nullptr);
    EXPECT_EQ(scene->getChildByTag(ui::popupTag::itemTips), nullptr) << "the tips frame goes with its stack";
}

TEST_F(BagLayerTest, UsingTheLastPackFromTheTipsRemovesItsCell)
{
    auto bagData = knapsackData::getInstance();
    bagData->addItem(201001, 1);
    bagData->addItem(202001, 1);
    // Below the cap, so the one point the pack gives can be seen: 20 becomes 21.
    player::getInstance()->power = 20;
    auto& bag = open<knapsackView>("knapsack");
    auto* pack = cell(bag, Value(201001));
    ASSERT_NE(pack, nullptr);
    // Read before the use, since the other cell may move when the pack's cell goes. The comparison
    // below allows it to stay or move left, but not to drift right by a unit or more.
    const float otherX = cell(bag, Value(202001))->getPositionX();
    press(pack->getChildren().front().get());
    ASSERT_TRUE(tap("item_tips_use"));
    EXPECT_EQ(player::getInstance()->power, 21);
    EXPECT_EQ(cell(bag, Value(201001)), nullptr);
    EXPECT_LT(cell(bag, Value(202001))->getPositionX(), otherX + 1.0f) << "the grid is laid out again";
    EXPECT_EQ(bag.list->getChildrenCount(), 1u);
}

} // namespace
} // namespace game::progtest
