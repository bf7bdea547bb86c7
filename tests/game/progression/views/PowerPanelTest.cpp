// The power panel: refills for diamonds, packs used from the bag or bought, and the time to full.
#include "tests/game/progression/views/ViewsFixture.h"

#include "game/progression/views/buyPower.h"
#include "game/shell/ui/Popups.h"

namespace game::progtest {
namespace {

// Shows the power panel with a set power and diamond balance and follows each way of gaining
// power: the full refill, a pack from the bag and a pack bought on the spot. The balances are set
// before the panel is created, so its first prices already match them. Purchases take effect in
// player and knapsackData, and a bought pack is used only after the test answers the request.
// Regeneration reaches the panel by an event, and the time to full is refreshed by a tick of about
// a second.
class PowerPanelTest : public ViewsTest {
protected:
    std::shared_ptr<buyPower> openPanel(long long power, long long diamonds)
    {
        auto p = player::getInstance();
        p->power = power;
        p->diamond = diamonds;
        auto panel = std::static_pointer_cast<buyPower>(createPowerPanel());
        scene->addChild(panel, 50.0f);
        panel->show();
        runFrames(1);
        return panel;
    }

    std::string refillPrice(buyPower& panel)
    {
        return labelOf(panel.nodes.at("buy_all_bt")->getChildByName("text"));
    }
};

TEST_F(PowerPanelTest, RefillCostsFiveDiamondsAMissingPointAndNeedsThemAll)
{
    struct Case {
        long long power, diamonds;
        const char* toast;
        long long powerAfter, diamondsAfter;
        bool sent;
    };
    // The cap is 30 and a missing point costs 5: at 27 the refill is (30 - 27) * 5 = 15, so 15
    // diamonds pay exactly and 14 are one short. At 30 the price is 0 and the refill is refused as
    // already full.
    const Case cases[] = {
        {27, 15, "powerfull", 30, 0, true},
        {27, 14, "diamondNot", 27, 14, false},
        {30, 50, "OnMaxPower", 30, 50, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.power) + " power, " + std::to_string(c.diamonds) + " diamonds");
        sent.clear();
        auto panel = openPanel(c.power, c.diamonds);
        EXPECT_EQ(refillPrice(*panel), std::to_string((30 - c.power) * 5));
        ASSERT_TRUE(tap("buy_all_bt"));
        EXPECT_EQ(takeToast(), text(c.toast));
        EXPECT_EQ(player::getInstance()->power, c.powerAfter);
        EXPECT_EQ(player::getInstance()->diamond, c.diamondsAfter);
        EXPECT_EQ(sentOf(Proto::buy::RMBBuy).size(), c.sent ? 1u : 0u);
        EXPECT_EQ(panel->getParent() == nullptr, c.sent) << "a refill closes the panel";
        // A refused refill leaves its panel in the scene; closing it keeps the next case's tap
        // from finding the old button.
        if (panel->getParent())
            panel->closePanel();
    }
}

TEST_F(PowerPanelTest, ARefusedPackPurchaseGivesThePriceBack)
{
    // Status 0 is a refusal and 1 a sale. The 5 diamonds are taken at the tap, 100 to 95, before
    // the answer; only the refusal returns them.
    for (int status : {0, 1}) {
        SCOPED_TRACE(status);
        sent.clear();
        auto panel = openPanel(20, 100);
        ASSERT_TRUE(tap("buy_bt_1")); // no pack in the bag: bought for 5 diamonds
        EXPECT_EQ(takeToast(), fillText(text("poweradd"), {Value(1)}));
        EXPECT_EQ(player::getInstance()->diamond, 95);
        ASSERT_EQ(sentOf(Proto::buy::item).size(), 1u);
        answer(*sentOf(Proto::buy::item)[0], status);
        EXPECT_EQ(player::getInstance()->diamond, status ? 95 : 100);
        EXPECT_EQ(player::getInstance()->power, status ? 21 : 20) << "the pack is used once sold";
        // The success toast came at the tap, so a sale adds none here, while a refusal has to tell
        // the player.
        EXPECT_EQ(takeToast(), status ? "" : text("buyFail"));
        panel->closePanel();
    }
}

TEST_F(PowerPanelTest, PacksFromTheBagAreUsedAndKeptAtFullPower)
{
    auto bag = knapsackData::getInstance();
    bag->addItem(201002, 2);
    auto panel = openPanel(30, 0);
    // The second button belongs to pack 201002, held twice, so it reads as a use; the first pack
    // is not held and shows its diamond price.
    EXPECT_EQ(labelOf(panel->nodes.at("buy_bt_2")->getChildByName("text")), text("use"));
    EXPECT_EQ(labelOf(panel->nodes.at("buy_bt_1")->getChildByName("text")), "5") << "no pack: its price";
    ASSERT_TRUE(tap("buy_bt_2"));
    EXPECT_EQ(takeToast(), text("OnMaxPower"));
    EXPECT_EQ(bag->getItemNumById(201002), 2);
    EXPECT_TRUE(sentOf(Proto::Bag::useItem).empty());

    // Below the cap the same button works: 20 + 5 = 25 power, and one of the two packs leaves the
    // bag.
    player::getInstance()->power = 20;
    ASSERT_TRUE(tap("buy_bt_2"));
    EXPECT_EQ(player::getInstance()->power, 25);
    EXPECT_EQ(bag->getItemNumById(201002), 1);
    EXPECT_EQ(sentOf(Proto::Bag::useItem).size(), 1u);
}

TEST_F(PowerPanelTest, ARegeneratedPointLowersTheRefillAndRestartsTheTimeToFull)
{
    auto panel = openPanel(27, 0);
    EXPECT_EQ(refillPrice(*panel), "15");
    // setPower adds to the power rather than replacing it: 27 + 1 = 28, so the refill falls to (30
    // - 28) * 5 = 10.
    player::getInstance()->setPower(Value(1));
    G_event->send("powerRecOneEvent");
    EXPECT_EQ(refillPrice(*panel), "10");
    runFor(1.1);
    EXPECT_EQ(labelOf(panel->nodes.at("time")), get_counttime(player::getInstance()->getRecAllPowerTime() - 1));
}

TEST_F(PowerPanelTest, FullPowerFromAPackEndsTheTimeToFullAtTheNextTick)
{
    knapsackData::getInstance()->addItem(201001, 1);
    auto panel = openPanel(29, 0);
    ASSERT_TRUE(tap("buy_bt_1"));
    EXPECT_EQ(player::getInstance()->power, 30);
    // The pack fills the power at once, but the countdown text is hidden by the timer's next tick,
    // not by the pack itself.
    EXPECT_TRUE(panel->nodes.at("text_1")->isVisible());
    runFor(1.1);
    EXPECT_FALSE(panel->nodes.at("text_1")->isVisible());
}

TEST_F(PowerPanelTest, ABoughtPackWhoseQuestionCannotShowGoesIntoTheBag)
{
    auto panel = openPanel(28, 100);
    // 28 + 5 = 33 would pass the cap of 30, so once the purchase is accepted the pack is not used
    // straight away; a question comes first.
    ASSERT_TRUE(tap("buy_bt_2")); // +5 would pass the cap: the waste question
    answer(*sentOf(Proto::buy::item)[0], 1);
    runFrames(1);
    ASSERT_NE(scene->getChildByTag(ui::popupTag::tipsPanle), nullptr);
    // A second bought unit while that dialog is open is kept, not lost with the dropped question.
    knapsackData::getInstance()->buyItemAndUse(201002);
    answer(*sentOf(Proto::buy::item)[1], 1);
    // Only the second unit is in the bag, and the unchanged power shows that neither has been
    // used.
    EXPECT_EQ(knapsackData::getInstance()->getItemNumById(201002), 1);
    EXPECT_EQ(player::getInstance()->power, 28);
}

} // namespace
} // namespace game::progtest
