// Daily tasks and the carnival: counting from the game's events, badges, the two layers' rows,
// claims, go-to and milestones.
#include "EventsFixture.h"
#include "game/events/activityMgr.h"
#include "game/events/carnivalView.h"
#include "game/events/taskData.h"
#include "game/events/taskView.h"
#include "game/link/Proto.h"
#include "game/layers/CountdownMgr.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Director.h"
#include "platform/ui/Button.h"

namespace game {
namespace {

// Loads daily and carnival tasks from replies built with entry, then drives them with game events
// and taps. taskData holds both lists and does the counting; the badges come back as events, and
// the two layers show the lists as sorted rows whose buttons claim a reward or lead to where the
// task advances. Loading must come before the layer opens, since its rows are built from the
// lists. Tests that change a list directly have to ask for the badge again.
Value entry(long long id, long long num, int status = 0)
{
    return Value{{"ptTaskId", id}, {"ptCurProcess", num}, {"ptStatus", status}};
}

// Serves both suites through the two aliases below it. It listens for the badge and button events
// and keeps the last value of each.
class TaskFixture : public testing::EventsTest {
protected:
    void SetUp() override
    {
        EventsTest::SetUp();
        G_event->add("dayTaskTipsView", [this](const EventArgs& a) { dayBadge = a.num<int>(0); });
        G_event->add("carnivalTipsView", [this](const EventArgs& a) { carnivalBadge = a.num<bool>(0); });
        G_event->add("carnivalButtonView", [this](const EventArgs& a) { carnivalButton = a.num<bool>(0); });
        G_event->add("updateActivityShow", [](const EventArgs&) {});
    }
    /// Both lists as the server gives them.
    void load(Value daily, Value carnival = Value::array(), long long claimed = 0, Value milestones = Value::array())
    {
        taskData::getInstance()->initServerData();
        reply(Proto::task::info, ok(std::move(daily)));
        reply(Proto::task::carnivalInfo, ok(Value{{"list", std::move(carnival)}, {"curround", 2},
            {"finishedTaskNum", claimed}, {"alreadyTakeAwards", std::move(milestones)}}));
    }
    // Looks through the daily list first, then the carnival's. An id in neither gives -1, which
    // cannot be taken for a task that has counted nothing.
    static long long num(long long id)
    {
        auto d = taskData::getInstance();
        for (const auto* list : {&d->dayTask, &d->carnivalTask})
            for (const auto& t : *list)
                if (t.id == id)
                    return t.num;
        return -1;
    }
    /// The rows' task ids top down, with their states.
    template <class View>
    std::vector<std::pair<long long, taskRows::State>> order(View& v, taskData::Kind kind)
    {
        auto d = taskData::getInstance();
        const auto& list = kind == taskData::Kind::dayTask ? d->dayTask : d->carnivalTask;
        // Works on a copy, so sorting leaves the view's own rows alone. The y axis points up, so
        // the largest y is the top row.
        auto rows = v.rows().rows;
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.node->getPositionY() > b.node->getPositionY(); });
        std::vector<std::pair<long long, taskRows::State>> out;
        // A row's index counts from 1 in the task list and does not change with the row's position
        // on screen, hence the - 1.
        for (const auto& r : rows)
            out.emplace_back(list[static_cast<std::size_t>(r.index - 1)].id, r.state);
        return out;
    }
    // Taps where the button really is, so the touch takes the same way as a player's. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    void tapRowButton(const taskRows::Row& row)
    {
        auto* bt = row.node->getChildByName<platform::ui::Widget>("draw_bt");
        ASSERT_TRUE(bt && bt->isVisible());
        tapAt(bt->getWorldCenter());
    }

    // -1 and the empty optionals mean that no event has come yet, which keeps "never sent" apart
    // from 0 and false.
    int dayBadge = -1;
    std::optional<bool> carnivalBadge;
    std::optional<bool> carnivalButton;
};

using Task = TaskFixture;
using Carnival = TaskFixture;

TEST_F(Task, EventsCountTheTasksOfTheirTypeInBothLists)
{
    load(Value::array({entry(1, 0), entry(2, 0), entry(3, 0), entry(4, 0), entry(7, 0), entry(6, 0)}),
        Value::array({entry(102, 0), entry(105, 0), entry(104, 0)}));
    // One event carries several items, and each task takes only its own: task 1 gets the 4 of
    // 301001 and task 102, in the other list, gets the 9 of 301002.
    G_event->send("collectTask", Value{{"301001", 4}, {"301002", 9}});
    G_event->send("useItemTask", Value{{"id", 202001}, {"num", 1}});
    G_event->send("useItemTask", Value{{"id", 203001}, {"num", 2}});
    G_event->send("passStageTask");
    G_event->send("passTypeStageTask", Value(3));
    G_event->send("passTypeStageTask", Value(1));
    G_event->send("watchVideoTask", 1);
    struct Expect {
        long long id;
        long long num;
    };
    // Tasks 2 and 7 are loaded but must stay at 0, which would catch an event that counts for more
    // tasks than it should.
    for (const Expect e : {Expect{1, 4}, Expect{2, 0}, Expect{102, 9}, Expect{105, 1}, Expect{7, 0}, Expect{4, 2},
             Expect{3, 1}, Expect{104, 1}, Expect{6, 1}}) {
        EXPECT_EQ(num(e.id), e.num) << "task " << e.id;
    }
    // A count may run past its target and the task still adds just one to the badge.
    EXPECT_EQ(dayBadge, 1) << "the hammer task passed its target (2 of 1)";
}

