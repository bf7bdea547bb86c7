// The hero layer: the battle card and the list on the right, one card in large on the left,
// recruiting and levelling up.
#include "tests/game/progression/views/ViewsFixture.h"

#include "game/progression/views/heroView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

namespace game::progtest {
namespace {

// Opens the hero layer over a given list of owned cards and checks how its three parts stay in
// step: the battle slot, the list on the right and the large card on the left, whose id is leftId.
// The list is drawn from heroData and the player's balances, so tests that set a balance after
// opening either send an update event or act through a button that reads it. Recruiting changes
// the list but leaves the left card alone, while levelling up replaces the left card's id.
class HeroLayerTest : public ViewsTest {
protected:
    heroView& openWith(const char* owned)
    {
        heroData::getInstance()->onHaveHero(Value{{"retStatus", 1}, {"retResult", Value::parse(owned)}});
        return open<heroView>("card");
    }
    // List nodes are named by card id; looking them up again after a change avoids holding a node
    // the rebuilt list has dropped.
    static platform::Node* slot(heroView& view, long long id) { return view.list->getChildByName("card" + std::to_string(id)); }
    static std::string lvPicture(heroView& view)
    {
        return dynamic_cast<platform::ui::Button&>(*view.nodes.at("lv_img")).getNormalImage().path;
    }
};

TEST_F(HeroLayerTest, WithoutABattleCardTheSlotAndTheLeftStayEmpty)
{
    auto& view = openWith(R"([{"pcCardId": 3001001, "pcStatus": 1}])");
    EXPECT_EQ(view.nodes.at("cur_battle_bg")->getChildByName("head"), nullptr);
    EXPECT_EQ(labelOf(view.nodes.at("left_name")), "");
    EXPECT_NE(slot(view, 3001001), nullptr) << "the list still shows the owned card";
    // One owned card plus the locked ones from heroData fill the list, so owned and locked cards
    // share one container.
    EXPECT_EQ(view.list->getChildrenCount(), 1u + heroData::getInstance()->getNotHeroList().size());
}

TEST_F(HeroLayerTest, APayableLockedCardShowsItAndRecruitingMovesItToTheOwnedPart)
{
    auto& view = openWith(R"([{"pcCardId": 3001001, "pcStatus": 2}])");
    player::getInstance()->jigs = 30; // the raccoon's recruit cost
    // The balance was changed behind the view's back; the event makes the right side draw again
    // with 30 jigs, which turns the raccoon's text to the recruitable one.
    G_event->send("updateHeroView_right");
    auto* raccoon = slot(view, 3001002);
    ASSERT_NE(raccoon, nullptr);
    EXPECT_EQ(labelOf(raccoon->findByName("cur_battle_name")), text("canLock"));
    EXPECT_NE(raccoon->findByName("lock"), nullptr);
    EXPECT_EQ(labelOf(slot(view, 3001003)->findByName("cur_battle_name")), text("unLock"));

    press(raccoon->getChildByName("head"));
    ASSERT_NE(view.recruitPanel, nullptr);
    ASSERT_TRUE(tap("recruit_bt"));
    EXPECT_EQ(view.recruitPanel, nullptr);
    EXPECT_EQ(sentOf(Proto::hero::unlock).size(), 1u);
    EXPECT_EQ(player::getInstance()->jigs, 0);
    EXPECT_EQ(slot(view, 3001002)->findByName("lock"), nullptr) << "owned now";
    EXPECT_EQ(view.leftId, 3001001) << "the left panel stays on its card";

    runFor(0.7); // the new-hero pop-up grows in; its confirm closes it
    auto* popup = scene->findByName("get_hero_root");
    ASSERT_NE(popup, nullptr);
    press(popup->findByName("exit_bt"));
    // Recruiting spent all 30 jigs, so this second locked card opens its panel but cannot be paid
    // for.
    press(slot(view, 3001003)->getChildByName("head"));
    ASSERT_TRUE(tap("recruit_bt"));
    EXPECT_EQ(takeToast(), text("notJigs"));
    EXPECT_NE(view.recruitPanel, nullptr) << "the panel stays";
}

TEST_F(HeroLayerTest, LevellingUpSwitchesTheLeftToTheNextLevel)
{
    auto& view = openWith(R"([{"pcCardId": 3001001, "pcStatus": 2}])");
    EXPECT_EQ(lvPicture(view), "tex/common/card/lv1.png");
    ASSERT_TRUE(tap("up_lv_bt"));
    EXPECT_EQ(takeToast(), text("notJigs")) << "500 coins needed";
    EXPECT_EQ(view.leftId, 3001001);

    player::getInstance()->coin = 500;
    ASSERT_TRUE(tap("up_lv_bt"));
    // A level-up replaces the card by another id: 3001001 at level 1 becomes 3002001 at level 2,
    // so heroData's battle hero must move to the new id as well.
    EXPECT_EQ(view.leftId, 3002001);
    EXPECT_EQ(lvPicture(view), "tex/common/card/lv2.png");
    EXPECT_EQ(labelOf(view.nodes.at("up_lv_bt")->getChildByName("text_sl")), "X1000");
    EXPECT_NE(view.nodes.at("lv_img")->getChildByName("jiabushu"), nullptr);
    EXPECT_EQ(heroData::getInstance()->getBattleHero()->id, 3002001);
    // The refused tap and the paid one each report a click, which is why the count is 2 after a
    // single level gained.
    EXPECT_EQ(std::count(guideEvents.begin(), guideEvents.end(), "click_button"), 2);
    // A touch on it that is cancelled levels nothing and gives the tutorial its mask back.
    const auto at = view.nodes.at("up_lv_bt")->getWorldCenter();
    director().queueTouch(platform::TouchPhase::Began, at);
    director().queueTouch(platform::TouchPhase::Cancelled, at);
    runFrames(1);
    EXPECT_EQ(view.leftId, 3002001);
    EXPECT_EQ(guideEvents.back(), "click_fail_button");
    EXPECT_EQ(std::count(guideEvents.begin(), guideEvents.end(), "click_button"), 2);
    runFor(1.0);
    EXPECT_EQ(view.nodes.at("lv_img")->getChildByName("jiabushu"), nullptr) << "removed when it ends";
}

TEST_F(HeroLayerTest, TheLastLevelIsGreyAndCannotBeLevelled)
{
    auto& view = openWith(R"([{"pcCardId": 3005001, "pcStatus": 2}])");
    auto& up = dynamic_cast<platform::ui::Widget&>(*view.nodes.at("up_lv_bt"));
    EXPECT_FALSE(up.isVisible()) << "no level-up cost at the last level";
    // Plenty of coins rules out a short balance as the reason for the refusal. The button is
    // hidden, so upLevel is called directly to reach the check behind it.
    player::getInstance()->coin = 100000;
    view.upLevel(3005001);
    EXPECT_EQ(takeToast(), text("notJigs"));
    EXPECT_EQ(view.leftId, 3005001);
}

TEST_F(HeroLayerTest, TheLevelBadgeShowsItsTipForTwoSeconds)
{
    auto& view = openWith(R"([{"pcCardId": 3001001, "pcStatus": 2}])");
    ASSERT_TRUE(tap("lv_img"));
    EXPECT_TRUE(view.nodes.at("hdg")->isVisible());
    // The two waits add up to 2.1 seconds, one ending just before the two-second limit and one
    // just after it.
    runFor(1.9);
    EXPECT_TRUE(view.nodes.at("hdg")->isVisible());
    runFor(0.2);
    EXPECT_FALSE(view.nodes.at("hdg")->isVisible());
    ASSERT_TRUE(tap("exit_bt"));
    runFor(0.2);
    EXPECT_FALSE(isOpen("card"));
}

} // namespace
} // namespace game::progtest
