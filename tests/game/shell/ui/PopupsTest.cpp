/*
 * Checks the toast, confirm dialog, reward panel, item bubble and explain panel that open on top
 * of the running scene. Each pop-up is a direct child of that scene under a fixed tag; the tag is
 * how the tests find it and count that only one of a kind is open. Time is moved on by hand, which
 * makes grow-ins, toast lifetimes and the toast's gate exact. Dialogs and panels are closed by
 * tapping their buttons or mask, and the results are read from callbacks and from small fakes for
 * the bag.
 */
#include "game/shell/ui/Popups.h"

#include <gtest/gtest.h>

#include "ShellUiTest.h"
#include "platform/scene/Director.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace game::ui {
namespace {

class PopupsTest : public testing::ShellUiTest {
protected:
    // The scene is started after the base set-up and before any test body, since pop-ups attach to
    // whichever scene is running.
    void SetUp() override
    {
        ShellUiTest::SetUp();
        scene = startScene();
    }
    std::size_t countTag(int tag) const
    {
        std::size_t n = 0;
        for (const auto& child : director().getRunningScene()->getChildren())
            n += child->getTag() == tag;
        return n;
    }
    // Looks in the scene running now, so after a replaced scene it no longer finds the old
    // pop-ups. The scene owns the node: fetch it again after a pop-up closes instead of keeping
    // the pointer.
    platform::Node* popup(int tag) const { return director().getRunningScene()->getChildByTag(tag); }
    platform::Director& director() const { return platform::Director::getInstance(); }

    std::shared_ptr<platform::Scene> scene;
};

TEST_F(PopupsTest, ToastIsSingleAndItsGateDropsTheNextSecond)
{
    tipsBan("first");
    tipsBan("second");
    ASSERT_EQ(countTag(popupTag::tipsBan), 1u);
    auto* label = popup(popupTag::tipsBan)->findByName<platform::ui::Text>("tips_text");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "first");
    EXPECT_EQ(popup(popupTag::tipsBan)->getLocalZOrder(), 600);

    // The toast lives 2 s and its end closes the gate for 1 s more. A call at 2.5 s is therefore
    // dropped without being queued, and one at 3.1 s gets through.
    runFor(2.0);
    EXPECT_EQ(countTag(popupTag::tipsBan), 0u);
    runFor(0.5);
    tipsBan("at 2.5 s");
    EXPECT_EQ(countTag(popupTag::tipsBan), 0u);
    runFor(0.6);
    tipsBan("at 3.1 s");
    EXPECT_EQ(countTag(popupTag::tipsBan), 1u);
}

TEST_F(PopupsTest, ToastGrowsInAndSitsNearTheTop)
{
    tipsBan(std::nullopt);
    auto* toast = popup(popupTag::tipsBan);
    ASSERT_NE(toast, nullptr);
    // The toast starts at scale 0 and reaches full size within 0.2 s. It is centred at 1136 / 2 =
    // 568 and stays in the top quarter, above y = 480.
    EXPECT_EQ(toast->getScale(), 0.0f);
    runFor(0.2);
    EXPECT_EQ(toast->getScale(), 1.0f);
    EXPECT_EQ(toast->getPositionX(), 568);
    EXPECT_GT(toast->getPositionY(), 640 * 0.75f);
}

TEST_F(PopupsTest, ToastOnANewSceneShowsAtOnceThenTheOldTimerClosesTheGate)
{
    tipsBan("old scene");
    runFor(0.5);
    // Replacing the scene takes the old toast with it but not its timer. The gate is still open at
    // 0.5 s, so the new toast appears at once and ends on its own near 2.5 s.
    director().replaceScene(platform::Scene::create());
    runFrames(1);
    tipsBan("new scene");
    EXPECT_EQ(countTag(popupTag::tipsBan), 1u);
    // The old toast's timer (due at 2 s) closes the gate for 1 s, whatever scene runs.
    runFor(1.6);
    EXPECT_EQ(countTag(popupTag::tipsBan), 1u);
    runFor(0.5);
    EXPECT_EQ(countTag(popupTag::tipsBan), 0u);
    tipsBan("gate closed");
    EXPECT_EQ(countTag(popupTag::tipsBan), 0u);
}

