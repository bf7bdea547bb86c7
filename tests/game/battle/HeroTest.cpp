// The hero skill: its data, when it fires, its end bonus and the props it lends.
#include "tests/game/battle/BattleTest.h"

#include "game/battle/HeroSkill.h"
#include "game/progression/heroData.h"
#include "game/progression/knapsackData.h"
#include "game/battle/WinRewards.h"
#include "platform/testing/LogCapture.h"

namespace battle {
namespace {

TEST(Hero, TheDecisionByStagePityAndRoll)
{
    struct Case {
        const char* name;
        long long stage;
        bool worldBoss, certain;
        int roll, chance;
        bool tried, fires;
    };
    // The skill fires when the roll is below the chance: 29 of 30 does, 30 does not. The rows
    // marked always use roll 100 and chance 0, so only the stage or the pity can make them fire.
    // The two refused rows have roll 1 and chance 100, so luck cannot be what stops them.
    for (const Case& c : {Case{"stage 1 of the line", 1, false, false, 1, 100, false, false},
             Case{"stage 2 always", 2, false, false, 100, 0, true, true},
             Case{"stage 6 always", 6, false, false, 100, 0, true, true},
             Case{"pity after three", 7, false, true, 100, 0, true, true},
             Case{"roll c - 1 fires", 7, false, false, 29, 30, true, true},
             Case{"roll c does not", 7, false, false, 30, 30, true, false},
             Case{"world boss never", 9, true, true, 1, 100, false, false}}) {
        EXPECT_EQ(heroCardTried(c.stage, c.worldBoss), c.tried) << c.name;
        // The firing rule is asked only where the card is tried, so the last value of the other
        // rows is not checked.
        if (c.tried) {
            EXPECT_EQ(heroSkillFires(c.stage, c.certain, c.roll, c.chance), c.fires) << c.name;
        }
    }
}

TEST(Hero, BadSkillDataGivesNoSkill)
{
    platform::testing::LogCapture log;
    // The three parts become the chance, a and b, in that order.
    const auto ok = parseHeroSkill(5, "40_203001_2");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->chance, 40);
    EXPECT_EQ(ok->a, 203001);
    EXPECT_EQ(ok->b, 2);
    for (const char* pro : {"40_203001", "40__2", "a_b_c", "40_1_2_3", ""})
        EXPECT_FALSE(parseHeroSkill(5, pro)) << pro;
    // The text is well formed here, so types 0 and 7 are refused for themselves.
    EXPECT_FALSE(parseHeroSkill(0, "1_2_3"));
    EXPECT_FALSE(parseHeroSkill(7, "1_2_3"));
    // Five bad texts and two bad types make the seven errors.
    EXPECT_GE(log.count(platform::LogLevel::Error, "hero skill"), 7u);
}

TEST(Hero, AJigsawSkillOfHalfOnSevenPiecesGivesThree)
{
    // Half of 7 is 3.5, and the fraction is dropped.
    const WinReward r = winReward({{kJigItem, 7}}, 0, false, FiredCard{3, 50});
    EXPECT_EQ(r.jigBonus, 3);
    EXPECT_TRUE(r.cardCounted);
}

TEST(Lent, LentPropsAreUsedFirstAndNeverReachTheBag)
{
    LentProps lent;
    lent.lend(203001, 2);
    int fromBag = 0;
    // Two uses are met by the loan and return true. The third returns false, which tells the
    // caller to take the prop from the bag.
    for (int i = 0; i < 3; ++i)
        if (!lent.use(203001))
            ++fromBag;
    EXPECT_EQ(fromBag, 1) << "2 lent and 1 owned: the third use is the bag's (one report)";
    EXPECT_EQ(lent.count(203001), 0);
    // A loan of 0 must not create a usable prop.
    lent.lend(203002, 0);
    EXPECT_FALSE(lent.use(203002));
}

class HeroInBattle : public testing::BattleTest {
protected:
    // Replaces hero 1 with an owned hero that is in use and has the given skill. Call it before
    // the battle starts. Calling it again resets whatever a test changed on the card.
    void takeHero(long long type, const std::string& pro)
    {
        game::HeroCard card;
        card.isHave = true;
        card.id = 1;
        card.isUp = true;
        card.skillType = type;
        card.skillPro = pro;
        game::heroData::getInstance()->getHaveHeroList()[1] = card;
    }
    void openAndShowTheCard(int stage)
    {
        ASSERT_NE(startBattle(stage), nullptr);
        ASSERT_TRUE(runUntilIdle());
        // The card comes some time after the board is idle, so frames are run until it has shown,
        // 600 at most.
        for (int i = 0; i < 600 && !battle()._isAlrTriggerCardEff; ++i)
            runFrames(1);
        ASSERT_TRUE(battle()._isAlrTriggerCardEff) << "the card was never shown";
    }
};

TEST_F(HeroInBattle, AMoveSkillAddsItsMovesAndTheCardGoesAfterItsFade)
{
    // Chance 0, so no roll can fire it, and 5 moves as the a value.
    takeHero(6, "0_5_0");
    ASSERT_NE(startBattle(2), nullptr);
    // Read before the card has had its turn, or the 5 moves would already be in it.
    const int moves = data().getStep();
    ASSERT_TRUE(runUntilIdle());
    for (int i = 0; i < 600 && !battle()._isAlrTriggerCardEff; ++i)
        runFrames(1);
    ASSERT_TRUE(battle()._isAlrTriggerCardEff);
    EXPECT_EQ(data().getStep(), moves + 5) << "stage 2: the skill always fires";
    EXPECT_NE(battle().getChildByName("heroCard"), nullptr);
    runFor(3.5);
    EXPECT_EQ(battle().getChildByName("heroCard"), nullptr);
    EXPECT_EQ(game::heroData::getInstance()->getTriggerNum(), 0);
}

TEST_F(HeroInBattle, TheTwoAnimatedCardsShowTheirFigureAndOthersTheirPicture)
{
    const struct {
        int display;
        const char* figure;
    } cases[] = {{6001, "tuzi"}, {6002, "huanxiong"}, {6003, nullptr}};
    for (const auto& c : cases) {
        takeHero(6, "0_5_0");
        // Set after takeHero, which writes a whole new card.
        game::heroData::getInstance()->getHaveHeroList()[1].display = game::Value(c.display);
        openAndShowTheCard(2);
        auto* card = battle().getChildByName("heroCard");
        ASSERT_NE(card, nullptr);
        const platform::Armature* figure = nullptr;
        for (const auto& child : card->getChildren())
            if (auto* a = dynamic_cast<const platform::Armature*>(child.get()))
                figure = a;
        // The third hero has no figure of its own, so its card must hold no armature at all.
        if (!c.figure) {
            EXPECT_EQ(figure, nullptr) << c.display << ": the card's picture";
            continue;
        }
        ASSERT_NE(figure, nullptr) << c.display;
        EXPECT_NE(figure->getData(), nullptr) << c.display << ": its armature file is shipped";
        EXPECT_EQ(figure->getArmatureName(), c.figure);
        EXPECT_EQ(figure->getCurrentMovement(), "kaixin") << "stage 2: the skill always fires";
    }
}

TEST_F(HeroInBattle, APropSkillLendsOutsideTheBag)
{
    // For type 5 the a value is the prop and the b value how many are lent: two of 203001.
    takeHero(5, "0_203001_2");
    auto bag = game::knapsackData::getInstance();
    const long long owned = bag->getItemNumById(game::Value(203001));
    openAndShowTheCard(3);
    EXPECT_EQ(battle()._heroUseItem.count(203001), 2);
    EXPECT_EQ(bag->getItemNumById(game::Value(203001)), owned) << "lent copies never reach the bag";
}

TEST_F(HeroInBattle, AnEndSkillCountsOnlyWhenItFired)
{
    // For type 1 the a value is the percentage that the reward sum later takes as the FiredCard.
    takeHero(1, "0_20_0");
    openAndShowTheCard(4);
    const auto fired = battle().heroEndSkill();
    ASSERT_TRUE(fired);
    EXPECT_EQ(fired->skillType, 1);
    EXPECT_EQ(fired->percent, 20);
}

TEST_F(HeroInBattle, AWorldBossBattleNeverTriesTheCard)
{
    // With a chance of 100 only the kind of battle can keep the card away.
    takeHero(6, "100_5_0");
    ASSERT_NE(startWorldBoss(9001), nullptr);
    runFor(5.0);
    EXPECT_FALSE(battle()._isAlrTriggerCardEff);
}

} // namespace
} // namespace battle
