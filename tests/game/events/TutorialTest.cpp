// The newcomer tutorial, the feature tutorials and the step view, on a stand-in hub scene with
// the shipped script (and a small trigger table where a case needs one).
#include <string>
#include <vector>

#include "EventsFixture.h"
#include "game/events/guideFunMgr.h"
#include "game/events/guideMgr.h"
#include "game/events/guideRows.h"
#include "game/events/guideView.h"
#include "platform/scene/Director.h"
#include "platform/services/FakeNativeHost.h"
#include "platform/storage/Storage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"

namespace game {
namespace {

// Lays what the hub lays for the tutorial: the mask, the skip button and its caption.
class HubStandIn : public GuideHost {
public:
    // Holds only a reference, so the scene must outlive this host.
    explicit HubStandIn(platform::Node& scene) : m_scene(scene) {}
    void createGuideMask() override
    {
        auto mask = platform::ui::Panel::create();
        m_scene.addChild(mask, C_::tiers::guide, "guideMask");
        // Every touch that begins is offered to the tutorial, and not taken.
        auto holder = platform::Node::create();
        // The listener sits above both the mask and a lifted control, so the tutorial also hears
        // touches that land on the control.
        m_scene.addChild(holder, C_::tiers::guide + 10, "guideListener");
        auto listener = std::make_shared<platform::TouchReceiver>();
        listener->hitTest = [](platform::Vec2) { return true; };
        listener->onBegan = [](const platform::Touch& t) {
            qz.G_guide->clickEvent(t.location);
            return true;
        };
        platform::Director::getInstance().getTouchDispatcher().addReceiver(*holder, listener);
        // Both start hidden. The caption appears while the current row can be skipped, and the
        // tests read that from its visibility.
        for (const char* name : {"skipGuideBt", "SkipGuideTx"}) {
            auto n = platform::Node::create();
            n->setVisible(false);
            m_scene.addChild(n, C_::tiers::guide + 10, name);
        }
    }
    // Takes away the mask and the touch listener, so that later taps no longer reach the tutorial.
    // The skip button and its caption stay on the scene.
    void guideEnd() override
    {
        m_scene.removeChildByName("guideMask");
        m_scene.removeChildByName("guideListener");
        ++ends;
    }
    // Number of times the tutorial told its host that it ended; a call made after the end must not
    // raise it.
    int ends = 0;

private:
    platform::Node& m_scene;
};

class TutorialTest : public testing::EventsTest {
protected:
    void SetUp() override
    {
        EventsTest::SetUp();
        native = std::make_shared<platform::services::FakeNativeHost>();
        native->setAutoAnswer("");
        platform::services::Services::setNativeHost(native);
        host = std::make_shared<HubStandIn>(*scene);
        guideMgr::setHost(host);
        // A copy of the whole table, which TearDown puts back after this fixture and single tests
        // have replaced it.
        m_index = *cfg.getAllData(cfg.fileName.guideFuncConfig);
        // Stage 1's guided swaps as a battle tutorial.
        Value index = m_index;
        index.push_back(Value{{"Id", 99}, {"Type", "point_battle"}, {"Value", 1}, {"Index", 3001}});
        cfg.setTable(cfg.fileName.guideFuncConfig, index);
        // The hub's start button, which the tutorial highlights.
        startBt = platform::ui::Button::create();
        startBt->setContentSize({200, 80});
        // The tests that press this button tap at this same point.
        startBt->setPosition(568, 100);
        scene->addChild(startBt, 5, "start_game_bt");
        // A press goes to click_button(), while the touch listener passes the same touch to
        // clickEvent(). One tap on the button can therefore reach the tutorial by two ways.
        game::buttonClick(startBt.get(), [](platform::ui::Widget&) { qz.G_guide->click_button(); });
    }
    // The table is restored and the host released before the base tears down, since the host
    // refers to the base's scene.
    void TearDown() override
    {
        cfg.setTable(cfg.fileName.guideFuncConfig, m_index);
        guideMgr::setHost({});
        EventsTest::TearDown();
    }

