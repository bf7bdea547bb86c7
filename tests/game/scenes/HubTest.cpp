/*
 * Runs the hub scene over a fake set of progression records and checks its start-up, top bar,
 * badges, video offer, activity column and town view. Each test enters the hub, then feeds it
 * server replies, events, taps or time, and reads the result from its nodes. The start step waits
 * for the server data, the tutorial reply and the loading screen, and runs only online. Online or
 * offline is decided by a shared flag, which tests set before entering the hub.
 */
#include <string>
#include <vector>

#include "ScenesTest.h"
#include "game/events/activityMgr.h"
#include "game/events/signInData.h"
#include "game/layers/CountdownMgr.h"
#include "game/scenes/HubServices.h"
#include "game/scenes/MainScene.h"
#include "game/scenes/MainSceneUILayer.h"
#include "game/layers/base_layer.h"
#include "platform/armature/Armature.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace game {
namespace {

// The progression records as the hub reads them; requests are only counted.
class FakeRecords final : public HubServices {
public:
    void playerInitServerData() override { sent.push_back("player"); }
    void bagInitServerData() override { sent.push_back("bag"); }
    void shopInitServerData() override { sent.push_back("shop"); }
    void heroInitServerData() override { sent.push_back("hero"); }
    void stageInitServerData() override { sent.push_back("stage"); }
    int power() const override { return powerNow; }
    int maxPower() const override { return 30; }
    double powerRecTime() const override { return 300; }
    long long coins() const override { return 12345; }
    long long diamonds() const override { return 80; }
    // Takes a change, not a new total: from 27, a delta of 1 gives 28. The top bar is refreshed
    // here because the hub reads the number only when told to, and the guard covers calls made
    // while no hub exists.
    void setPower(int delta) override
    {
        powerNow += delta;
        if (app && app->uilayer)
            app->uilayer->updatePower();
    }
    void setInfinPower(bool on) override { infinite = on; }
    int curStage() const override { return 7; }
    std::shared_ptr<platform::Node> createPowerPanel() override { return nullptr; }

    std::vector<std::string> sent;
    // Starts at the maximum, so a fresh hub shows no power countdown unless a test lowers it.
    int powerNow = 30;
    bool infinite = false;
};

// Stands in for the sign-in layer and only counts its openings. The count is static because the
// layer is created by the module factory, out of the tests' reach; SetUp() puts it back to zero.
class SignInProbe : public base_layer {
public:
    void showEvent(const Value&) override { ++opened; }
    static inline int opened = 0;
};

class HubTest : public testing::ScenesTest {
protected:
    // The harness options are passed through so that a derived fixture can choose another frame
    // size.
    explicit HubTest(platform::testing::HarnessOptions options = {}) : ScenesTest(options) {}

    void SetUp() override
    {
        ScenesTest::SetUp();
        log().expectError("no armature file");
        log().expectError("cannot read");
        log().expectError("no start answer");
        startManagers();
        // The records must be in place before a hub is created, as the hub sends its requests
        // through them on entering.
        records = std::make_shared<FakeRecords>();
        setHubServices(records);
        SignInProbe::opened = 0;
        // Only the sign-in layer gets a module; a tap on another feature button, such as the bag,
        // therefore finds none.
        registerLayerModule(*C_::layerPath(C_::layerName::signIn),
                            [](const std::string& n) { return base_layer::create<SignInProbe>(n); });
    }
    void TearDown() override
    {
        // The scene goes before the records it reads from.
        hub.reset();
        app.reset();
        setHubServices(nullptr);
        ScenesTest::TearDown();
    }

    void enterHub()
    {
        hub = MainScene::create();
        startScene(hub);
    }
    platform::Node* ui(std::string_view name) const { return hub->uilayer->getButton(name); }
    // A node counts as shown only if it and each of its ancestors are visible, so a visible button
    // in a closed drawer gives false. An unknown name skips the loop and gives false as well.
    bool shown(std::string_view name) const
    {
        for (auto* n = ui(name); n; n = n->getParent())
            if (!n->isVisible())
                return false;
        return ui(name) != nullptr;
    }
    // The owner must be a button the layer knows; it is used without a check.
    platform::Node* badge(std::string_view owner) const { return ui(owner)->getChildByName("tips"); }