TEST_F(Task, BadgesFollowClaimsAndTheAllTasksTask)
{
    load(Value::array({entry(3, 3), entry(4, 1), entry(5, 1), entry(8, 0)}));
    // Tasks 3, 4 and 5 have reached their targets and are unclaimed; task 8 has not, so the badge
    // is 3.
    EXPECT_EQ(dayBadge, 3);
    EXPECT_EQ(carnivalBadge, false) << "an empty carnival list";
    auto view = open<taskView>(C_::layerName::task);
    ASSERT_NE(view, nullptr);
    auto rows = order(*view, taskData::Kind::dayTask);
    EXPECT_EQ(rows.back(), std::make_pair(8LL, taskRows::State::inProgress)) << "the only unfinished task is type 11";

    const long long diamonds = held(101001);
    // Finds the row by its index, 1 for task 3, because the position in the rows depends on state
    // and changes with the claim.
    tapRowButton(*std::find_if(view->rows().rows.begin(), view->rows().rows.end(), [](const auto& r) { return r.index == 1; }));
    EXPECT_EQ(held(101001), diamonds + 10);
    // The claim takes effect at the tap, before any reply: the reward is there and the badge goes
    // from 3 to 2.
    EXPECT_EQ(dayBadge, 2);
    ASSERT_EQ(sent(Proto::task::receive).size(), 1u);
    EXPECT_EQ(sent(Proto::task::receive)[0], (Value{{"ptTaskId", 3}}));
    rows = order(*view, taskData::Kind::dayTask);
    EXPECT_EQ(rows.back(), std::make_pair(3LL, taskRows::State::claimed)) << "a claimed row goes to the bottom";
    EXPECT_NE(view->rows().rows.back().node->getChildByName("tick"), nullptr);

    // Type 11 counts once every task of its list has reached its target, until claimed.
    taskData::getInstance()->dayTask.back().num = 1;
    // Writing the number directly sends no event, so the badge is worked out again by hand. Tasks
    // 4 and 5 are still unclaimed and task 8 now joins them, which makes 3.
    taskData::getInstance()->updateTaskTips();
    EXPECT_EQ(dayBadge, 3);
}

TEST_F(Task, RowsShowStateProgressAndRewards)
{
    load(Value::array({entry(1, 7), entry(2, 40), entry(8, 0), entry(101, 0)}));
    // Fixes the target at 5, so that the 7 loaded for task 1 is past it and the label must read
    // "7/5" without being cut to the target.
    taskData::getInstance()->dayTask[0].info["TargetNum"] = 5;
    auto view = open<taskView>(C_::layerName::task);
    const auto rows = order(*view, taskData::Kind::dayTask);
    EXPECT_EQ(rows[0].second, taskRows::State::claimable);
    // Task 8 waits for the others in its list. Here task 101 is still at 0, so it is locked, while
    // in the test above all the others were done and it showed as in progress.
    EXPECT_EQ(rows.back(), std::make_pair(8LL, taskRows::State::locked));
    auto& first = *std::find_if(view->rows().rows.begin(), view->rows().rows.end(), [](const auto& r) { return r.index == 1; });
    EXPECT_EQ(textOf(first.node->getChildByName("time_tx")), "7/5") << "counts pass their target";
    EXPECT_TRUE(first.node->getChildByName("time_tx")->isVisible());
    auto& locked = view->rows().rows.back();
    EXPECT_TRUE(locked.node->getChildByName("lock")->isVisible());
    EXPECT_FALSE(locked.node->getChildByName("draw_bt")->isVisible());
    // Index 4 is task 101, the fourth entry loaded.
    auto& twoRewards = *std::find_if(view->rows().rows.begin(), view->rows().rows.end(), [](const auto& r) { return r.index == 4; });
    auto* a = twoRewards.node->getChildByName("award_bg");
    auto* b = twoRewards.node->getChildByName("award_bg2");
    ASSERT_TRUE(a && b) << "task 101 has two rewards";
    EXPECT_GT(b->getPositionX(), a->getPositionX());
    EXPECT_EQ(textOf(b->getChildByName("award_num")), "300");
}

