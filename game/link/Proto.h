#pragma once
// Message ids of the server link. Most ids are INIT_HEAD plus the group's base plus an offset;
// login.facebook and adVideo.failFre are the two that break the pattern, and are written out.
#include <span>
#include <string_view>

namespace game {

namespace Proto {

inline constexpr int INIT_HEAD = 100;

inline constexpr int LOGIN = 20;
inline constexpr int STAGE = 50;
inline constexpr int RANK = 80;
inline constexpr int PLAYERINFO = 110;
inline constexpr int SERVICE = 140;
inline constexpr int WATCHVIDEO = 140;
inline constexpr int WORLDBOSS = 170;
inline constexpr int BAG = 200;
inline constexpr int HERO = 260;
inline constexpr int TURNTABLE = 300;
inline constexpr int MAIL = 400;
inline constexpr int SIGNIN = 500;
inline constexpr int BUY = 600;
inline constexpr int TASK = 800;

namespace Common {
inline constexpr int heartbeat = 101;
inline constexpr int reconnection = 102;
} // namespace Common

namespace login {
inline constexpr int login = INIT_HEAD + LOGIN + 0;
inline constexpr int touristRegister = INIT_HEAD + LOGIN + 1;
inline constexpr int facebook = 122;
inline constexpr int playerInfo = INIT_HEAD + PLAYERINFO + 0;
inline constexpr int playerRes = INIT_HEAD + PLAYERINFO + 1;
inline constexpr int powerTime = INIT_HEAD + PLAYERINFO + 2;
inline constexpr int updateHead = INIT_HEAD + PLAYERINFO + 3;
inline constexpr int updateNickname = INIT_HEAD + PLAYERINFO + 4;
} // namespace login

namespace stage {
inline constexpr int pass = INIT_HEAD + STAGE + 0;
inline constexpr int info = INIT_HEAD + STAGE + 1;
inline constexpr int inStage = INIT_HEAD + STAGE + 2;
inline constexpr int overturn = INIT_HEAD + STAGE + 3;
inline constexpr int getAllOveInfo = INIT_HEAD + STAGE + 4;
inline constexpr int buyOverturn = INIT_HEAD + STAGE + 5;
} // namespace stage

namespace rank {
inline constexpr int stage = INIT_HEAD + RANK + 0;
inline constexpr int worship = INIT_HEAD + RANK + 1;
inline constexpr int mon = INIT_HEAD + RANK + 2;
inline constexpr int worshipInfo = INIT_HEAD + RANK + 3;
} // namespace rank

namespace service {
inline constexpr int info = INIT_HEAD + SERVICE + 1;
inline constexpr int guideProgress = INIT_HEAD + SERVICE + 2;
inline constexpr int upGuidePro = INIT_HEAD + SERVICE + 3;
} // namespace service

namespace adVideo {
inline constexpr int watchVideo = INIT_HEAD + WATCHVIDEO + 4;
inline constexpr int watchVideoFre = INIT_HEAD + WATCHVIDEO + 5;
// Deliberately without INIT_HEAD: the server knows this message as 156.
inline constexpr int failFre = WATCHVIDEO + 16;
} // namespace adVideo

namespace worldBoss {
inline constexpr int rank = INIT_HEAD + WORLDBOSS + 0;
inline constexpr int settlement = INIT_HEAD + WORLDBOSS + 1;
inline constexpr int startBattle = INIT_HEAD + WORLDBOSS + 2;
inline constexpr int num = INIT_HEAD + WORLDBOSS + 3;
} // namespace worldBoss

namespace Bag {
inline constexpr int getItemInfo = INIT_HEAD + BAG + 1;
inline constexpr int useItem = INIT_HEAD + BAG + 3;
} // namespace Bag

namespace hero {
inline constexpr int unlock = INIT_HEAD + HERO + 0;
inline constexpr int change = INIT_HEAD + HERO + 1;
inline constexpr int upHero = INIT_HEAD + HERO + 2;
inline constexpr int haveHero = INIT_HEAD + HERO + 3;
inline constexpr int upLv = INIT_HEAD + HERO + 4;
inline constexpr int choose = INIT_HEAD + HERO + 5;
inline constexpr int setTriggerNum = INIT_HEAD + HERO + 6;
inline constexpr int cardTrigger = INIT_HEAD + HERO + 7;
} // namespace hero

namespace Turntable {
inline constexpr int allData = INIT_HEAD + TURNTABLE + 1;
inline constexpr int extract = INIT_HEAD + TURNTABLE + 2;
inline constexpr int drawAward = INIT_HEAD + TURNTABLE + 3;
inline constexpr int buyDouble = INIT_HEAD + TURNTABLE + 4;
} // namespace Turntable

namespace Mail {
inline constexpr int info = INIT_HEAD + MAIL + 0;
inline constexpr int getOne = INIT_HEAD + MAIL + 1;
inline constexpr int getAll = INIT_HEAD + MAIL + 3;
} // namespace Mail

namespace SignIn {
inline constexpr int signInInfo = INIT_HEAD + SIGNIN + 0;
inline constexpr int signIn = INIT_HEAD + SIGNIN + 1;
inline constexpr int surpSignIn = INIT_HEAD + SIGNIN + 2;
inline constexpr int isSignIn = INIT_HEAD + SIGNIN + 3;
} // namespace SignIn

namespace buy {
inline constexpr int shopBuy = INIT_HEAD + BUY + 0;
inline constexpr int item = INIT_HEAD + BUY + 1;
inline constexpr int shopInfo = INIT_HEAD + BUY + 2;
inline constexpr int RMBBuy = INIT_HEAD + BUY + 3;
} // namespace buy

namespace task {
inline constexpr int info = INIT_HEAD + TASK + 0;
inline constexpr int receive = INIT_HEAD + TASK + 1;
inline constexpr int chievementInfo = INIT_HEAD + TASK + 2;
inline constexpr int carnivalInfo = INIT_HEAD + TASK + 3;
inline constexpr int receiveCarnAward = INIT_HEAD + TASK + 5;
inline constexpr int skipStage = INIT_HEAD + TASK + 30;
} // namespace task

struct NamedId {
    std::string_view name;
    int id;
};

/// Every message id with its dotted name, in table order (for tooling, logs and checks).
std::span<const NamedId> allIds();

/// True for the ids whose bodies or replies carry credentials; those are never logged.
bool isCredentialId(int id);

} // namespace Proto

// Result codes kept for the server's vocabulary; replies report outcomes in retStatus.
namespace errors {
inline constexpr int NONE = 0;
inline constexpr int SUCCESS = 200;
inline constexpr int REQ_TIME_OUT = 404;
inline constexpr int ENOUGH_DIAMOND = 1002;
inline constexpr int ENOUGH_GOLD = 1003;
inline constexpr int ENOUGH_ACT = 1004;
inline constexpr int FRIEND_SHIELD_SEND_HP = 5009;
} // namespace errors

} // namespace game
