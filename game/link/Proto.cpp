/*
 * Pairs the id constants with their dotted names in one constant table and picks out the ids that
 * involve credentials. Both read the constants from the header, so a changed number is followed
 * here, while a new id has to be entered by hand.
 */
#include "game/link/Proto.h"

namespace game::Proto {

namespace {

// The names are plain literals that the compiler does not check against the constants beside them,
// so a rename must be made in both places. Groups may share a base as long as their offsets
// differ: service and adVideo both start from 140, giving 241 to 243 for service and 244 and 245
// for the first two of adVideo.
constexpr NamedId kIds[] = {
    {"Proto.Common.heartbeat", Common::heartbeat},
    {"Proto.Common.reconnection", Common::reconnection},
    {"Proto.login.login", login::login},
    {"Proto.login.touristRegister", login::touristRegister},
    {"Proto.login.facebook", login::facebook},
    {"Proto.login.playerInfo", login::playerInfo},
    {"Proto.login.playerRes", login::playerRes},
    {"Proto.login.powerTime", login::powerTime},
    {"Proto.login.updateHead", login::updateHead},
    {"Proto.login.updateNickname", login::updateNickname},
    {"Proto.stage.pass", stage::pass},
    {"Proto.stage.info", stage::info},
    {"Proto.stage.inStage", stage::inStage},
    {"Proto.stage.overturn", stage::overturn},
    {"Proto.stage.getAllOveInfo", stage::getAllOveInfo},
    {"Proto.stage.buyOverturn", stage::buyOverturn},
    {"Proto.rank.stage", rank::stage},
    {"Proto.rank.worship", rank::worship},
    {"Proto.rank.mon", rank::mon},
    {"Proto.rank.worshipInfo", rank::worshipInfo},
    {"Proto.service.info", service::info},
    {"Proto.service.guideProgress", service::guideProgress},
    {"Proto.service.upGuidePro", service::upGuidePro},
    {"Proto.adVideo.watchVideo", adVideo::watchVideo},
    {"Proto.adVideo.watchVideoFre", adVideo::watchVideoFre},
    {"Proto.adVideo.failFre", adVideo::failFre},
    {"Proto.worldBoss.rank", worldBoss::rank},
    {"Proto.worldBoss.settlement", worldBoss::settlement},
    {"Proto.worldBoss.startBattle", worldBoss::startBattle},
    {"Proto.worldBoss.num", worldBoss::num},
    {"Proto.Bag.getItemInfo", Bag::getItemInfo},
    {"Proto.Bag.useItem", Bag::useItem},
    {"Proto.hero.unlock", hero::unlock},
    {"Proto.hero.change", hero::change},
    {"Proto.hero.upHero", hero::upHero},
    {"Proto.hero.haveHero", hero::haveHero},
    {"Proto.hero.upLv", hero::upLv},
    {"Proto.hero.choose", hero::choose},
    {"Proto.hero.setTriggerNum", hero::setTriggerNum},
    {"Proto.hero.cardTrigger", hero::cardTrigger},
    {"Proto.Turntable.allData", Turntable::allData},
    {"Proto.Turntable.extract", Turntable::extract},
    {"Proto.Turntable.drawAward", Turntable::drawAward},
    {"Proto.Turntable.buyDouble", Turntable::buyDouble},
    {"Proto.Mail.info", Mail::info},
    {"Proto.Mail.getOne", Mail::getOne},
    {"Proto.Mail.getAll", Mail::getAll},
    {"Proto.SignIn.signInInfo", SignIn::signInInfo},
    {"Proto.SignIn.signIn", SignIn::signIn},
    {"Proto.SignIn.surpSignIn", SignIn::surpSignIn},
    {"Proto.SignIn.isSignIn", SignIn::isSignIn},
    {"Proto.buy.shopBuy", buy::shopBuy},
    {"Proto.buy.item", buy::item},
    {"Proto.buy.shopInfo", buy::shopInfo},
    {"Proto.buy.RMBBuy", buy::RMBBuy},
    {"Proto.task.info", task::info},
    {"Proto.task.receive", task::receive},
    {"Proto.task.chievementInfo", task::chievementInfo},
    {"Proto.task.carnivalInfo", task::carnivalInfo},
    {"Proto.task.receiveCarnAward", task::receiveCarnAward},
    {"Proto.task.skipStage", task::skipStage},
};

} // namespace

// The span views the static table without copying it, so it stays valid for the whole run and
// callers cannot change the entries through it.
std::span<const NamedId> allIds()
{
    return kIds;
}

bool isCredentialId(int id)
{
    // These are 100 + 20 + 0 = 120, 100 + 20 + 1 = 121 and the literal 122. Any other number,
    // including one that is no known id, gives false, so a new message that carries credentials
    // must be added to this test.
    return id == login::login || id == login::touristRegister || id == login::facebook;
}

} // namespace game::Proto
