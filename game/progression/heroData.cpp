/*
 * Keeps two maps by card id, heroList for owned cards and nodeHeroList for locked ones, and moves
 * cards between them. The server's list fills the first, and the second is then derived from the
 * card table minus what is owned. Recruiting, levelling and choosing change the maps at once and
 * send a request without waiting for its reply, so a failed reply undoes nothing here. Costs are
 * taken from the bag by passing it negative counts, and the card views are told through events.
 */
#include "game/progression/heroData.h"

#include <set>

#include "game/link/Proto.h"
#include "game/progression/ProgressionHooks.h"
#include "game/progression/knapsackData.h"
#include "game/shell/Constants.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/LayoutUt.h"
#include "game/shell/ui/MusicMgr.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/Schedule.h"
#include "game/shell/ui/UiKit.h"
#include "game/shell/WireNumber.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/Actions.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"

namespace game {
namespace {

void sendView(const char* name)
{
    if (G_event)
        G_event->send(name);
}

// A display whose text is 12 in the folder card_img gives "tex/common/card_img/12.png".
std::string imagePath(std::string_view folder, const Value& display)
{
    return "tex/common/" + std::string(folder) + "/" + toText(display) + ".png";
}

} // namespace

// The owned flag decides which cost is read: the level-up cost from the card's own row, or the
// recruit cost from the unlock table. The other pair stays 0, so a locked card that becomes owned
// has to be made again rather than have its flag flipped.
std::optional<HeroCard> heroData::makeCard(long long id, bool owned)
{
    const Value& row = cfg.getInfoById(cfg.fileName.cardConfig, id);
    if (row.empty()) {
        Log::e("card %d has no CardConfig row", id);
        return std::nullopt;
    }
    HeroCard card;
    card.isHave = owned;
    card.id = id;
    card.skillId = readInteger(row.value("SkillId", Value())).value_or(0);
    // -1 stands for no next level; judgeIsCanUpLv and upLvById both test for it.
    card.nextId = readInteger(row.value("Next", Value())).value_or(-1);
    card.lv = readInteger(row.value("Level", Value())).value_or(0);
    // A row without a group counts as a group of its own, which buildLockedList relies on when it
    // collects the owned groups.
    card.group = readInteger(row.value("Group", Value())).value_or(id);
    card.name = row.value("Name", Value());
    card.desc = row.value("Describe", Value());
    card.display = row.value("Display", Value());
    if (owned) {
        // A Limit_Num of "5_20" means 20 units of item 5. Text of another form leaves both fields
        // 0, and upLvById then takes nothing from the bag.
        if (const auto cost = progression::readIdCount(row.value("Limit_Num", Value()))) {
            card.limitType = cost->first;
            card.limit = cost->second;
        }
    } else {
        const Value& unlock = cfg.getInfoByIn(cfg.fileName.cardUnlock, "CardId", id);
        if (const auto cost = progression::readIdCount(unlock.value("Unlock", Value()))) {
            card.unlockType = cost->first;
            card.unlockNum = cost->second;
        }
    }
    const Value& skill = cfg.getInfoById(cfg.fileName.cardSkills, card.skillId);
    const Value skillText = skill.value("Skill", Value());
    if (skillText.is_string()) {
        const std::string& s = skillText.get_ref<const std::string&>();
        // Only the first colon splits: "3:10:5" gives skillType 3 and skillPro "10:5". Without a
        // colon the whole text is read as the type and skillPro stays empty.
        const auto colon = s.find(':');
        card.skillType = readInteger(Value(s.substr(0, colon))).value_or(0);
        card.skillPro = colon == std::string::npos ? "" : s.substr(colon + 1);
    }
    card.skillDesc = skill.value("Describe", Value());
    return card;
}

void heroData::initServerData()
{
    progression::requestFor(Proto::hero::haveHero, &heroData::onHaveHero);
    progression::requestFor(Proto::hero::cardTrigger, &heroData::onCardTrigger);
}

void heroData::onHaveHero(const Value& reply)
{
    // A failed reply, or one without a list, returns before the clear below, so the cards already
    // held stay as they are.
    const Value* list = progression::resultList(reply);
    if (!list)
        return;
    heroList.clear();
    bool haveBattleCard = false;
    for (const Value& entry : *list) {
        if (!entry.is_object())
            continue;
        const auto id = wire::field<long long>(entry, "pcCardId");
        if (!id)
            continue;
        auto card = makeCard(*id, true);
        if (!card)
            continue;
        // One battle card: a second status 2 in the list is taken as a plain owned card.
        if (wire::field<double>(entry, "pcStatus") == 2.0) {
            if (haveBattleCard)
                Log::e("card %d is a second battle card; kept as owned only", *id);
            // The first entry with status 2 gets the flag; getBattleHero returns the first flagged
            // card in id order, so two flags would hide one of them.
            card->isUp = !haveBattleCard;
            haveBattleCard = true;
        }
        heroList[*id] = *card;
    }
    // Has to come after the loop, because the locked list is worked out from the finished
    // heroList.
    buildLockedList();
}

// Rebuilds the locked cards from nothing. A card changes its id with each level, so comparing ids
// alone would offer an upgraded card again at level 1; its group is compared as well.
void heroData::buildLockedList()
{
    nodeHeroList.clear();
    std::set<long long> ownedGroups;
    for (const auto& [id, card] : heroList)
        ownedGroups.insert(card.group);
    const Value* rows = cfg.getAllData(cfg.fileName.cardConfig);
    if (!rows || !rows->is_array())
        return;
    for (const Value& row : *rows) {
        if (!row.is_object())
            continue;
        const auto id = readInteger(row.value("Id", Value()));
        // One entry per recruitable card: the level 1 row, and only when its Show is 1.
        if (!id || readNumber(row.value("Level", Value())) != 1.0 || readNumber(row.value("Show", Value())) != 1.0)
            continue;
        // The group is matched against the row's id. An owned card 103 of group 101 therefore
        // keeps row 101 out of the locked list.
        if (ownedGroups.contains(*id) || heroList.contains(*id))
            continue;
        if (auto card = makeCard(*id, false))
            nodeHeroList[*id] = *card;
    }
}

void heroData::onCardTrigger(const Value& reply)
{
    if (!progression::isSuccess(reply))
        return;
    const Value& r = progression::resultOf(reply);
    // A successful reply without a readable count resets the counter to 0, while a failed one has
    // already returned and leaves it unchanged.
    triggerNum = wire::field<int>(r, "times").value_or(0);
}

// The pointer leads into heroList and dies with its entry, for instance when upLvById replaces the
// card. It is null when no card is flagged.
const HeroCard* heroData::getBattleHero() const
{
    for (const auto& [id, card] : heroList) {
        if (card.isUp)
            return &card;
    }
    return nullptr;
}

// Looks among the owned cards first, then the locked ones; isHave tells the caller which it got.
// The pointer lasts only as long as the map entry.
const HeroCard* heroData::getHeroInfoById(long long id) const
{
    if (auto it = heroList.find(id); it != heroList.end())
        return &it->second;
    if (auto it = nodeHeroList.find(id); it != nodeHeroList.end())
        return &it->second;
    return nullptr;
}

// False for an owned or unknown id too, since only locked cards are looked up. The price is
// compared with what the bag counts for that item.
bool heroData::judgeIsUnlockById(long long id) const
{
    auto it = nodeHeroList.find(id);
    return it != nodeHeroList.end()
        && knapsackData::getInstance()->getItemNumById(it->second.unlockType) >= it->second.unlockNum;
}

bool heroData::judgeIsCanUpLv(long long id) const
{
    auto it = heroList.find(id);
    return it != heroList.end() && it->second.nextId != -1
        && knapsackData::getInstance()->getItemNumById(it->second.limitType) >= it->second.limit;
}

// Does not check that the cost can be paid: getNewCard does so beforehand unless it is forced. An
// id that is not locked does nothing, which chooseCardEvent depends on.
void heroData::unlockCard(long long id)
{
    auto it = nodeHeroList.find(id);
    if (it == nodeHeroList.end())
        return;
    // Made before anything is sent or paid, so a missing table row leaves server, bag and maps
    // untouched.
    auto card = makeCard(id, true);
    if (!card)
        return;
    progression::sendRequest(Proto::hero::unlock, Value{{"pcCardId", id}});
    const HeroCard locked = it->second;
    if (locked.unlockNum != 0)
        knapsackData::getInstance()->setItemNumById(locked.unlockType, -locked.unlockNum);
    nodeHeroList.erase(id);
    heroList[id] = *card;
    sendView("updateHeroView_right");
    sendView("updateHeroView_left");
}

// A level-up replaces the card by another id: with card 101 whose next is 102, entry 101 goes and
// 102 takes its place. The cost is not checked here; judgeIsCanUpLv answers that question.
void heroData::upLvById(long long id)
{
    auto it = heroList.find(id);
    if (it == heroList.end() || it->second.nextId == -1)
        return;
    // A copy, because the entry is erased below while its cost, next id and battle flag are still
    // needed.
    const HeroCard old = it->second;
    auto next = makeCard(old.nextId, true);
    if (!next)
        return;
    progression::sendRequest(Proto::hero::upLv, Value{{"pcCardId", id}}, [](const Value& r, const std::string&) {
        if (!progression::isSuccess(r))
            Log::e("升级失败");
    });
    if (old.limit != 0)
        knapsackData::getInstance()->setItemNumById(old.limitType, -old.limit);
    // makeCard leaves isUp false, so without this line levelling the battle card would leave the
    // player with none.
    next->isUp = old.isUp;
    heroList.erase(id);
    heroList[old.nextId] = *next;
    if (G_event)
        G_event->send("updateHeroView_left", old.nextId);
}

void heroData::changHeroUp(long long id)
{
    // Without this check an id that is not owned would clear the flag on every card in the loop
    // below.
    if (!heroList.contains(id))
        return;
    for (auto& [cardId, card] : heroList)
        card.isUp = cardId == id;
    progression::sendRequest(Proto::hero::change, Value{{"pcCardId", id}});
}

// Gives a locked card for free and makes it the battle card. For a card already owned, only the
// pop-up part at the end runs.
void heroData::chooseCardEvent(long long id)
{
    if (nodeHeroList.contains(id)) {
        auto card = makeCard(id, true);
        if (!card)
            return;
        progression::sendRequest(Proto::hero::choose, Value{{"pcCardId", id}});
        // Taking the card out of the locked map here makes unlockCard, reached through getNewCard,
        // return early, so no cost is taken and no second request goes out.
        nodeHeroList.erase(id);
        // The free choice becomes the one battle card.
        for (auto& [cardId, owned] : heroList)
            owned.isUp = false;
        card->isUp = true;
        heroList[id] = *card;
    }
    if (const HeroCard* card = getHeroInfoById(id); card && card->isHave)
        getNewCard(*card, true);
}

void heroData::getNewCard(const HeroCard& card, bool forced)
{
    if (!forced && !judgeIsUnlockById(card.id)) {
        ui::tipsBan(getUITx("notJigs").value_or(""));
        return;
    }
    // The argument may refer to an entry of nodeHeroList, which unlockCard erases. The pop-up
    // needs the card after that, so it works on a copy.
    const HeroCard shown = card;
    unlockCard(shown.id);
    if (qz.G_audio)
        qz.G_audio->playEffById("1004");
    showNewCardPopup(shown);
}

void heroData::showNewCardPopup(const HeroCard& card)
{
    auto* scene = platform::Director::getInstance().getRunningScene();
    // The hook is looked up when the function runs, not when it is made, so the hooks in place at
    // the tap are the ones used.
    auto guide = [] {
        if (progression::hubHooks().triggerGuide)
            progression::hubHooks().triggerGuide("choose_role");
    };
    auto popup = ui::loadLyt("lyt/card/get_hero_node.lyt");
    if (!scene || !popup) {
        // Without the pop-up the tutorial must still hear of the new card, on a later frame.
        Log::e("new-card pop-up could not be shown");
        (void)delayTrigger(0.0, guide);
        return;
    }
    auto mask = ui::craeteMask();
    if (mask)
        scene->addChild(mask, C_::tiers::guide + 8);
    scene->addChild(popup, C_::tiers::guide + 9);
    layoutUt::getScale(*popup);
    // The listener below belongs to a button inside the pop-up. Holding the pop-up strongly there
    // would form a cycle that keeps it alive after removal.
    std::weak_ptr<platform::Node> weakMask = mask;
    std::weak_ptr<platform::Node> weakPopup = popup;
    auto* img = popup->findByName<platform::ui::ImageView>("hero_img");
    auto* nameLabel = popup->findByName<platform::ui::Text>("name");
    auto* exit = popup->findByName<platform::ui::Button>("exit_bt");
    if (img)
        img->loadTexture(getCardImgAll(card.display));
    if (nameLabel)
        nameLabel->setString(getUITx(card.name).value_or(""));
    if (exit) {
        exit->setTitleText(getUITx("confirm").value_or(""));
        // Hidden until the card's animation has ended, so the pop-up cannot be confirmed before
        // then.
        exit->setVisible(false);
        exit->addClickEventListener([weakMask, weakPopup, guide](platform::ui::Widget&) {
            if (auto m = weakMask.lock())
                m->removeFromParent();
            if (auto p = weakPopup.lock())
                p->removeFromParent();
            guide();
        });
    }
    if (img) {
        img->setScale(1.2f);
        std::weak_ptr<platform::Node> weakExit = exit ? exit->shared_from_this() : nullptr;
        // The scale goes from 1.2 to 0.9, 1.15 and 1.0 in 0.6 seconds altogether. The callback
        // must stay last in the sequence, as it brings up the confirm button.
        platform::runAction(*img, platform::Sequence::create({platform::ScaleTo::create(0.3f, 0.9f),
                                                            platform::ScaleTo::create(0.2f, 1.15f),
                                                            platform::ScaleTo::create(0.1f, 1.0f),
                                                            platform::CallFunc::create([weakExit] {
                                                                if (auto e = weakExit.lock())
                                                                    e->setVisible(true);
                                                            })}));
    } else if (exit) {
        // With no picture there is no animation to reveal the button, and the pop-up could not be
        // closed.
        exit->setVisible(true);
    }
}

void heroData::triggerSuc()
{
    triggerNum = 0;
    // The server keeps the counter across restarts, so it must hear of the reset too.
    progression::sendRequest(Proto::hero::setTriggerNum, Value{{"times", 0}});
}

// Counts a battle start without a trigger. From 0, the third call makes isCertainTrigger true, and
// it stays so until triggerSuc resets the counter.
void heroData::addNotTriggerNum()
{
    ++triggerNum;
    progression::sendRequest(Proto::hero::setTriggerNum);
}

std::string heroData::getCardImg(const Value& display) { return imagePath("card_img", display); }
std::string heroData::getCardImgAll(const Value& display) { return imagePath("card_img_all", display); }
std::string heroData::getCardHead(const Value& display) { return imagePath("card_head", display); }
std::string heroData::getCardHead_stage(const Value& display) { return imagePath("card_head_stage", display); }
std::string heroData::getNotHeroHead(const Value& display) { return imagePath("card_jianying", display); }

} // namespace game
