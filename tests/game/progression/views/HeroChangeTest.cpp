// The hero change dialog on its own: one pick at a time, a confirm that changes the battle hero.
#include "tests/game/progression/views/ViewsFixture.h"

#include "game/progression/views/heroChangeDialog.h"

namespace game::progtest {
namespace {

// Drives the hero change dialog inside a bare panel node, without the hero layer around it.
// openDialog loads the owned heroes first, because the dialog builds its cards from heroData, and
// lets the opening finish before a test taps. Taps move the pick, and the confirm button turns the
// pick into a change request, a new battle hero and one call of the callback counted in cardUps.
class HeroChangeTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        panel = platform::Node::create();
        scene->addChild(panel);
    }

    std::shared_ptr<heroChangeDialog> openDialog(const char* owned)
    {
        heroData::getInstance()->onHaveHero(Value{{"retStatus", 1}, {"retResult", Value::parse(owned)}});
        auto dialog = std::make_shared<heroChangeDialog>([this] { ++cardUps; });
        // The recorder has to listen before open(), or the event sent at the end of the opening
        // would be missed.
        auto opened = recordEvent("openViewEndchange_card");
        dialog->open(*panel);
        runFor(0.2);
        EXPECT_EQ(opened->size(), 1u);
        return dialog;
    }

    void tapCard(heroChangeDialog& dialog, long long id)
    {
        for (const auto& card : dialog.heroNodeList)
            if (card.id == id)
                press(card.node.get());
    }

    std::shared_ptr<platform::Node> panel;
    int cardUps = 0;
};

constexpr const char* kTwo = R"([{"pcCardId": 3001001, "pcStatus": 2}, {"pcCardId": 3001002, "pcStatus": 1}])";

TEST_F(HeroChangeTest, ConfirmingTheBattleHeroChangesNothing)
{
    auto dialog = openDialog(kTwo);
    ASSERT_EQ(dialog->heroNodeList.size(), 2u);
    // The pick is an index into heroNodeList, with -1 for no pick, so 0 here means the first card,
    // 3001001, which has pcStatus 2.
    EXPECT_EQ(dialog->_curPcikCard, 0) << "the battle hero starts picked";
    ASSERT_TRUE(tap("choose_bt"));
    EXPECT_TRUE(sentOf(Proto::hero::change).empty());
    EXPECT_EQ(cardUps, 0);
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(panel->getChildrenCount(), 0u) << "dialog and mask removed";
}

TEST_F(HeroChangeTest, TappingThePickTwiceLeavesNoPickAndConfirmAsksForOne)
{
    auto dialog = openDialog(kTwo);
    tapCard(*dialog, 3001001);
    EXPECT_EQ(dialog->_curPcikCard, -1);
    ASSERT_TRUE(tap("choose_bt"));
    EXPECT_EQ(takeToast(), text("plePckCard"));
    EXPECT_TRUE(dialog->isOpen());
}

TEST_F(HeroChangeTest, AnotherPickBecomesTheBattleHero)
{
    auto dialog = openDialog(kTwo);
    // The card offered for a change is the first one that could be changed to: index 0 is in
    // battle, so index 1.
    EXPECT_EQ(dialog->getChangCardNode(), dialog->heroNodeList[1].node.get());
    tapCard(*dialog, 3001002);
    EXPECT_EQ(guideEvents, std::vector<std::string>{"fun_click_button"});
    ASSERT_TRUE(tap("choose_bt"));
    ASSERT_EQ(sentOf(Proto::hero::change).size(), 1u);
    EXPECT_EQ(*sentOf(Proto::hero::change)[0]->body, (Value{{"pcCardId", 3001002}}));
    EXPECT_EQ(heroData::getInstance()->getBattleHero()->id, 3001002);
    EXPECT_EQ(takeToast(), text("changeSuc"));
    EXPECT_EQ(cardUps, 1);
    EXPECT_FALSE(dialog->isOpen());
}

TEST_F(HeroChangeTest, OnlyTheBattleHeroGivesNoCardToChangeTo)
{
    auto dialog = openDialog(R"([{"pcCardId": 3001001, "pcStatus": 2}])");
    EXPECT_EQ(dialog->getChangCardNode(), nullptr);
    ASSERT_TRUE(tap("exit_bt"));
    EXPECT_FALSE(dialog->isOpen());
}

} // namespace
} // namespace game::progtest
