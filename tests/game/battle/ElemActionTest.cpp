// Flight times and the collect flight.
#include <gtest/gtest.h>

#include "game/battle/elemAction.h"
#include "game/shell/DesignTables.h"
#include "platform/files/Files.h"
#include "platform/testing/Harness.h"

namespace battle {
namespace {

TEST(FlightTime, IsTheDistanceOverTheSpeed)
{
    EXPECT_DOUBLE_EQ(elemAction::effMoveTimeJudge({0, 0}, {650, 0}), 0.5) << "1300 pixels a second by default";
    EXPECT_DOUBLE_EQ(elemAction::effMoveTimeJudge({0, 0}, {0, 900}, 900), 1.0);
    // No distance takes no time, so a caller may get 0 as a flight time.
    EXPECT_DOUBLE_EQ(elemAction::effMoveTimeJudge({10, 10}, {10, 10}), 0.0);
}

class CollectFlight : public platform::testing::HeadlessTest {};

TEST_F(CollectFlight, ScalesFliesAndRemovesThePictureThenCallsDone)
{
    platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
    game::cfg.init();
    auto scene = startScene();
    auto pic = platform::Node::create();
    scene->addChild(pic);
    int done = 0;
    // 1300 pixels at the default 1300 a second take 1 second, after two scaling steps of 0.1 each,
    // so about 1.2 seconds in all. The checks at 0.7 and 1.3 seconds lie on either side of that.
    elemAction::playHideLayerCollAction(*pic, {1300, 0}, [&] { ++done; });
    runFor(0.1 + 0.1 + 0.5);
    EXPECT_EQ(done, 0) << "still in the air";
    runFor(0.6);
    EXPECT_EQ(done, 1);
    // pic still shares ownership of the node, so it can be read after the scene has dropped it.
    EXPECT_EQ(pic->getParent(), nullptr);
    // Without a done function the picture still goes.
    auto other = platform::Node::create();
    scene->addChild(other);
    elemAction::playHideLayerCollAction(*other, {10, 0});
    // 10 pixels take under 0.01 seconds, so half a second covers the scaling and the flight.
    runFor(0.5);
    EXPECT_EQ(other->getParent(), nullptr);
}

} // namespace
} // namespace battle