TEST_F(PopupsTest, ConfirmAnswersOnceAfterItIsGoneAndASecondCallerIsDropped)
{
    std::vector<bool> first, second;
    bool goneWhenAnswered = false;
    tipsPanle("Leave?", [&](bool yes) {
        // Counting inside the callback proves the order: the dialog leaves the scene first and the
        // answer comes afterwards.
        goneWhenAnswered = countTag(popupTag::tipsPanle) == 0;
        first.push_back(yes);
    });
    // While a dialog is open a second call does nothing at all: the question on screen stays, and
    // this callback is never run.
    tipsPanle("Again?", [&](bool yes) { second.push_back(yes); });
    ASSERT_EQ(countTag(popupTag::tipsPanle), 1u);
    EXPECT_EQ(popup(popupTag::tipsPanle)->findByName<platform::ui::Text>("tips_question")->getString(), "Leave?");

    auto* mask = popup(popupTag::tipsPanle)->findByName<platform::ui::Panel>("mask");
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->getBackGroundColorType(), platform::ui::BackGroundColorType::Solid);
    EXPECT_EQ(mask->getContentSize(), (platform::Size{1136, 640}));
    harness().tapAt({20, 20}); // the mask does nothing
    EXPECT_EQ(countTag(popupTag::tipsPanle), 1u);

    ASSERT_TRUE(tap("tips_confirm"));
    EXPECT_EQ(first, std::vector<bool>{true});
    EXPECT_TRUE(goneWhenAnswered);
    EXPECT_TRUE(second.empty());

    // The last argument leaves the mask without a fill. The mask is still there, only its colour
    // is gone.
    tipsPanle("Quit?", [&](bool yes) { second.push_back(yes); }, true);
    EXPECT_EQ(popup(popupTag::tipsPanle)->findByName<platform::ui::Panel>("mask")->getBackGroundColorType(),
              platform::ui::BackGroundColorType::None);
    ASSERT_TRUE(tap("tips_cancel"));
    EXPECT_EQ(second, std::vector<bool>{false});
    // The second dialog's answer went to its own callback alone; the first one is not called
    // again.
    EXPECT_EQ(first.size(), 1u);
}

TEST_F(PopupsTest, ConfirmOnAReplacedSceneNeverAnswers)
{
    int answers = 0;
    // A dialog that disappears with its scene gives neither yes nor no, so a caller cannot count
    // on being answered.
    tipsPanle("Leave?", [&](bool) { ++answers; });
    director().replaceScene(platform::Scene::create());
    runFor(1);
    EXPECT_EQ(countTag(popupTag::tipsPanle), 0u);
    EXPECT_EQ(answers, 0);
}

Value rewardList(int count)
{
    Value list = Value::array();
    // Ids count up from 101001 and amounts go in tens, so the first icon's label reads x10.
    for (int i = 0; i < count; ++i)
        list.push_back({{"id", 101001 + i}, {"num", 10 * (i + 1)}});
    return list;
}

std::vector<platform::Node*> icons(const platform::Node& root)
{
    std::vector<platform::Node*> out;
    // A std::function is used because the lambda has to call itself. The walk goes depth first and
    // visits a parent before its children, so icons come out in child order, including those
    // inside a hidden scroll view.
    std::function<void(const platform::Node&)> walk = [&](const platform::Node& n) {
        for (const auto& c : n.getChildren()) {
            if (c->getName() == "award_icon")
                out.push_back(c.get());
            walk(*c);
        }
    };
    walk(root);
    return out;
}

TEST_F(PopupsTest, RewardsInARowUnderFiveElseInTheList)
{
    // Four is the largest count shown as a plain row. The row is attached outside the scroll view,
    // which stays in the tree but hidden; from five on the icons go into its inner container
    // instead.
    getAwardPanle(rewardList(4));
    auto* shown = popup(popupTag::getAwardPanle);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(audio->getPlayedEffects(), std::vector<std::string>{"music/eff/award.mp3"});
    auto row = icons(*shown);
    ASSERT_EQ(row.size(), 4u);
    auto* scroll = shown->findByName<platform::ui::ScrollView>("ScrollView_1");
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->isVisible());
    for (auto* icon : row) {
        EXPECT_NE(icon->getParent(), &scroll->getInnerContainer());
        EXPECT_LT(icon->getPositionY(), 0); // just below the screen's centre
    }
    EXPECT_EQ(row[0]->getChildByName<platform::ui::Text>("award_num")->getString(), "x10");

    getAwardPanle(rewardList(5)); // one is open: dropped
    EXPECT_EQ(icons(*popup(popupTag::getAwardPanle)).size(), 4u);
    runFor(0.2); // the grow-in: a mask still scaled to nothing takes no touch
    harness().tapAt({20, 20});
    EXPECT_EQ(countTag(popupTag::getAwardPanle), 0u);

    getAwardPanle(rewardList(5));
    // The first panel has been removed, so both the panel and its scroll view must be looked up
    // again.
    shown = popup(popupTag::getAwardPanle);
    ASSERT_NE(shown, nullptr);
    scroll = shown->findByName<platform::ui::ScrollView>("ScrollView_1");
    EXPECT_TRUE(scroll->isVisible());
    EXPECT_FALSE(scroll->isScrollBarEnabled());
    const auto list = icons(*shown);
    ASSERT_EQ(list.size(), 5u);
    for (auto* icon : list)
        EXPECT_EQ(icon->getParent(), &scroll->getInnerContainer());
}

