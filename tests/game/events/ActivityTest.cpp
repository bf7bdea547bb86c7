// The timed activities: end times fixed when added, entries from the design tables, and an
// ended activity that stays out.
#include "EventsFixture.h"
#include "game/events/activityMgr.h"
#include "game/shell/DesignTables.h"

namespace game {
namespace {

// Checks the activity manager from two sides: the map it broadcasts and what its getters answer
// for one activity. SetUp registers a listener that counts the broadcasts and keeps the last
// payload, so a test adds or ends an activity and then reads both. The base SetUp has to run
// first, since it makes the managers.
class Activity : public testing::EventsTest {
protected:
    void SetUp() override
    {
        EventsTest::SetUp();
        G_event->add("updateActivityShow", [this](const EventArgs& a) {
            ++sends;
            if (const Value* v = a.get<Value>(0))
                last = *v;
        });
    }
    static long long now() { return get_curtimes() / 1000; }

    int sends = 0;
    Value last;
};

TEST_F(Activity, EndTimesAreFixedWhenAdded)
{
    EXPECT_EQ(qz.G_activity->getActivityTime(C_::activityType::carnival), 0) << "not added yet";
    const long long t = now();
    qz.G_activity->addActivity(C_::activityType::worldBoss, 3600);
    // The clock moves between the two adds so their bases differ: the world boss must still end at
    // t + 3600, while the carnival ends at t + 5 + 100 = t + 105.
    runFor(5.0);
    qz.G_activity->addActivity(C_::activityType::carnival, 100);
    EXPECT_EQ(sends, 2) << "each add rebuilds and sends the whole map";
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(qz.G_activity->getActivityTime(C_::activityType::worldBoss), t + 3600);
    EXPECT_EQ(qz.G_activity->getActivityTime(C_::activityType::carnival), t + 5 + 100);
    const Value boss = qz.G_activity->getInfoById(C_::activityType::worldBoss);
    EXPECT_EQ(boss["type"], 1);
    EXPECT_EQ(boss["stage"], "9001|9002|9003");
    EXPECT_EQ(boss["name"], cfg.getInfoById(cfg.fileName.worldBoss, Value(24001))["Name"]);
    EXPECT_EQ(qz.G_activity->getInfoById(C_::activityType::carnival), (Value{{"type", 2}, {"time", t + 105}}));
}

TEST_F(Activity, AnEndedActivityDoesNotComeBack)
{
    qz.G_activity->addActivity(C_::activityType::worldBoss, 0);
    EXPECT_TRUE(last.contains("1")) << "0 seconds left is still added";
    qz.G_activity->activityEnd(C_::activityType::worldBoss);
    EXPECT_TRUE(last.empty());
    qz.G_activity->addActivity(C_::activityType::carnival, 50);
    EXPECT_EQ(last.size(), 1u) << "a later rebuild leaves the ended world boss out";
    EXPECT_FALSE(last.contains("1"));
}

TEST_F(Activity, AConfigRowOfAnotherKindAddsNothing)
{
    // A copy rather than a reference, because the next line replaces the shared table; it is put
    // back before the expectations.
    const Value kept = *cfg.getAllData(cfg.fileName.activity);
    cfg.setTable(cfg.fileName.activity, Value::array({Value{{"Id", 1}, {"OpenType", "3:1"}, {"CheckpointID", "1"}}}));
    qz.G_activity->addActivity(1, 100);
    cfg.setTable(cfg.fileName.activity, kept);
    // last starts as null, so being an object proves a map was sent, though an empty one.
    EXPECT_TRUE(last.is_object());
    EXPECT_TRUE(last.empty());
}

} // namespace
} // namespace game