    /// The tutorial armed at that progress value and started by the hub.
    void startAt(long long progress)
    {
        // The progress has to be asked for and answered before the start, because the answer
        // decides whether the tutorial runs and at which row: 1 leads to row 1001, and 105 to row
        // 1016.
        qz.G_guide->initServerData();
        reply(242, ok(Value{{"val", progress}}));
        qz.G_guide->startGide();
    }
    // Gives 0 when no row is current.
    static long long current() { return qz.G_guide->curGuideId.value_or(0); }
    platform::Node* onScene(std::string_view name) const { return scene->getChildByName(name); }
    // Collects the steps reported to the native side since m_seen. Payloads that do not parse, or
    // that are not guide reports, are passed over without an exception, and steps are turned into
    // text so that numbers and "end" can be compared alike.
    std::vector<std::string> nativeSteps() const
    {
        std::vector<std::string> steps;
        const auto& all = native->getPayloads();
        for (std::size_t i = m_seen; i < all.size(); ++i)
            if (const auto& p = all[i]; true)
                if (auto v = Value::parse(p, nullptr, false); v.is_object() && v.value("act", "") == "guide")
                steps.push_back(toText(v["step"]));
        return steps;
    }
    // Gives the shared row itself, not a copy, so a change made here is what the tutorial reads
    // when it next shows that row. The id must exist, as the pointer is not checked.
    static Value& row(long long id) { return *guideRows::getInstance()->row(id); }

    std::shared_ptr<platform::services::FakeNativeHost> native;
    std::shared_ptr<HubStandIn> host;
    std::shared_ptr<platform::ui::Button> startBt;