TEST_F(PopupsTest, RewardsByItemIdAndEmptyRewards)
{
    // With nothing to show, the call logs a message and returns before it opens a panel or plays
    // the sound.
    getAwardPanle(Value::object());
    EXPECT_EQ(countTag(popupTag::getAwardPanle), 0u);
    EXPECT_TRUE(log().contains("奖励面板显示失败"));
    EXPECT_TRUE(audio->getPlayedEffects().empty());

    // Rewards may also come as an object keyed by item id; each value has the same shape as an
    // array element.
    getAwardPanle(Value{{"101001", {{"id", 101001}, {"num", 5}}}, {"101002", {{"id", 101002}, {"num", 7}}}});
    ASSERT_NE(popup(popupTag::getAwardPanle), nullptr);
    EXPECT_EQ(icons(*popup(popupTag::getAwardPanle)).size(), 2u);
}

// A bag item whose answers the tests set through its public fields. An empty times means the item
// does not run out, used counts the calls to useEffect, and shownAt is the node the bubble points
// at when no anchor is passed.
class FakeItem : public BagItem {
public:
    std::string getDesc() const override { return "use"; }
    bool isCanBagUse() const override { return usable; }
    void useEffect() override { ++used; }
    std::optional<double> getTimes() const override { return times; }
    Value getIndexId() const override { return 9; }
    platform::Node* node() const override { return shownAt.get(); }

    bool usable = false;
    std::optional<double> times;
    int used = 0;
    platform::NodePtr shownAt;
};

class FakeBag : public BagServices {
public:
    std::string getItemDesc(const Value&) const override { return "an item"; }
    void bindShowItemNode(const std::shared_ptr<platform::ui::Text>& label, const Value& indexId) override
    {
        bound = label;
        boundId = indexId;
    }
    // Held weakly so that the fake does not keep the label alive, which lets a test see when the
    // pop-up has let go of it.
    std::weak_ptr<platform::ui::Text> bound;
    Value boundId;
};

// The position is relative to the pop-up's origin at the screen centre, which is why expected
// values subtract 568 from x and 320 from y. The box must exist, as the result is not checked for
// null.
platform::Vec2 bubbleCentre(platform::Node& popupNode)
{
    return popupNode.findByName("item_tips_box")->getPosition();
}

TEST_F(PopupsTest, BubbleIsPushedInFromTheEdgesInTextModeOnly)
{
    // Half the box's width. An anchor at 1116 is 548 from the centre, and the box would reach
    // 655.5, past the edge at 568; text mode pulls it back to 568 - 10 - 107.5 = 450.5. Item mode
    // leaves it at 548.
    const float half = 215.0f / 2;
    struct Case {
        const char* what;
        platform::Vec2 anchor;
        bool textMode;
        float x;
    };
    const Case cases[] = {
        {"20 from the right", {1116, 300}, true, 568 - 10 - half},
        {"20 from the left", {20, 300}, true, -568 + 10 + half},
        {"mid screen", {400, 300}, true, 400 - 568},
        {"item near the right", {1116, 300}, false, 1116 - 568},
    };
    for (const auto& c : cases) {
        if (c.textMode) {
            itemTips(std::string("text"), c.anchor);
        } else {
            auto item = std::make_shared<FakeItem>();
            itemTips(std::shared_ptr<BagItem>(item), c.anchor);
        }
        auto* shown = popup(popupTag::itemTips);
        ASSERT_NE(shown, nullptr) << c.what;
        EXPECT_FLOAT_EQ(bubbleCentre(*shown).x, c.x) << c.what;
        // Must go before the next case, because a bubble that is still open makes the following
        // call a no-op.
        shown->removeFromParent();
    }
}

TEST_F(PopupsTest, BubbleHangsBelowFromAThirdOfTheHeightUp)
{
    struct Case {
        float anchorY;
        bool forceAbove;
        bool below;
    };
    const float third = 640.0f / 3;
    // The limit is inclusive: an anchor exactly at 213.33 hangs the bubble below, half a unit
    // lower puts it above. The flag forces it above even at 500, where it would otherwise hang
    // below.
    const Case cases[] = {{third, false, true}, {third - 0.5f, false, false}, {500, true, false}, {500, false, true}};
    for (const auto& c : cases) {
        itemTips(std::string("text"), platform::Vec2{568, c.anchorY}, c.forceAbove);
        auto* shown = popup(popupTag::itemTips);
        ASSERT_NE(shown, nullptr);
        auto* box = shown->findByName("item_tips_box");
        const float h = box->getContentSize().height;
        // The box's near edge is 8 + 35 = 43 from the anchor, and its centre half a height
        // further. For an anchor at 500 that is 137 - h / 2 below or 223 + h / 2 above, relative
        // to the screen centre.
        const float expected = c.below ? c.anchorY - 8 - 35 - h / 2 - 320 : c.anchorY + 8 + 35 + h / 2 - 320;
        EXPECT_FLOAT_EQ(box->getPositionY(), expected) << c.anchorY;
        shown->removeFromParent();
    }
}