TEST_F(Task, GoToClosesTheLayerAndOpensWhereTheTaskAdvances)
{
    int turntable = 0;
    int stagePanel = 0;
    // The opener holds a reference to a local counter, so it is replaced by an empty one at the
    // end of the test, before that counter is gone.
    setTurntableOpener([&] { ++turntable; });
    // A bare layer takes the place of the stage panel; its creation is what the counter records.
    struct StageProbe : base_layer {};
    registerLayerModule(*C_::layerPath(C_::layerName::stage), [&](const std::string& n) {
        ++stagePanel;
        return base_layer::create<StageProbe>(n);
    });
    struct Case {
        long long task;
        int turntable;
        int stage;
    };
    // Task 5 leads to the turntable and task 4 to the stage panel. Task 6 opens neither, and for
    // it only the closing of the layer and the two zero counts are checked.
    for (const Case c : {Case{5, 1, 0}, Case{6, 0, 0}, Case{4, 0, 1}}) {
        SCOPED_TRACE(c.task);
        turntable = stagePanel = 0;
        // A stage layer kept from an earlier case could be shown again without being created, and
        // the counter would miss it.
        qz.layers.erase(std::string(C_::layerName::stage));
        load(Value::array({entry(c.task, 0)}));
        qz.layers.erase(std::string(C_::layerName::task));
        auto view = open<taskView>(C_::layerName::task);
        // The task is at 0, so the row's button leads to the task instead of claiming it.
        tapRowButton(view->rows().rows.front());
        runFor(0.5);
        EXPECT_FALSE(view->isVisible());
        EXPECT_EQ(turntable, c.turntable);
        EXPECT_EQ(stagePanel, c.stage);
    }
    setTurntableOpener({});
}

TEST_F(Carnival, MilestonesOpenByClaimedTasksAndGrantOnce)
{
    qz.G_player->carnivalTime = 3600;
    // Four claimed tasks lie between the first two milestones: enough for the one at 3, too few
    // for the one at 6.
    load(Value::array(), Value::array({entry(101, 5), entry(102, 0)}), 4);
    EXPECT_EQ(carnivalButton, true);
    EXPECT_EQ(carnivalBadge, true);
    EXPECT_GT(qz.G_activity->getActivityTime(C_::activityType::carnival), 0) << "the carnival joins the activities";
    auto view = open<carnivalView>(C_::layerName::carnival);
    ASSERT_NE(view, nullptr);
    auto* first = dynamic_cast<platform::ui::Widget*>(view->nodeAr_.at("award_1"));
    auto* second = dynamic_cast<platform::ui::Widget*>(view->nodeAr_.at("award_2"));
    auto& actions = platform::Director::getInstance().getActionManager();
    EXPECT_TRUE(first->isEnabled());
    EXPECT_GT(actions.getRunningActionCount(*first), 0u) << "an open milestone wobbles";
    EXPECT_FALSE(second->isEnabled()) << "6 needed, 4 claimed";
    // The label shows the milestone's own threshold out of 15, not the 4 tasks claimed so far.
    EXPECT_EQ(textOf(view->nodeAr_.at("num_1")), "3/15");

    const long long coins = held(101002);
    tapAt(first->getWorldCenter());
    EXPECT_EQ(held(101002), coins + 1000);
    EXPECT_EQ(actions.getRunningActionCount(*first), 0u) << "a claimed milestone stops";
    // The wobble can be stopped at any angle, so the claim must also set the node upright again.
    EXPECT_FLOAT_EQ(first->getRotation(), 0.0f);
    // Goes straight to the data, past the node, so the refusal of a second claim must come from
    // taskData itself: no coins and no second request.
    taskData::getInstance()->receiveCarnivalAward(1);
    EXPECT_EQ(held(101002), coins + 1000) << "a second claim grants nothing";
    EXPECT_EQ(sent(Proto::task::receiveCarnAward).size(), 1u);

    // A claimed carnival task raises the progress by a fifteenth.
    dismissPopup();
    // Taken just before the claim, so the check is on the rise from one task and does not depend
    // on the four claimed earlier.
    const double before = taskData::getInstance()->getCarnivalLoadingd();
    tapRowButton(*std::find_if(view->rows().rows.begin(), view->rows().rows.end(), [](const auto& r) { return r.index == 1; }));
    EXPECT_DOUBLE_EQ(taskData::getInstance()->getCarnivalLoadingd() - before, 1.0 / 15.0);
    EXPECT_EQ(textOf(view->rows().rows.front().node->getChildByName("left_bg")->getChildByName("text")),
        getUITx("twoDay").value_or("?"));
}

TEST_F(Carnival, EndedCarnivalClosesTheLayerAtTheNextTick)
{
    // The carnival has no time left, yet the layer still opens; it is the running countdown that
    // closes it.
    qz.G_player->carnivalTime = 0;
    // The countdown must be started here for time to be noticed at all; the 1.5 seconds below then
    // give it room for a tick.
    qz.G_countDMgr->startLifeCycle();
    load(Value::array(), Value::array({entry(101, 0)}));
    auto view = open<carnivalView>(C_::layerName::carnival);
    ASSERT_NE(view, nullptr);
    runFor(1.5);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(carnivalButton, false);
}

} // namespace
} // namespace game