    // Index of the first payload that nativeSteps() still looks at; moving it forward hides
    // reports already checked.
    std::size_t m_seen = 0;

private:
    Value m_index;
};

using newcomerTutorial = TutorialTest;
using featureTutorial = TutorialTest;
using tutorialView = TutorialTest;

// --- newcomer tutorial ----------------------------------------------------------------------

TEST_F(newcomerTutorial, FinishedOrFailedProgressLeavesItOffAndTheHubStartReportsEnd)
{
    // The three answers are a finished tutorial (-1), a failed request and a value that is not a
    // number. The result must be the same for each: no tutorial and no mask.
    for (const Value& answer : {ok(Value{{"val", -1}}), Value{{"retStatus", 0}}, ok(Value{{"val", "x"}})}) {
        qz.G_guide->initServerData();
        reply(242, answer);
        EXPECT_FALSE(qz.isGuide) << answer.dump();
        EXPECT_EQ(onScene("guideMask"), nullptr) << answer.dump();
        EXPECT_TRUE(nativeSteps().empty()) << "the progress reply ends silently: " << answer.dump();
        // The hub starts the tutorial whether or not one is armed, and with none armed that call
        // is what reports the end.
        qz.G_guide->startGide();
        runFrames(1);
        ASSERT_FALSE(nativeSteps().empty());
        EXPECT_EQ(nativeSteps().back(), "end");
        // Without this the "end" of one answer would break the silence expected after the next.
        m_seen = native->getPayloads().size();
    }
}

TEST_F(newcomerTutorial, TheFirstRunShowsReportsAndSkipsToItsFirstUnskippableRow)
{
    startAt(1);
    runFrames(1);
    EXPECT_TRUE(qz.isGuide);
    ASSERT_NE(onScene("guideMask"), nullptr);
    EXPECT_EQ(onScene("guideMask")->getLocalZOrder(), C_::tiers::guide);
    EXPECT_TRUE(log().contains("guide row 1001"));
    EXPECT_TRUE(log().contains("guide report 1"));
    EXPECT_TRUE(onScene("SkipGuideTx")->isVisible());
    EXPECT_EQ(onScene("skipGuideBt")->getOpacity(), 0) << "only the caption shows; the button takes the tap";
    tapAt({500, 300});
    EXPECT_EQ(current(), 1002) << "a tap on the mask advances a dialogue";
    // The skip starts at 1002 and passes over 1003 and 1004, stopping at 1005 because that row has
    // a trigger event.
    qz.G_guide->skipGuide();
    EXPECT_TRUE(log().contains("guide skip to 1005"));
    EXPECT_EQ(current(), 1005);
    EXPECT_FALSE(onScene("SkipGuideTx")->isVisible()) << "a row with a trigger event cannot be skipped";
    qz.G_guide->skipGuide();
    EXPECT_TRUE(log().contains("不可跳过"));
    EXPECT_EQ(current(), 1005);
    // Row 1005 saves its progress; skipped rows 1003 and 1004 were not reported.
    EXPECT_EQ(platform::Storage::getInstance().getString("guide"), "2");
    ASSERT_EQ(sent(243).size(), 1u);
    EXPECT_EQ(sent(243)[0], (Value{{"pid", 2}}));
    // Rows 1001 and 1002 each report 1, and row 1005 reports 2.
    EXPECT_EQ(nativeSteps(), (std::vector<std::string>{"1", "1", "2"}));
}

TEST_F(newcomerTutorial, AWaitingRowShowsOnlyOnItsOwnEventWithTheMaskBackAt700)
{
    startAt(1);
    // Jumps straight to the row before the waiting one, so that next() enters the wait as play
    // does.
    qz.G_guide->changeGuideId(1005);
    qz.G_guide->startGide();
    qz.G_guide->next(); // leaving 1005 opens the nickname panel under a lowered mask
    EXPECT_EQ(onScene("guideMask")->getLocalZOrder(), C_::tiers::showLayer - 1);
    EXPECT_EQ(current(), 1006);
    EXPECT_EQ(qz.G_guide->curWaitEvent, "name_selected");
    EXPECT_EQ(qz.G_guide->curView, nullptr);
    EXPECT_FALSE(onScene("SkipGuideTx")->isVisible());
    // The empty name is tried as well, since an event without a name must not count as the awaited
    // one.
    for (auto other : {"choose_role", "gxhd_hided", ""})
        qz.G_guide->triggerChgEvent(other);
    qz.G_guide->click_button();
    tapAt({500, 300});
    EXPECT_EQ(qz.G_guide->curWaitEvent, "name_selected") << "nothing but its event moves a waiting row";
    EXPECT_FALSE(log().contains("guide row 1006"));
    qz.G_guide->triggerChgEvent("name_selected");
    // The mask was lowered to let the nickname panel be used; once the event has come it must
    // cover the hub again.
    EXPECT_EQ(onScene("guideMask")->getLocalZOrder(), C_::tiers::guide);
    EXPECT_TRUE(log().contains("guide row 1006"));
    EXPECT_NE(qz.G_guide->curView, nullptr);
    // Started again before a restart, the row no longer waits.
    qz.G_guide->changeGuideId(1006);
    qz.G_guide->startGide();
    EXPECT_TRUE(qz.G_guide->curWaitEvent.empty());
}

TEST_F(newcomerTutorial, StageOneLostResumesAtRow24AndWonSaves104)
{
    startAt(3);
    qz.G_guide->changeGuideId(1011);
    qz.G_guide->startGide();
    // The wait has to be in force before the row is changed, because it is the wait for this event
    // that later starts row 24.
    ASSERT_EQ(qz.G_guide->curWaitEvent, "gxhd_hided");
    // Lost: the lose panel makes row 24 current; the after-battle event starts it.
    qz.G_guide->changeGuideId(24);
    qz.G_guide->triggerChgEvent("gxhd_hided");
    EXPECT_TRUE(log().contains("guide row 24"));
    EXPECT_EQ(row(1011).value("ExecCondition", ""), "gxhd_hided") << "the waiting row keeps its own condition";
    // Won: the reward panel saves 104.
    qz.G_guide->disRecord(104);
    EXPECT_EQ(platform::Storage::getInstance().getString("guide"), "104");
    // Looks at the last save only, since rows shown earlier may have saved progress of their own.
    EXPECT_EQ(sent(243).back(), (Value{{"pid", 104}}));
    qz.G_guide->guideEnd(true);
    const auto before = sent(243).size();
    qz.G_guide->disRecord(104);
    EXPECT_EQ(sent(243).size(), before) << "an ended tutorial saves nothing";
}

TEST_F(newcomerTutorial, SkippingTheLastRunSavesFinishedAndAnEndedTutorialIgnoresTaps)
{
    startAt(105);
    EXPECT_EQ(current(), 1016);
    // Finished is saved at the start of the last run, so a player who leaves during it is not
    // taken through the tutorial again.
    EXPECT_EQ(sent(243).back(), (Value{{"pid", -1}})) << "the last run's first row saves -1 when shown";
    // No row that forbids skipping is left after 1016, so the skip runs through to the end instead
    // of stopping.
    qz.G_guide->skipGuide();
    EXPECT_TRUE(log().contains("guide skip to end"));
    EXPECT_FALSE(qz.isGuide);
    EXPECT_EQ(nativeSteps().back(), "end");
    EXPECT_EQ(host->ends, 1);
    EXPECT_EQ(onScene("guideMask"), nullptr);
    // Later taps, presses and skips walk nothing.
    log().clear();
    // The skip must give up before it looks for a row; even the message that a row cannot be
    // skipped would show it had gone on.
    qz.G_guide->skipGuide();
    qz.G_guide->clickEvent({10, 10});
    qz.G_guide->click_button();
    EXPECT_FALSE(log().contains("guide row"));
    EXPECT_FALSE(log().contains("不可跳过"));
    EXPECT_EQ(host->ends, 1);
}

TEST_F(newcomerTutorial, OneTouchOnATapAnywhereControlAdvancesOneStep)
{
    auto& start = startBt;
    startAt(3);
    // The number before the colon is the style and the rest is the control's name. The row is
    // changed before it starts because the style is read when it is shown.
    row(1009)["Who"] = "1:start_game_bt"; // tap-anywhere style
    qz.G_guide->changeGuideId(1009);
    qz.G_guide->startGide();
    ASSERT_EQ(start->getParent(), scene.get()) << "the control is lifted onto the scene";
    // One above the mask, so that the control can be pressed while the mask covers the hub.
    EXPECT_EQ(start->getLocalZOrder(), C_::tiers::guide + 1);
    // This tap reaches both the button and the listener. If both advanced the tutorial, row 1010
    // would be passed over as well.
    tapAt({568, 100});
    EXPECT_EQ(current(), 1010) << "the press and the mask's touch were one step";
    EXPECT_EQ(start->getParent(), scene.get());
    // The button was a child of the scene from the start, so its z is what tells that it was put
    // back.
    EXPECT_EQ(start->getLocalZOrder(), 5) << "back at its own z";

    // Arrow or finger style: only the control's own press advances.
    row(1009)["Who"] = "3:start_game_bt";
    qz.G_guide->changeGuideId(1009);
    qz.G_guide->startGide();
    // Misses the control, which in the tap-anywhere style would have been enough to advance.
    tapAt({100, 500});
    EXPECT_EQ(current(), 1009);
    tapAt({568, 100});
    EXPECT_EQ(current(), 1010);
}

// --- feature tutorials ----------------------------------------------------------------------

TEST_F(featureTutorial, TriggersByTypeValueAndIndex)
{
    // A small table replaces the shipped one. It includes a value stored as text, an index of -1
    // and an index that has no row.
    cfg.setTable(cfg.fileName.guideFuncConfig, Value::array({
        Value{{"Id", 1}, {"Type", "partner_num"}, {"Value", 2}, {"Index", 2001}},
        Value{{"Id", 2}, {"Type", "stage_use_item"}, {"Value", "4"}, {"Index", 2101}},
        Value{{"Id", 3}, {"Type", "point_battle"}, {"Value", 1}, {"Index", 3001}},
        Value{{"Id", 4}, {"Type", "point_battle"}, {"Value", 7}, {"Index", -1}},
        Value{{"Id", 5}, {"Type", "point_battle"}, {"Value", 8}, {"Index", 999999}},
    }));
    int ended = 0;
    G_event->add("guideFuncEnd", [&](const EventArgs&) { ++ended; });
    const struct {
        const char* type;
        long long value;
        bool answer;
        std::optional<long long> first; // the run's current row, none when it ended at once
    } cases[] = {
        {"partner_num", 1, false, {}},    {"partner_num", 2, true, 2001}, {"partner_num", 3, false, {}},
        {"stage_use_item", 4, true, 2101}, {"point_battle", 1, true, 3001}, {"point_battle", 2, false, {}},
        {"point_battle", 7, true, {}},     {"point_battle", 8, true, {}},   {"change_card", 2, false, {}},
    };
    for (const auto& c : cases) {
        auto& f = *qz.G_guideFunc;
        // Clears what the case before left, so that the current row can only come from this
        // trigger.
        f.curGuideId.reset();
        const int endedBefore = ended;
        EXPECT_EQ(f.judgeTrigger(c.value, c.type), c.answer) << c.type << " " << c.value;
        EXPECT_EQ(f.curGuideId, c.first) << c.type << " " << c.value;
        const bool laid = onScene("guideFunMask") != nullptr;
        EXPECT_EQ(laid, c.first.has_value()) << c.type << " " << c.value;
        if (c.answer && !c.first) {
            EXPECT_EQ(ended, endedBefore + 1) << "an entry without a row ends its run at once";
            f.startGide();
            EXPECT_FALSE(log().contains("feature guide row")) << "and its start shows nothing";
        }
        if (laid) {
            EXPECT_EQ(onScene("guideFunMask")->getLocalZOrder(), C_::tiers::guide);
            // Ends the run so that its mask is not found in the next case. This also raises the
            // counter, which is why endedBefore is taken anew for each case.
            f.guideEnd();
        }
    }
}

TEST_F(featureTutorial, ARunRecordsItsNameAtTheEndAndAgainOnEveryLaterEnd)
{
    // The view for row 2101 waits for the stage panel to open, so nothing is looked up until the
    // event below is sent.
    ASSERT_TRUE(qz.G_guideFunc->judgeTrigger(4, "stage_use_item"));
    qz.G_guideFunc->startGide();
    EXPECT_TRUE(log().contains("feature guide row 2101"));
    // The stage panel has no item_lock_1 here: the view ends the run, recording it.
    G_event->send("openViewEndstage");
    EXPECT_FALSE(qz.G_guideFunc->isOnGuide());
    EXPECT_EQ(onScene("guideFunMask"), nullptr);
    ASSERT_EQ(sent(243).size(), 1u);
    // The same request carries both kinds of progress: fid with the name of a feature run, pid
    // with a step of the newcomer tutorial.
    EXPECT_EQ(sent(243)[0], (Value{{"fid", "stage_use_item"}}));
    EXPECT_FALSE(qz.G_guide->judgeIsCanFuncGuide("stage_use_item"));
    // A battle's exit ends again: the same name goes again.
    qz.G_guideFunc->guideEnd();
    EXPECT_EQ(sent(243).size(), 2u);
    // The name is stored twice. The list keeps duplicates, so its length is not the number of
    // different tutorials finished.
    EXPECT_EQ(qz.G_guide->funcGuidePr, (std::vector<std::string>{"stage_use_item", "stage_use_item"}));
}

TEST_F(featureTutorial, AnItemCardIgnoresTapsAndAWaitOnEliminateShowsAfterTheTurn)
{
    // The trigger comes from the entry SetUp adds, which leads to row 3001; the test then moves on
    // to the rows it has changed.
    ASSERT_TRUE(qz.G_guideFunc->judgeTrigger(1, "point_battle"));
    row(3002)["Type"] = 4;
    row(3002)["Who"] = "2:203001";
    // Set before 3002 is closed, because the next row's condition is read on leaving the current
    // one.
    row(3003)["ExecCondition"] = "eliminate";
    qz.G_guideFunc->curGuideId = 3002;
    qz.G_guideFunc->startGide();
    runFor(0.5);
    auto* panel = onScene("guideFunMask")->findByName<platform::ui::Panel>("mask");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getBackGroundColorOpacity(), 160) << "the item card dims the feature mask";
    tapAt({30, 30});
    EXPECT_EQ(*qz.G_guideFunc->curGuideId, 3002);
    // The card's own exit button is the way on. It leads to row 3003, which becomes current but is
    // not shown until its event comes.
    ASSERT_TRUE(tap("exit_bt"));
    EXPECT_EQ(*qz.G_guideFunc->curGuideId, 3003);
    EXPECT_EQ(qz.G_guideFunc->curWaitEvent, "eliminate");
    qz.G_guideFunc->triggerChgEvent("eliminate");
    EXPECT_TRUE(log().contains("feature guide row 3003"));
}

TEST_F(featureTutorial, ASecondRunEndsTheFirstAndTheMaskLeavesTheSceneItWasLaidOn)
{
    ASSERT_TRUE(qz.G_guideFunc->judgeTrigger(1, "point_battle"));
    qz.G_guideFunc->startGide();
    auto firstView = qz.G_guideFunc->curView;
    ASSERT_NE(firstView, nullptr);
    int ended = 0;
    G_event->add("guideFuncEnd", [&](const EventArgs&) { ++ended; });
    // The second trigger comes while the first run is still going. The old run must be ended
    // before the new mask is laid, or two masks would lie on the scene.
    ASSERT_TRUE(qz.G_guideFunc->judgeTrigger(2, "partner_num"));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(qz.G_guideFunc->curView, nullptr) << "the first run's step is gone";
    int masks = 0;
    for (const auto& child : scene->getChildren())
        masks += child->getName() == "guideFunMask";
    EXPECT_EQ(masks, 1);
    EXPECT_EQ(*qz.G_guideFunc->curGuideId, 2001);

    // Another scene runs now; ending still takes the mask off the first.
    auto other = std::make_shared<platform::Scene>();
    // The running scene is no longer the one that has the mask, so the end must go by the scene
    // the mask was laid on and not ask which one is running.
    platform::Director::getInstance().pushScene(other);
    runFrames(2);
    qz.G_guideFunc->guideEnd();
    EXPECT_EQ(onScene("guideFunMask"), nullptr);
    EXPECT_EQ(onScene("guideFunListener"), nullptr);
}

// --- step view ------------------------------------------------------------------------------

TEST_F(tutorialView, DialoguesCloseAfterThreeSecondsOrOnATapAndSomeHaveNoBackdrop)
{
    startAt(1);
    runFor(2.9);
    EXPECT_EQ(current(), 1001);
    runFor(0.2);
    EXPECT_EQ(current(), 1002) << "auto close";
    tapAt({500, 300});
    EXPECT_EQ(current(), 1003) << "a tap closes it before the timer";
    runFor(2.0);
    EXPECT_EQ(current(), 1003) << "the tapped step's timer was cancelled";
    // Ends the running tutorial first; otherwise its own dialogue nodes would be found by name in
    // the checks below.
    qz.G_guide->guideEnd(true);
    for (long long id : {1003LL, 1006LL, 26LL, 30LL, 31LL, 32LL, 1001LL, 24LL}) {
        auto view = guideView::create({}, guideRows::getInstance());
        // Makes each row a dialogue whatever its type in the script, so that only the id decides
        // about the backdrop.
        row(id)["Type"] = 1;
        view->show(id);
        const bool bare = id != 1001 && id != 24;
        EXPECT_EQ(scene->findByName("guide_bg") == nullptr, bare) << "row " << id;
        EXPECT_EQ(scene->findByName("guide_bar_top") == nullptr, bare) << "row " << id;
        EXPECT_NE(scene->findByName("panel_1"), nullptr) << "row " << id;
        // Clears this view's nodes so that the next id is checked on an empty scene.
        view->guideEnd();
        EXPECT_EQ(scene->findByName("panel_1"), nullptr) << "row " << id;
    }
}

TEST_F(tutorialView, ALiftedControlGoesBackOnlyIntoAParentThatStillExists)
{
    // Takes the fixture's button off, so that the name start_game_bt leads to the one laid below.
    startBt->removeFromParent();
    auto parent = platform::Node::create();
    scene->addChild(parent, 20);
    // Kept for comparing addresses only; it is not followed after the parent is gone in the last
    // round.
    platform::Node* parentAt = parent.get();
    auto control = platform::ui::Button::create();
    control->setPosition(40, 50);
    parent->addChild(control, 3, "start_game_bt");
    row(1009)["Type"] = 2;
    row(1009)["Who"] = "2:start_game_bt";

    // Three states of the old parent: unchanged, hidden, and destroyed. Hidden still counts as
    // existing, so the control goes back with its z and position. Destroyed leaves it without a
    // parent.
    for (int round = 0; round < 3; ++round) {
        auto view = guideView::create({}, guideRows::getInstance());
        view->show(1009);
        ASSERT_EQ(control->getParent(), scene.get());
        EXPECT_TRUE(row(1009).contains("x"));
        if (round == 1)
            parent->setVisible(false); // its layer closed meanwhile
        if (round == 2) {
            parent->removeFromParent(); // its layer is gone
            // Drops the last reference held here, so the view has to notice that the parent is
            // gone before it hands the control back.
            parent.reset();
        }
        view->guideEnd();
        if (round < 2) {
            EXPECT_EQ(control->getParent(), parentAt) << "round " << round;
            EXPECT_EQ(control->getLocalZOrder(), 3);
            EXPECT_EQ(control->getPosition().x, 40);
            EXPECT_EQ(control->getPosition().y, 50);
        } else {
            EXPECT_EQ(control->getParent(), nullptr) << "never left on top of the scene";
        }
    }
}

TEST_F(tutorialView, TwoViewsWaitingOnOneEventEachDropOnlyTheirOwnListener)
{
    auto stage = std::make_shared<base_layer>();
    stage->ctor(std::string(C_::layerName::stage));
    scene->addChild(stage, C_::tiers::norLayer);
    // The view finds a layer through this registry and its control through the layer's node table,
    // so the test fills in both by hand.
    qz.layers[std::string(C_::layerName::stage)] = stage;
    auto startBt = platform::ui::Button::create();
    stage->addChild(startBt, 1, "start_bt");
    stage->nodeAr_["start_bt"] = startBt.get();
    int others = 0;
    // Stands for a listener that belongs to neither view and must outlast both of them.
    G_event->add("openViewEndstage", [&](const EventArgs&) { ++others; });

    row(1010)["Type"] = 2;
    auto first = guideView::create({}, guideRows::getInstance());
    auto second = guideView::create({}, guideRows::getInstance());
    first->show(1010);
    second->show(2101); // item_lock_1, missing: ends its owner (none here)
    EXPECT_TRUE(first->isWaitingForLayer());
    EXPECT_TRUE(second->isWaitingForLayer());
    EXPECT_EQ(first->liftedControl(), nullptr) << "nothing before the layer has opened";
    // One send serves both waits. Each view drops its listener during this delivery, and that must
    // not cost the other view or the counter its turn.
    G_event->send("openViewEndstage");
    EXPECT_FALSE(first->isWaitingForLayer());
    EXPECT_FALSE(second->isWaitingForLayer()) << "the other view heard the same event";
    EXPECT_EQ(first->liftedControl(), startBt);
    EXPECT_EQ(others, 1);
    G_event->send("openViewEndstage");
    EXPECT_EQ(others, 2) << "the screen's own listener is still there";
    // Ending the first view must put the lifted button back on the stage layer, not leave it on
    // the scene.
    first->guideEnd();
    second->guideEnd();
    EXPECT_EQ(startBt->getParent(), stage.get());
}

TEST_F(tutorialView, TheFirstStoryOffersSkipOnlyAfterItsLastPicture)
{
    startAt(1);
    qz.G_guide->changeGuideId(1004);
    qz.G_guide->startGide();
    // Ordinary dialogues show the caption as soon as they start. This row holds it back until
    // somewhere between half a second and one second in.
    EXPECT_FALSE(onScene("SkipGuideTx")->isVisible());
    runFor(0.5);
    EXPECT_FALSE(onScene("SkipGuideTx")->isVisible());
    runFor(0.5);
    EXPECT_TRUE(onScene("SkipGuideTx")->isVisible());
    // Brings the total to four seconds, well past the three at which a dialogue closes by itself.
    runFor(3.0);
    EXPECT_EQ(current(), 1004) << "no auto close; it waits for a tap";
    tapAt({500, 300});
    EXPECT_EQ(current(), 1005);
    EXPECT_EQ(onScene("guide_img_1"), nullptr);
}

TEST_F(tutorialView, AForcedSwapIsHandedToTheBattleAsNumbers)
{
    Value asked;
    // Copies the argument only if it is a Value; with no event, or another type, asked stays null
    // and the comparison fails.
    G_event->add("trigger_guide", [&](const EventArgs& a) {
        if (auto* v = a.get<Value>(0))
            asked = *v;
    });
    auto view = guideView::create({}, guideRows::getInstance());
    row(3002)["Type"] = 5;
    // The event is sent within show() itself, so the listener has to be in place first and no
    // frame needs to run.
    view->show(3002);
    // The swap goes from (1, 7) to its neighbour (2, 7). The comparison also checks the types: the
    // text "1" would not equal the number 1.
    EXPECT_EQ(asked, (Value{{"type", "elimin"}, {"x", 1}, {"y", 7}, {"tx", 2}, {"ty", 7}}));
    view->guideEnd();
}

} // namespace
} // namespace game
