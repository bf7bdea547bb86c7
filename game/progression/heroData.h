#pragma once
// heroData (qz.G_hero): the cards the player owns (one of them the battle card), the cards still
// to recruit with their costs, and the pity counter that makes a skill trigger certain after
// three battle starts without one. Costs are paid from the bag; the server hears of every change.
// Filled at hub start (363, 367); nothing is stored on the device.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/shell/Value.h"
#include "game/shell/Singleton.h"

namespace game {

struct HeroCard {
    bool isHave = false;
    long long id = 0;
    bool isUp = false;
    long long skillId = 0;
    long long nextId = -1;
    /// Owned cards: the level-up cost (item id, count).
    long long limitType = 0;
    long long limit = 0;
    /// Locked cards: the recruit cost (item id, count).
    long long unlockType = 0;
    long long unlockNum = 0;
    long long lv = 0;
    long long group = 0;
    Value name;
    Value desc;
    Value display;
    long long skillType = 0;
    std::string skillPro;
    Value skillDesc;
};

class heroData : public KeptInstance<heroData> {
public:
    static constexpr int maxTriggerNum = 3;


    void initServerData();
    void onHaveHero(const Value& reply);
    void onCardTrigger(const Value& reply);

    const HeroCard* getBattleHero() const;
    std::map<long long, HeroCard>& getHaveHeroList() { return heroList; }
    std::map<long long, HeroCard>& getNotHeroList() { return nodeHeroList; }
    const HeroCard* getHeroInfoById(long long id) const;
    std::size_t getHaveHeroNum() const { return heroList.size(); }
    bool judgeIsUnlockById(long long id) const;
    bool judgeIsCanUpLv(long long id) const;
    void unlockCard(long long id);
    void upLvById(long long id);
    void changHeroUp(long long id);
    void chooseCardEvent(long long id);
    /// Recruits the card unless it is owned already (or, unforced, cannot be paid) and shows
    /// the new-card pop-up, whose confirm tells the tutorial "choose_role".
    void getNewCard(const HeroCard& card, bool forced);

    bool isCertainTrigger() const { return triggerNum >= maxTriggerNum; }
    /// The skill triggered: the counter restarts, and the server is told so.
    void triggerSuc();
    void addNotTriggerNum();
    int getTriggerNum() const { return triggerNum; }

    static std::string getCardImg(const Value& display);
    static std::string getCardImgAll(const Value& display);
    static std::string getCardHead(const Value& display);
    static std::string getCardHead_stage(const Value& display);
    static std::string getNotHeroHead(const Value& display);

    /// An owned (or locked) card made from its CardConfig row; empty for an unknown id.
    static std::optional<HeroCard> makeCard(long long id, bool owned);

    std::map<long long, HeroCard> heroList;
    std::map<long long, HeroCard> nodeHeroList;
    int triggerNum = 0;

private:
    void buildLockedList();
    void showNewCardPopup(const HeroCard& card);
};

} // namespace game