TEST_F(PopupsTest, UsableItemBubbleUsesAndCloses)
{
    auto item = std::make_shared<FakeItem>();
    item->usable = true;
    item->shownAt = platform::Node::create();
    item->shownAt->setPosition(300, 100);
    scene->addChild(item->shownAt);
    itemTips(std::shared_ptr<BagItem>(item));
    auto* shown = popup(popupTag::itemTips);
    ASSERT_NE(shown, nullptr);
    EXPECT_FLOAT_EQ(bubbleCentre(*shown).x, 300 - 568); // anchored at the item's node
    itemTips(std::string("second")); // dropped
    EXPECT_EQ(countTag(popupTag::itemTips), 1u);
    // One tap both uses the item and closes the bubble; the count of 1 shows the effect is not
    // applied twice.
    ASSERT_TRUE(tap("item_tips_use"));
    EXPECT_EQ(item->used, 1);
    EXPECT_EQ(countTag(popupTag::itemTips), 0u);
}

TEST_F(PopupsTest, TimedItemBubbleHandsItsLabelToTheBag)
{
    auto bag = std::make_shared<FakeBag>();
    setBagServices(bag);
    auto item = std::make_shared<FakeItem>();
    // 3725 s is 3600 + 2 * 60 + 5, shown as 01:02:05.
    item->times = 3725;
    itemTips(std::shared_ptr<BagItem>(item), platform::Vec2{568, 100});
    auto label = bag->bound.lock();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(bag->boundId, Value(9));
    EXPECT_NE(label->getString().find("01:02:05"), std::string::npos);

    // The time runs out: the bag removes the label's box; the transparent mask stays until tapped.
    label->getParent()->removeFromParent();
    // lock() made this a strong reference, so it has to be released before the expiry check below
    // can hold.
    label.reset();
    auto* shown = popup(popupTag::itemTips);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->findByName<platform::ui::Panel>("mask")->getBackGroundColorType(),
              platform::ui::BackGroundColorType::None);
    EXPECT_TRUE(bag->bound.expired());
    harness().tapAt({20, 20});
    EXPECT_EQ(countTag(popupTag::itemTips), 0u);
}

TEST_F(PopupsTest, ExplainPanelClosesByItsButton)
{
    explainPanle("How it works", "Help");
    explainPanle("again", "Help");
    EXPECT_EQ(countTag(popupTag::explainPanle), 1u);
    runFor(0.2);
    ASSERT_TRUE(tap("explain_close"));
    EXPECT_EQ(countTag(popupTag::explainPanle), 0u);
}

// Builds the options in an expression, so a fixture can hand its screen shape to the base
// constructor before any scene exists.
platform::testing::HarnessOptions screen(platform::Size frame)
{
    platform::testing::HarnessOptions options;
    options.frameSize = frame;
    return options;
}

/// A 3:2 screen shows 960 x 640 design units: pop-ups centre on it and masks cover it.
class PopupsOnA3By2Screen : public testing::ShellUiTest {
protected:
    PopupsOnA3By2Screen() : ShellUiTest(screen({1440, 960})) {}
};

TEST_F(PopupsOnA3By2Screen, FitTheVisibleArea)
{
    auto scene = startScene();
    tipsBan("hello");
    // A toast and a dialog can be open together, since the one-at-a-time rule applies to each kind
    // separately.
    tipsPanle("Leave?", [](bool) {});
    auto* toast = scene->getChildByTag(popupTag::tipsBan);
    auto* dialog = scene->getChildByTag(popupTag::tipsPanle);
    ASSERT_NE(toast, nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(toast->getPositionX(), 480);
    EXPECT_EQ(dialog->getPosition(), (platform::Vec2{480, 320}));
    // A mask sized to the design width of 1136 would not match here; it has to follow the visible
    // 960.
    EXPECT_EQ(dialog->findByName("mask")->getContentSize(), (platform::Size{960, 640}));
    // A tap at the very corner lands on the mask, not on the scene under it.
    EXPECT_TRUE(dialog->findByName<platform::ui::Widget>("mask")->hitTest({1, 1}));
}

} // namespace
} // namespace game::ui
