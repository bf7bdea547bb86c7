// The first-hero choice: two fixed heroes, no way out but a choice.
#include "tests/game/progression/views/ViewsFixture.h"

#include "game/progression/views/choseRoleView.h"

namespace game::progtest {
namespace {

// Opens the first-hero screen over a chosen set of owned heroes and taps its mask and hero
// buttons. Each test feeds the owned list into heroData before opening the view, then reads the
// outcome from the sent requests, heroData and the scene. Tapping a hero that is not owned sends a
// choose request and makes it the battle hero; tapping an owned one sends nothing. Both paths
// close the screen and bring up the pop-up.
class FirstHeroTest : public ViewsTest {
protected:
    void ownedHeroes(const char* list)
    {
        heroData::getInstance()->onHaveHero(Value{{"retStatus", 1}, {"retResult", Value::parse(list)}});
    }
    bool popupShown() const { return scene->findByName("get_hero_root") != nullptr; }
};

TEST_F(FirstHeroTest, TheBackgroundOnlyReminds)
{
    ownedHeroes("[]");
    auto& view = open<choseRoleView>("choseRole");
    EXPECT_EQ(labelOf(view.nodes.at("ms_left")), getUITx(cfg.getInfoById(cfg.fileName.cardConfig, Value(3001001))["Name"]).value_or("?"));
    EXPECT_EQ(labelOf(view.nodes.at("Text_5_0")), text("confirm"));
    ASSERT_TRUE(tap("mask"));
    EXPECT_EQ(takeToast(), text("choseRole"));
    EXPECT_TRUE(isOpen("choseRole"));
    EXPECT_TRUE(sent.empty());
}

TEST_F(FirstHeroTest, AChoiceIsReportedMadeTheBattleHeroAndClosesTheScreen)
{
    ownedHeroes("[]");
    open<choseRoleView>("choseRole");
    ASSERT_TRUE(tap("right"));
    runFor(0.2);
    ASSERT_EQ(sentOf(Proto::hero::choose).size(), 1u);
    EXPECT_EQ(*sentOf(Proto::hero::choose)[0]->body, (Value{{"pcCardId", 3001006}}));
    ASSERT_NE(heroData::getInstance()->getBattleHero(), nullptr);
    EXPECT_EQ(heroData::getInstance()->getBattleHero()->id, 3001006);
    EXPECT_FALSE(isOpen("choseRole"));
    EXPECT_TRUE(popupShown());
}

TEST_F(FirstHeroTest, AnOwnedHeroOnlyShowsThePopUp)
{
    // The battle hero (pcStatus 2) is deliberately not the one tapped, so a tap that switched
    // heroes would show in the id below.
    ownedHeroes(R"([{"pcCardId": 3001001, "pcStatus": 1}, {"pcCardId": 3001002, "pcStatus": 2}])");
    open<choseRoleView>("choseRole");
    ASSERT_TRUE(tap("left"));
    runFor(0.2);
    EXPECT_TRUE(sentOf(Proto::hero::choose).empty());
    EXPECT_EQ(heroData::getInstance()->getBattleHero()->id, 3001002) << "the battle hero stays";
    EXPECT_FALSE(isOpen("choseRole"));
    EXPECT_TRUE(popupShown());
}

} // namespace
} // namespace game::progtest