    std::shared_ptr<FakeRecords> records;
    std::shared_ptr<MainScene> hub;
};

// The start step needs three answers; it runs once, at the last of them, in any order.
struct StartOrder {
    const char* name;
    std::vector<std::string> events; // "server", "guide", "loading"
};

void PrintTo(const StartOrder& c, std::ostream* os) { *os << c.name; }

class HubStartOrder : public HubTest, public ::testing::WithParamInterface<StartOrder> {};

// Plays the three answers in the given order and checks before each that the start step has not
// run. After the last one the mask is gone and the sign-in layer has opened once. A repeated
// "initServerEnd" must not open it again.
TEST_P(HubStartOrder, TheStartStepRunsOnceAtTheLastAnswer)
{
    enterHub();
    ASSERT_NE(hub->mmask_, nullptr) << "online: the connecting mask is laid";
    const auto& order = GetParam().events;
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_FALSE(hub->isStarted()) << "before " << order[i];
        if (order[i] == "server")
            G_event->send("initServerEnd");
        else if (order[i] == "guide")
            reply(242, ok(Value{{"val", -1}}));
        else
            runFor(2.0); // the hub's loading screen ends after about 1.8 s
    }
    // One more frame lets the hub act on the last answer before it is checked.
    runFrames(1);
    EXPECT_TRUE(hub->isStarted());
    EXPECT_EQ(hub->mmask_, nullptr);
    EXPECT_EQ(SignInProbe::opened, 1) << "not signed today, no tutorial: the sign-in layer opens";
    G_event->send("initServerEnd");
    EXPECT_EQ(SignInProbe::opened, 1) << "once";
}

