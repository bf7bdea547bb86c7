/*
 * Drives the hero card record through loading the owned list, recruiting, levelling, switching the
 * battle card, the free first choice and the pity counter. Requests stop at the fixture's
 * recorder, so a test either answers a recorded one or hands a ready reply straight to onHaveHero
 * or onCardTrigger. The tests that act on cards load an owned list first, even an empty one,
 * because actions are judged against it. Expected ids, prices and skills come from the small
 * tables in the fixture, and spending is read off the shared player record.
 */
#include "ProgressionFixture.h"

#include <fstream>

#include "game/link/Proto.h"

namespace game::progtest {
namespace {

using HeroDataTest = ProgressionTest;

TEST_F(HeroDataTest, OwnedListBuildsTheBattleCard)
{
    auto heroes = heroData::getInstance();
    heroes->initServerData();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, Proto::hero::haveHero);
    EXPECT_EQ(sent[1].id, Proto::hero::cardTrigger);
    // Ids may arrive as numbers or as text, so the reply mixes both. Status 2 marks the battle
    // card and status 1 a card that is merely owned.
    answer(sent[0], 1, Value::parse(R"([{"pcCardId": 3002001, "pcStatus": 2}, {"pcCardId": "3001003", "pcStatus": 1}])"));
    answer(sent[1], 1, {{"times", 2}});

    const HeroCard* battle = heroes->getBattleHero();
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->id, 3002001);
    EXPECT_TRUE(battle->isHave);
    EXPECT_EQ(battle->lv, 2);
    // Skill row 102 holds "4:35_2": the part before the colon becomes the type, and the rest is
    // kept whole as text.
    EXPECT_EQ(battle->skillId, 102);
    EXPECT_EQ(battle->skillType, 4);
    EXPECT_EQ(battle->skillPro, "35_2");
    EXPECT_EQ(battle->nextId, -1);
    EXPECT_EQ(battle->skillDesc, 4);
    EXPECT_EQ(heroes->getHaveHeroNum(), 2u);
    EXPECT_FALSE(heroes->getHaveHeroList().at(3001003).isUp);
    EXPECT_EQ(heroes->getTriggerNum(), 2);

    // Owning level 2 of line 3001001 hides its level-1 row; hidden rows (Show 0) never list.
    const auto& locked = heroes->getNotHeroList();
    ASSERT_EQ(locked.size(), 1u);
    EXPECT_EQ(locked.at(3001002).unlockType, 101007);
    EXPECT_EQ(locked.at(3001002).unlockNum, 30);
    EXPECT_FALSE(locked.at(3001002).isHave);
    EXPECT_EQ(heroData::getCardHead(battle->display), "tex/common/card_head/6001.png");
}

