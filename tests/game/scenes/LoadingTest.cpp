/*
 * Steps battleLoading frame by frame and compares the percentage it displays with the expected
 * sequence. startLoading returns the list of sheets and takes a callback for the end; naming
 * mainScene adds a hold at ten percent. The layer must be in a running scene, since its progress
 * comes from the frames the tests run.
 */
#include <string>
#include <vector>

#include "ScenesTest.h"
#include "game/layers/battleLoading.h"
#include "platform/ui/LoadingBar.h"
#include "platform/ui/Text.h"

namespace game {
namespace {

class LoadingTest : public testing::ScenesTest {
protected:
    void SetUp() override
    {
        ScenesTest::SetUp();
        log().expectError("cannot read");
        scene = startScene();
        loading = battleLoading::create();
        scene->addChild(loading, 1000.0f);
    }

    // The label disappears with the layout when loading ends, so a marker text stands in for it
    // and no null pointer is read.
    std::string shown() const
    {
        auto* num = loading->findByName<platform::ui::Text>("loading_num");
        return num ? num->getString() : "<gone>";
    }

    std::shared_ptr<platform::Scene> scene;
    std::shared_ptr<battleLoading> loading;
    int done = 0;
};

// Ten frames add one percent each, then seven sheets share the remaining 90, rounded down: after
// one sheet 10 + 90/7 gives 22, after two 10 + 180/7 gives 35. The seventh sheet falls on frame
// 17, which ends the loading, so 87% is the last text seen.
TEST_F(LoadingTest, ABattleClimbsTenFramesThenLoadsASheetAFrame)
{
    const auto sheets = loading->startLoading([&] {
        ++done;
        EXPECT_NE(loading->findByName("loading_num"), nullptr) << "done runs before the layout goes";
    });
    ASSERT_EQ(sheets.size(), 7u);
    EXPECT_EQ(sheets.front(), "anim/animation/301001_db/jichutx_hong.plist");
    EXPECT_EQ(sheets.back(), "tileMap_m2/elem.plist");

    std::vector<std::string> seen;
    for (int frame = 0; frame < 16; ++frame) {
        runFrames(1);
        seen.push_back(shown());
    }
    const std::vector<std::string> expected{"1%", "2%", "3%", "4%", "5%", "6%", "7%", "8%",
                                            "9%", "10%", "22%", "35%", "48%", "61%", "74%", "87%"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(done, 0);
    runFrames(1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(loading->findByName("loading_num"), nullptr) << "the layout is removed";
    EXPECT_EQ(loading->getParent(), scene.get()) << "the layer itself stays";
    EXPECT_TRUE(log().contains("加载时间"));
    runFor(1.0);
    EXPECT_EQ(done, 1);
}

TEST_F(LoadingTest, TheHubHoldsAtTenPercentUntilOneAndAHalfSecondsAfterEight)
{
    const auto sheets = loading->startLoading([&] { ++done; }, "mainScene");
    ASSERT_EQ(sheets.size(), 7u);
    EXPECT_EQ(sheets.front(), "tileMap_m2/elem/Plist.plist");
    runFrames(8);
    EXPECT_EQ(shown(), "8%");
    // Brings the total to 98 frames. The text reached 10% on frame 10 and has been held there
    // since.
    runFrames(1 + 90 - 1); // 1.5 s after 8 % showed, less a frame
    EXPECT_EQ(shown(), "10%");
    EXPECT_TRUE(loading->isHeld());
    runFrames(2);
    EXPECT_EQ(shown(), "22%");
    // The first sheet loaded on frame 100, so the seventh comes on frame 106 and one frame is to
    // spare.
    runFrames(7);
    EXPECT_EQ(done, 1);
}

TEST_F(LoadingTest, AnEmptyTipsTableStillEnds)
{
    // A copy, because setTable replaces the table the pointer leads to. The tables are loaded once
    // for the whole process, so the saved one has to go back before the test ends.
    const Value saved = *cfg.getAllData(cfg.fileName.TipsConfig);
    cfg.setTable(cfg.fileName.TipsConfig, Value::array());
    loading->startLoading([&] { ++done; });
    // Ten climbing frames and seven sheets, the same length as with tips.
    runFrames(17);
    cfg.setTable(cfg.fileName.TipsConfig, saved);
    EXPECT_EQ(done, 1);
}

TEST_F(LoadingTest, ATipIsDrawnFromTheTable)
{
    loading->startLoading([&] { ++done; });
    auto* tips = loading->findByName<platform::ui::Text>("tips");
    ASSERT_NE(tips, nullptr);
    EXPECT_FALSE(tips->getString().empty());
}

} // namespace
} // namespace game