// Each of the three answers comes first in at least one order and last in at least one.
INSTANTIATE_TEST_SUITE_P(Orders, HubStartOrder,
                         ::testing::Values(StartOrder{"ServerGuideLoading", {"server", "guide", "loading"}},
                                           StartOrder{"GuideServerLoading", {"guide", "server", "loading"}},
                                           StartOrder{"LoadingServerGuide", {"loading", "server", "guide"}},
                                           StartOrder{"LoadingGuideServer", {"loading", "guide", "server"}},
                                           StartOrder{"ServerLoadingGuide", {"server", "loading", "guide"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The order of the five requests is part of the check. Offline none may be sent and no connecting
// mask is laid, since no answer would come to take it down.
TEST_F(HubTest, RequestsLeaveInOrderOnlineAndNoneOffline)
{
    enterHub();
    EXPECT_EQ(records->sent, (std::vector<std::string>{"player", "bag", "shop", "hero", "stage"}));

    records->sent.clear();
    hub.reset();
    // Set after the first hub is gone and before the second is created, as the choice is made on
    // entering.
    qz.onNotNetState = true;
    enterHub();
    EXPECT_TRUE(records->sent.empty());
    EXPECT_EQ(hub->mmask_, nullptr);
    runFor(2.0);
    G_event->send("initServerEnd");
    EXPECT_FALSE(hub->isStarted()) << "offline: no start step";
}

// Two reasons to keep the sign-in layer shut, tried one after the other. In both the start step
// itself still runs, so isStarted() is checked beside the count; otherwise a hub that never
// started would pass.
TEST_F(HubTest, SignedInTodayOrInTheTutorialOpensNoSignIn)
{
    enterHub();
    // Set before the last answer arrives, because the start step reads it then.
    signInData::getInstance()->isAlrSignin = true;
    reply(242, ok(Value{{"val", -1}}));
    G_event->send("initServerEnd");
    runFor(2.0);
    EXPECT_TRUE(hub->isStarted());
    EXPECT_EQ(SignInProbe::opened, 0);
    hub.reset();

    // Removes the signed-in mark of the first half, so that in the second half only the tutorial
    // can hold the layer back.
    signInData::clearInstance();
    startManagers();
    enterHub();
    reply(242, ok(Value{{"val", 1}})); // a tutorial step of the table
    EXPECT_TRUE(qz.isGuide);
    ASSERT_NE(hub->getChildByName("guideMask"), nullptr) << "the tutorial's mask is laid over the hub";
    EXPECT_EQ(hub->getChildByName("guideMask")->getLocalZOrder(), C_::tiers::guide);
    G_event->send("initServerEnd");
    runFor(2.0);
    EXPECT_TRUE(hub->isStarted());
    EXPECT_EQ(SignInProbe::opened, 0);
}

// The mask still stands one second before the limit and is gone 0.1 seconds after it. From then on
// the shared flag says offline, and server data that comes late no longer starts the hub.
TEST_F(HubTest, WithNoStartAnswerTheMaskComesDownAndTheHubGoesOnOffline)
{
    enterHub();
    runFor(MainScene::kStartWaitSeconds - 1.0);
    EXPECT_NE(hub->mmask_, nullptr);
    runFor(1.1);
    EXPECT_EQ(hub->mmask_, nullptr);
    EXPECT_EQ(qz.onNotNetState, true);
    EXPECT_TRUE(log().hasError("no start answer"));
    G_event->send("initServerEnd");
    EXPECT_FALSE(hub->isStarted());
}

TEST_F(HubTest, TopBarShowsTheRecordAndPowerRegenerates)
{
    enterHub();
    auto text = [&](std::string_view owner) {
        return ui(owner)->getChildByName<platform::ui::Text>("text")->getString();
    };
    EXPECT_EQ(text("power_bg"), "30/30");
    // 12345 coins are shown in thousands with two decimals; the final 5 does not raise the 4.
    EXPECT_EQ(text("coin_bg"), "12.34k");
    EXPECT_EQ(text("diamond_bg"), "80");
    EXPECT_FALSE(shown("time_bg"));
    EXPECT_FALSE(ui("power_bg")->getChildByName("add")->isVisible());

    records->powerNow = 27;
    hub->uilayer->updatePower();
    EXPECT_EQ(text("power_bg"), "27/30");
    EXPECT_TRUE(ui("time_bg")->isVisible());
    EXPECT_TRUE(ui("power_bg")->getChildByName("add")->isVisible());
    // One point takes 300 seconds, so after 2 seconds 298 remain, which is 00:04:58.
    runFor(2.0);
    EXPECT_EQ(static_cast<platform::ui::Text*>(ui("time_tx"))->getString(), "00:04:58");
    // Brings the total to 300.5 seconds, just past one full period, so exactly one point is added.
    runFor(298.5);
    EXPECT_EQ(records->powerNow, 28);
    EXPECT_EQ(text("power_bg"), "28/30");
}

TEST_F(HubTest, InfinitePowerHidesTheTimerUntilItEnds)
{
    enterHub();
    auto* power = ui("power_bg")->getChildByName<platform::ui::Text>("text");
    // Read before the period opens, as both the shift and the way back are measured from it.
    const float home = power->getPositionX();
    // Two items open the same period: the label moves once, and back once at its end.
    hub->uilayer->openInfinitePower(3);
    hub->uilayer->openInfinitePower(3);
    EXPECT_FLOAT_EQ(power->getPositionX(), home + 12.0f);
    EXPECT_TRUE(records->infinite);
    EXPECT_FALSE(ui("power_bg")->getChildByName("add")->isVisible());
    EXPECT_FALSE(ui("time_bg")->isVisible());
    // The second item does not lengthen the period to six seconds: after one second two are left,
    // and at 3.5 seconds it is over.
    runFor(1.0);
    EXPECT_EQ(power->getString(), "00:00:02");
    EXPECT_NE(ui("power_bg")->getChildByName("img")->getChildByName("infinImg"), nullptr);
    runFor(2.5);
    EXPECT_FALSE(records->infinite);
    EXPECT_EQ(power->getString(), "30/30");
    EXPECT_FLOAT_EQ(power->getPositionX(), home);
    EXPECT_EQ(ui("power_bg")->getChildByName("img")->getChildByName("infinImg"), nullptr);
}

// The task badge takes a number and not a flag: 3 shows it and 0 hides it again.
TEST_F(HubTest, BadgesFollowTheirEvents)
{
    enterHub();
    for (auto owner : {"sign_bt", "task", "mode2", "mail_bt"})
        EXPECT_FALSE(badge(owner)->isVisible()) << owner;
    G_event->send("setSignInTips", true);
    G_event->send("dayTaskTipsView", 3);
    G_event->send("setRankTips", true);
    G_event->send("setMailTips", true);
    for (auto owner : {"sign_bt", "task", "mode2", "mail_bt"})
        EXPECT_TRUE(badge(owner)->isVisible()) << owner;
    G_event->send("dayTaskTipsView", 0);
    EXPECT_FALSE(badge("task")->isVisible());
    G_event->send("carnivalTipsView", true); // no carnival entry: ignored
}

// Time is checked on both sides of the minute, at 59 and at 60.5 seconds. After a video is watched
// the wait is longer: the offer is back when 301 seconds have passed.
TEST_F(HubTest, TheVideoOfferShowsAfterAMinuteAndASecondWatchReplacesThePoll)
{
    qz.onNotNetState = true;
    enterHub();
    auto* layer = hub->uilayer.get();
    EXPECT_FALSE(layer->isPolling() ? shown("video") : true);
    runFor(59.0);
    EXPECT_FALSE(shown("video"));
    runFor(1.5);
    EXPECT_TRUE(shown("video")) << "offline: no count, so the offer shows";
    EXPECT_FALSE(layer->isPolling());

    // Sent twice on purpose. The second event has to replace the running poll; if it added
    // another, the layer would stand in the update list twice and the count below would be 2.
    G_event->send("isVideoShow");
    G_event->send("isVideoShow");
    EXPECT_FALSE(shown("video"));
    int polls = 0;
    for (auto* obj : AllUpdateObj())
        polls += obj == static_cast<Updatable*>(layer) ? 1 : 0;
    EXPECT_EQ(polls, 1);
    runFor(301.0);
    EXPECT_TRUE(shown("video"));
}

// The reply's number is one above the videos watched, so 6 means 5. At five the layer stops
// polling, and 70 seconds is well past the minute after which the offer would otherwise appear.
TEST_F(HubTest, FiveVideosWatchedHidesTheOfferForGood)
{
    enterHub();
    reply(245, ok(Value{{"main", 6}}));
    EXPECT_EQ(hub->uilayer->videoFre, 5);
    EXPECT_FALSE(hub->uilayer->isPolling());
    runFor(70.0);
    EXPECT_FALSE(shown("video"));
}

TEST_F(HubTest, TheActivityColumnFollowsTheOpenActivities)
{
    enterHub();
    int bossEnds = 0;
    G_event->add("worldBossAcTimeEnd", [&](const EventArgs&) { ++bossEnds; });
    // The second argument is the time left in seconds: the boss runs out within the 3 seconds
    // below, while the carnival stays.
    qz.G_activity->addActivity(C_::activityType::worldBoss, 2);
    qz.G_activity->addActivity(C_::activityType::carnival, 100);
    auto* column = hub->uilayer->node->getChildByName("activity_column");
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->getChildrenCount(), 2u);
    ASSERT_NE(hub->uilayer->tips_carnival, nullptr);
    G_event->send("carnivalTipsView", true);
    EXPECT_TRUE(hub->uilayer->tips_carnival->isVisible());

    runFor(3.0);
    EXPECT_EQ(bossEnds, 1);
    EXPECT_EQ(column->getChildrenCount(), 1u) << "the ended world boss leaves the column";

    // An empty set of activities clears the column. The layer's pointer to the carnival badge must
    // become null with it, as the badge node has gone with its entry.
    G_event->send("updateActivityShow", Value::object());
    EXPECT_EQ(column->getChildrenCount(), 0u);
    EXPECT_EQ(hub->uilayer->tips_carnival, nullptr);
    G_event->send("carnivalTipsView", true); // the badge is gone: ignored
}

// At the town's start the column stands clear of the ranking building, of the power bar's
// countdown and of itself: no entry's button or clock overlaps another's.
TEST_F(HubTest, TheActivityColumnCoversNothingAtTheTownsStart)
{
    enterHub();
    records->powerNow = 20; // below the maximum the power countdown shows under the power bar
    hub->uilayer->updatePower();
    qz.G_activity->addActivity(C_::activityType::worldBoss, 600);
    qz.G_activity->addActivity(C_::activityType::carnival, 600);
    runFor(1.0);
    // Takes the node's own box through all its parents to scene coordinates, so nodes from
    // different branches, scaled or moved, can be compared.
    auto worldBox = [](const platform::Node& n) {
        return n.getNodeToWorldTransform().apply(platform::Rect({0.0f, 0.0f}, n.getContentSize()));
    };
    std::vector<std::pair<std::string, platform::Rect>> boxes;
    for (const char* name : {"mode2", "power_bg", "time_bg", "player_info"}) {
        ASSERT_NE(ui(name), nullptr) << name;
        boxes.emplace_back(name, worldBox(*ui(name)));
    }
    auto* column = hub->uilayer->node->getChildByName("activity_column");
    ASSERT_NE(column, nullptr);
    ASSERT_EQ(column->getChildrenCount(), 2u);
    for (const auto& entry : column->getChildren()) {
        for (const char* part : {"activity_bt", "time_bg"}) {
            auto* node = entry->getChildByName(part);
            ASSERT_NE(node, nullptr) << entry->getName() << "/" << part;
            const platform::Rect box = worldBox(*node);
            for (const auto& [name, other] : boxes)
                EXPECT_FALSE(box.intersectsRect(other)) << entry->getName() << "/" << part << " covers " << name;
            EXPECT_GE(box.getMinX(), 0.0f) << entry->getName() << "/" << part << " is off the screen";
        }
        // Added only after both parts were checked. An entry's clock may touch its own button, but
        // the next entry is compared with both.
        for (const char* part : {"activity_bt", "time_bg"})
            boxes.emplace_back(entry->getName() + "/" + part, worldBox(*entry->getChildByName(part)));
    }
}

// Runs offline, where the start step never opens the sign-in layer, so the one opening counted
// comes from the tap.
TEST_F(HubTest, FeatureButtonsOpenTheirLayersAndTheDrawerToggles)
{
    qz.onNotNetState = true;
    enterHub();
    // Waits out the loading screen of about 1.8 seconds, which lies over the buttons.
    runFor(2.5);
    ASSERT_TRUE(tap("sign_bt"));
    EXPECT_EQ(SignInProbe::opened, 1);
    ASSERT_TRUE(tap("bag"));
    EXPECT_TRUE(log().contains("场景knapsack加载失败")) << "layers whose module is not loaded open nothing";

    EXPECT_FALSE(ui("right_up_bg")->isVisible());
    ASSERT_TRUE(tap("right_up_bt"));
    runFor(0.2);
    EXPECT_TRUE(ui("right_up_bg")->isVisible());
    EXPECT_TRUE(hub->uilayer->mask->isVisible());
    ASSERT_TRUE(tap("right_up_bt"));
    runFor(0.2);
    EXPECT_FALSE(ui("right_up_bg")->isVisible());
}

// The hero's pictures are larger than its building; every picture of its idle loop stays inside.
TEST_F(HubTest, TheHeroFigureStandsInsideItsBuilding)
{
    enterHub();
    auto* building = ui("mode11");
    ASSERT_NE(building, nullptr);
    ASSERT_NE(hub->uilayer->heroAction, nullptr);
    const auto size = building->getContentSize();
    const platform::Rect inside{0.0f, 0.0f, size.width, size.height};
    // Samples the idle loop over 1.2 seconds, since its pictures may differ in size and one that
    // fits proves nothing about the next.
    for (int step = 0; step < 12; ++step) {
        runFor(0.1);
        auto* picture = hub->uilayer->heroAction->getDisplay();
        ASSERT_NE(picture, nullptr);
        const auto box = picture->getContentSize();
        // The picture sits in another branch of the tree, so its corners go to scene coordinates
        // first and from there into the building's, where the building's box starts at zero.
        const auto low = building->convertToNodeSpace(picture->convertToWorldSpace({0.0f, 0.0f}));
        const auto high = building->convertToNodeSpace(picture->convertToWorldSpace({box.width, box.height}));
        EXPECT_TRUE(inside.containsPoint(low) && inside.containsPoint(high))
            << "picture from (" << low.x << ", " << low.y << ") to (" << high.x << ", " << high.y << ") in a "
            << size.width << " x " << size.height << " building";
        // Without a lower limit a figure scaled to almost nothing would pass. In a building 200
        // high the picture has to be at least 140 high.
        EXPECT_GE(high.y - low.y, size.height * 0.7f) << "fitted, not shrunk away";
    }
}

// At the left end only the right arrow shows, at the right end only the left one, and halfway
// both.
TEST_F(HubTest, TheTownsArrowsShowWhereItScrollsAndHideAtItsEnds)
{
    qz.onNotNetState = true;
    enterHub();
    auto* scroll = dynamic_cast<platform::ui::ScrollView*>(ui("ScrollView"));
    ASSERT_NE(scroll, nullptr);
    struct Case {
        float percent;
        bool left, right;
    };
    for (const Case& c : {Case{0.0f, false, true}, Case{50.0f, true, true}, Case{100.0f, true, false}}) {
        scroll->jumpToPercentHorizontal(c.percent);
        EXPECT_EQ(ui("left")->isVisible(), c.left) << "at " << c.percent << "%";
        EXPECT_EQ(ui("right")->isVisible(), c.right) << "at " << c.percent << "%";
    }
}

class WideHubTest : public HubTest {
protected:
    // A frame far wider than high, so that the town no longer fills the width.
    WideHubTest() : HubTest(platform::testing::HarnessOptions{.frameSize = {2800.0f, 640.0f}}) {}
};

// The free width is split evenly: with 2800 visible and a town 2400 wide, the view would start at
// 200. With nothing to scroll to, the direction is None and both arrows stay hidden.
TEST_F(WideHubTest, ATownNarrowerThanTheScreenIsCentredAndDoesNotScroll)
{
    enterHub();
    auto* scroll = dynamic_cast<platform::ui::ScrollView*>(ui("ScrollView"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getDirection(), platform::ui::ScrollView::Direction::None);
    const float visible = platform::Director::getInstance().getVisibleSize().width;
    EXPECT_NEAR(scroll->getPositionX(), (visible - scroll->getContentSize().width) / 2, 0.5);
    EXPECT_FALSE(ui("left")->isVisible());
    EXPECT_FALSE(ui("right")->isVisible());
}

} // namespace
} // namespace game
