// The battle hero's card at the start of a battle: the skill's roll, what a fired skill does
// at once, the card with its speech bubble, and the end skill the reward panel counts.
#include <string>

#include "game/battle/eliminateGmaeScene.h"
#include "game/progression/heroData.h"
#include "game/progression/stageData.h"
#include "game/shell/Log.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/UiKit.h"
#include "platform/armature/Armature.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/ui/Text.h"

namespace battle {

// Tries the hero's card and applies a fired skill at once. The tutorial waits for the card: with
// no card to try it starts here, otherwise the end of the card's animation starts it.
void eliminateGmaeScene::triggerHero_start()
{
    const game::HeroCard* hero = game::heroData::getInstance()->getBattleHero();
    const long long stage = game::stageData::getInstance()->getCurStage();
    const bool worldBoss = subType && *subType == board::levelType::worldBoss;
    if (_isAlrTriggerCardEff || !hero || !heroCardTried(stage, worldBoss)) {
        if (_isNeedGuide)
            tutorial().startGide();
        return;
    }
    auto heroes = game::heroData::getInstance();
    // The parsed skill is kept even if the roll fails, so a filled m_heroSkill does not mean that
    // it fired.
    m_heroSkill = parseHeroSkill(hero->skillType, hero->skillPro);
    // Drawn before the outcome is decided, so a certain trigger uses up one number of the stream
    // just as a real roll does.
    const int roll = static_cast<int>(m_stream.range(1, 100));
    const bool fired = m_heroSkill && heroSkillFires(stage, heroes->isCertainTrigger(), roll, m_heroSkill->chance);
    triggerHero_card_eff(hero->id, fired, hero->display);
    // A skill that did not parse also lands here and counts as a miss.
    if (!fired) {
        heroes->addNotTriggerNum();
        return;
    }
    const HeroSkill& skill = *m_heroSkill;
    switch (skill.type) {
    // With a skillPro of "30_8_2" the chance is 30, a is 8 and b is 2, so placeOne(8, true) runs
    // twice.
    case 4:
        for (int i = 0; i < skill.b; ++i)
            placeOne(skill.a, true);
        break;
    case 5:
        _heroUseItem.lend(skill.a, skill.b);
        createItemView();
        break;
    case 6:
        // Moves are added only on a stage without a time limit; on a timed one this skill changes
        // nothing on the board.
        if (_eliminateData && !_eliminateData->getStageTime()) {
            _eliminateData->addSetp(skill.a);
            updateStep(_eliminateData->getStep());
        }
        break;
    default:
        // The parser lets through only types 1 to 6, so these are 1 to 3. They do nothing now; the
        // flag lets heroEndSkill report them later.
        _triggerCardEff_end = true;
        break;
    }
    Log::i("battle: hero skill %d fired", skill.type);
    heroes->triggerSuc();
}

void eliminateGmaeScene::triggerHero_card_eff(long long cardId, bool fired, const game::Value& display)
{
    (void)cardId;
    // Set for a miss as well as a hit, so a later triggerHero_start does not roll again.
    _isAlrTriggerCardEff = true;
    // Displays 6001 and 6002 have a figure of their own; other cards show their picture. The
    // bubble says the outcome.
    auto card = platform::Node::create();
    card->setPosition(150, 150);
    card->setScale(0.7f);
    addChild(card, 40, "heroCard");
    // A display that is not an integer becomes 0 and takes the picture branch.
    const long long shown = display.is_number_integer() ? display.get<long long>() : 0;
    if (shown == 6001 || shown == 6002) {
        auto figure = shown == 6001 ? game::ui::loadDB("6001_card/tuzi", "tuzi") : game::ui::loadDB("6002_crad/huanxiong", "huanxiong");
        card->addChild(figure, 0);
        figure->play(fired ? "kaixin" : "beishang");
    } else if (auto picture = game::ui::sprite(game::heroData::getCardImg(display))) {
        card->addChild(picture, 0);
    }
    auto bubble = game::ui::sprite("tex/common/guide/speak_bg_1.png");
    auto text = game::ui::ttfLabel(20, game::getUITx(fired ? "triggCardESu" : "triggCardEFa").value_or(""));
    text->setWrapWidth(195);
    if (bubble) {
        bubble->setPosition(260, 120);
        text->setPosition(bubble->getContentSize().width / 2, bubble->getContentSize().height / 2);
        bubble->addChild(text, 1);
        card->addChild(bubble, 1);
    } else {
        // Without the bubble the text goes straight on the card, at the place the bubble would
        // have had.
        text->setPosition(260, 120);
        card->addChild(text, 1);
    }
    std::weak_ptr<platform::Node> weak = shared_from_this();
    // The card holds for 1.5 seconds and fades for 1.5, so it is removed, and a needed tutorial
    // begins, after 3 seconds.
    platform::runAction(*card, platform::Sequence::create({platform::DelayTime::create(1.5f),
        platform::FadeOut::create(1.5f), platform::CallFunc::create([this, weak] {
            if (weak.expired())
                return;
            removeChildByName("heroCard");
            if (_isNeedGuide)
                tutorial().startGide();
        })}));
}

std::optional<FiredCard> eliminateGmaeScene::heroEndSkill() const
{
    if (!_triggerCardEff_end || !m_heroSkill)
        return std::nullopt;
    return FiredCard{m_heroSkill->type, m_heroSkill->a};
}

} // namespace battle