TEST_F(HeroDataTest, OwnedListHasAtMostOneBattleCard)
{
    auto heroes = heroData::getInstance();
    log().expectError("second battle card");
    // Both cards claim status 2. The first in the reply keeps the place, and the other is still
    // listed as owned but not up.
    heroes->onHaveHero(Value{{"retStatus", 1}, {"retResult", Value::parse(R"([
        {"pcCardId": 3001001, "pcStatus": 2}, {"pcCardId": 3001002, "pcStatus": 2}])")}});
    int up = 0;
    for (const auto& [id, card] : heroes->getHaveHeroList())
        up += card.isUp ? 1 : 0;
    EXPECT_EQ(up, 1);
    EXPECT_EQ(heroes->getBattleHero()->id, 3001001);

    heroes->onHaveHero(Value{{"retStatus", 1}, {"retResult", Value::parse(R"([{"pcCardId": 3001001, "pcStatus": 1}])")}});
    EXPECT_EQ(heroes->getBattleHero(), nullptr) << "no status 2, no battle card";
    // The failed reply carries an empty list, which would bring the count to 0 if it were applied.
    heroes->onHaveHero(Value{{"retStatus", 0}, {"retResult", Value::array()}});
    EXPECT_EQ(heroes->getHaveHeroNum(), 1u) << "a failed reply changes nothing";
}

TEST_F(HeroDataTest, RecruitPaysTheCostAndTellsTheViews)
{
    auto heroes = heroData::getInstance();
    heroes->onHaveHero(Value{{"retStatus", 1}, {"retResult", Value::parse(R"([{"pcCardId": 3001001, "pcStatus": 2}])")}});
    // The recorders have to be in place before unlockCard, since they see only events sent after
    // they are added.
    auto right = recordEvent("updateHeroView_right");
    auto left = recordEvent("updateHeroView_left");
    auto p = player::getInstance();
    // The price is 30 of resource 101007, held in jigs: 29 is one short, and 35 leaves 5 after
    // paying.
    p->jigs = 29;
    EXPECT_FALSE(heroes->judgeIsUnlockById(3001002));
    p->jigs = 35;
    EXPECT_TRUE(heroes->judgeIsUnlockById(3001002));
    heroes->unlockCard(3001002);
    EXPECT_EQ(p->jigs, 5);
    ASSERT_EQ(sentOf(Proto::hero::unlock).size(), 1u);
    EXPECT_EQ(*sentOf(Proto::hero::unlock)[0]->body, (Value{{"pcCardId", 3001002}}));
    EXPECT_EQ(right->size(), 1u);
    EXPECT_EQ(left->size(), 1u);
    EXPECT_FALSE(heroes->getHaveHeroList().at(3001002).isUp);
    EXPECT_EQ(heroes->getBattleHero()->id, 3001001);
    EXPECT_FALSE(heroes->getNotHeroList().contains(3001002));

    heroes->unlockCard(3001002); // owned now: left alone
    EXPECT_EQ(sentOf(Proto::hero::unlock).size(), 1u);
    EXPECT_EQ(p->jigs, 5);
}

TEST_F(HeroDataTest, LevelUpKeepsTheBattleCard)
{
    auto heroes = heroData::getInstance();
    heroes->onHaveHero(Value{{"retStatus", 1}, {"retResult", Value::parse(R"([
        {"pcCardId": 3001001, "pcStatus": 2}, {"pcCardId": 3001002, "pcStatus": 1}])")}});
    auto left = recordEvent("updateHeroView_left");
    auto p = player::getInstance();
    // Each level-up here costs 500 coins, from "101002_500", so 1200 goes to 700 and then to 200.
    p->coin = 1200;
    ASSERT_TRUE(heroes->judgeIsCanUpLv(3001001));
    heroes->upLvById(3001001);
    EXPECT_EQ(p->coin, 700);
    EXPECT_EQ(*sentOf(Proto::hero::upLv)[0]->body, (Value{{"pcCardId", 3001001}}));
    // The event carries the id of the new level, not the id that was passed in.
    EXPECT_EQ(*left, std::vector<Value>{3002001});
    // Levelling swaps the entry for the row named by Next, so the old id no longer finds the card
    // and the battle flag moves to the new one.
    EXPECT_FALSE(heroes->getHaveHeroList().contains(3001001));
    EXPECT_EQ(heroes->getBattleHero()->id, 3002001);

    heroes->upLvById(3001002);
    EXPECT_EQ(p->coin, 200);
    EXPECT_EQ(heroes->getBattleHero()->id, 3002001) << "levelling another card leaves the battle card";
    EXPECT_FALSE(heroes->getHaveHeroList().at(3002002).isUp);

    // With this many coins, only the missing next level (Next is -1) can be the reason for the
    // refusal.
    p->coin = 100000;
    EXPECT_FALSE(heroes->judgeIsCanUpLv(3002001)) << "the last level";
    // The logged text means "upgrade failed". It is announced before the request is answered with
    // status 0.
    log().expectError("升级失败");
    answer(*sentOf(Proto::hero::upLv)[0], 0);
    EXPECT_TRUE(log().hasError("升级失败"));
}

TEST_F(HeroDataTest, ChangingTheBattleCardLeavesExactlyOne)
{
    auto heroes = heroData::getInstance();
    heroes->onHaveHero(Value{{"retStatus", 1}, {"retResult", Value::parse(R"([
        {"pcCardId": 3001001, "pcStatus": 2}, {"pcCardId": 3001002, "pcStatus": 1}])")}});
    heroes->changHeroUp(3001002);
    EXPECT_EQ(heroes->getBattleHero()->id, 3001002);
    EXPECT_FALSE(heroes->getHaveHeroList().at(3001001).isUp);
    EXPECT_EQ(*sentOf(Proto::hero::change)[0]->body, (Value{{"pcCardId", 3001002}}));
    // An unowned id sends nothing, so the count stays at the one request from the valid change.
    heroes->changHeroUp(3001003); // not owned
    EXPECT_EQ(sentOf(Proto::hero::change).size(), 1u);
}

TEST_F(HeroDataTest, FirstChoiceIsFreeAndTheOneBattleCard)
{
    auto heroes = heroData::getInstance();
    heroes->onHaveHero(Value{{"retStatus", 1}, {"retResult", Value::parse(R"([{"pcCardId": 3001003, "pcStatus": 2}])")}});
    auto p = player::getInstance();
    // 100 pieces would cover the card's price of 30, so an unchanged balance shows that the choice
    // is not charged.
    p->jigs = 100;
    // 3001003 is the battle card at this point and has to step down, or two cards would be up.
    heroes->chooseCardEvent(3001002);
    EXPECT_EQ(*sentOf(Proto::hero::choose)[0]->body, (Value{{"pcCardId", 3001002}}));
    EXPECT_TRUE(sentOf(Proto::hero::unlock).empty());
    EXPECT_EQ(p->jigs, 100);
    int up = 0;
    for (const auto& [id, card] : heroes->getHaveHeroList())
        up += card.isUp ? 1 : 0;
    EXPECT_EQ(up, 1);
    EXPECT_EQ(heroes->getBattleHero()->id, 3001002);

    // The new-hero pop-up grows in, then its confirm tells the tutorial.
    EXPECT_TRUE(guideEvents.empty());
    // The confirm button cannot be tapped until the image has finished its animation, so that time
    // is run first.
    runFor(0.7);
    ASSERT_TRUE(tap("exit_bt"));
    EXPECT_EQ(guideEvents, std::vector<std::string>{"choose_role"});

    heroes->chooseCardEvent(4444444); // neither owned nor locked
    EXPECT_EQ(sentOf(Proto::hero::choose).size(), 1u);
}

TEST_F(HeroDataTest, NewCardPopUpGrowsThenConfirmTellsTheTutorial)
{
    const auto res = dataDir / "res";
    std::filesystem::create_directories(res / "lyt" / "card");
    // The stream is a temporary, so the layout is flushed and closed at the end of this statement,
    // before the resource root is switched to it.
    std::ofstream(res / "lyt" / "card" / "get_hero_node.lyt") << R"({"root": {"type": "Panel", "name": "root",
        "size": [1136, 640], "children": [
        {"type": "ImageView", "name": "hero_img", "position": [568, 360], "size": [200, 200]},
        {"type": "Text", "name": "name", "position": [568, 200], "text": ""},
        {"type": "Button", "name": "exit_bt", "position": [568, 100], "size": [120, 50]}]}})";
    platform::Files::setResourceRoot(res);
    // Neither the shared mask nor the card art is in this resource root.
    log().expectError("mask.lyt");
    log().expectError("card_img_all");

    auto heroes = heroData::getInstance();
    heroes->onHaveHero(Value{{"retStatus", 1}, {"retResult", Value::array()}});
    heroes->chooseCardEvent(3001001);
    // This pointer is used only while the pop-up is open; after the confirm the image is looked up
    // by name again.
    auto* img = harness().findVisible("hero_img");
    ASSERT_NE(img, nullptr);
    EXPECT_FLOAT_EQ(img->getScaleX(), 1.2f);
    EXPECT_EQ(harness().findVisible("exit_bt"), nullptr) << "hidden until the image settles";
    runFor(0.7);
    EXPECT_FLOAT_EQ(img->getScaleX(), 1.0f);
    ASSERT_TRUE(tap("exit_bt"));
    EXPECT_EQ(guideEvents, std::vector<std::string>{"choose_role"});
    EXPECT_EQ(harness().findVisible("hero_img"), nullptr);
}

TEST_F(HeroDataTest, RecruitWithoutPiecesToasts)
{
    auto heroes = heroData::getInstance();
    heroes->onHaveHero(Value{{"retStatus", 1}, {"retResult", Value::array()}});
    // 3001003 costs 40 pieces and a fresh player has none, so the recruit ends in a toast and no
    // request.
    heroes->getNewCard(heroes->getNotHeroList().at(3001003), false);
    EXPECT_NE(scene->getChildByTag(ui::popupTag::tipsBan), nullptr);
    EXPECT_TRUE(sentOf(Proto::hero::unlock).empty());
}

TEST_F(HeroDataTest, PityCounterAndItsReset)
{
    auto heroes = heroData::getInstance();
    heroes->onCardTrigger(Value{{"retStatus", 1}, {"retResult", {{"times", 2}}}});
    // The certain trigger starts at a count of 3: two misses are not enough, and the next one is.
    EXPECT_FALSE(heroes->isCertainTrigger());
    heroes->addNotTriggerNum();
    EXPECT_EQ(heroes->getTriggerNum(), 3);
    EXPECT_TRUE(heroes->isCertainTrigger());
    ASSERT_EQ(sentOf(Proto::hero::setTriggerNum).size(), 1u);
    // A miss is reported without a body, while the reset below sends an explicit times of 0.
    EXPECT_FALSE(sentOf(Proto::hero::setTriggerNum)[0]->body.has_value());

    heroes->triggerSuc();
    EXPECT_EQ(heroes->getTriggerNum(), 0);
    ASSERT_EQ(sentOf(Proto::hero::setTriggerNum).size(), 2u);
    EXPECT_EQ(*sentOf(Proto::hero::setTriggerNum)[1]->body, (Value{{"times", 0}})) << "the server hears of the reset";

    // A successful reply without a times field reads as a count of 0.
    heroes->onCardTrigger(Value{{"retStatus", 1}, {"retResult", Value::object()}});
    EXPECT_EQ(heroes->getTriggerNum(), 0);
}

} // namespace
} // namespace game::progtest
