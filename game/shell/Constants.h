#pragma once
// C_: the game's constants and enumerations, read by member name everywhere
// (C_::tiers::guide, C_::elmeState::clearing). Several members share one value on purpose;
// readers compare by value, so such names are interchangeable. All fixed except
// C_::CUR_UPDATE_MAP, the board's run-time count of reshuffles in a row.
#include <array>
#include <optional>
#include <string_view>

namespace C_ {

/// Z-orders at which nodes are added to their scene.
namespace tiers {
inline constexpr int norLayer = 20;
inline constexpr int showLayer = 30;
inline constexpr int itemTips = 599;
inline constexpr int tips = 600;
inline constexpr int guide = 700;
} // namespace tiers

inline constexpr double FALL_INITIAL_VELOCITY = 18.62;
inline constexpr double FALL_ACCELERATE = 11.24;
inline constexpr double MAX_VELOCITY = 22;
inline constexpr int MAX_UPDATE_MAP = 10;
/// Reshuffles of a dead board in a row: raised per reshuffle, back to 0 when a battle scene is
/// built and whenever the board has a move.
inline int CUR_UPDATE_MAP = 0;
inline constexpr int ON_NOR_SPEED = 10;

namespace elmeTimes {
/// Seconds of the swap animation of two elements.
inline constexpr double chagneTime = 0.15;
} // namespace elmeTimes

namespace elmeState {
inline constexpr int nor = 1;
inline constexpr int clearing = 2;
inline constexpr int moving = 3;
inline constexpr int locked = 4;
inline constexpr int moved = 5;
inline constexpr int reMoved = 6;
inline constexpr int waitMove = 7;
inline constexpr int onAction = 8;
} // namespace elmeState

namespace elmeType {
inline constexpr int NONE = 0;
inline constexpr int A = 1;
inline constexpr int B = 2;
inline constexpr int C = 3;
inline constexpr int D = 4;
inline constexpr int E = 5;
inline constexpr int F = 6;
inline constexpr int ANY = 10;
} // namespace elmeType

namespace elmeChange {
inline constexpr int up = 1;
inline constexpr int down = 2;
inline constexpr int left = 3;
inline constexpr int right = 4;
} // namespace elmeChange

namespace levelType {
inline constexpr int nor = 1;
inline constexpr int gophers = 2;
inline constexpr int boss = 3;
inline constexpr int towerDe = 4;
inline constexpr int biscuits = 5;
inline constexpr int river = 6;
inline constexpr int worldBoss = 7;
} // namespace levelType

/// Offsets from the first id of a layer's tileset. The colours count in the element layer, the
/// rest in the layer where that object lives, so equal values of the two groups never meet.
namespace elmeGid {
inline constexpr int red = 0;
inline constexpr int yellow = 1;
inline constexpr int blue = 2;
inline constexpr int green = 3;
inline constexpr int orange = 4;
inline constexpr int purple = 5;
inline constexpr int biscuits = 0;
inline constexpr int defPath = 1;
inline constexpr int burrow = 2;
inline constexpr int riverPath = 3;
inline constexpr int honey = 4;
inline constexpr int oilTank = 44;
inline constexpr int defObj = 47;
inline constexpr int defEndObj = 48;
inline constexpr int dog = 49;
inline constexpr int box = 56;
} // namespace elmeGid

namespace tileLayerName {
inline constexpr std::string_view bg = "bg";
inline constexpr std::string_view object = "object";
inline constexpr std::string_view top = "top";
inline constexpr std::string_view surface = "surface";
inline constexpr std::string_view surColl = "surfacecollect";
inline constexpr std::string_view topObj = "top_obj";
} // namespace tileLayerName

namespace elmeChangeGid {
inline constexpr int nor = 0;
inline constexpr int vertical = 6;
inline constexpr int paperPlane = 6;
inline constexpr int horizontal = 7;
inline constexpr int threeAThree = 7;
inline constexpr int fiveAFive = 8;
inline constexpr int sevenASeven = 9;
inline constexpr int alikeColor = 10;
inline constexpr int fourAFour = 11;
inline constexpr int bigTen = 14;
} // namespace elmeChangeGid

namespace spElimType {
inline constexpr int all = 1;
inline constexpr int sixAndSix = 2;
inline constexpr int double_v = 3;
inline constexpr int double_h = 4;
} // namespace spElimType

namespace gameState {
inline constexpr int nor = 1;
inline constexpr int moving = 2;
inline constexpr int stop = 3;
inline constexpr int gameover = 4;
inline constexpr int onAction = 5;
inline constexpr int onUseItem = 6;
} // namespace gameState

namespace changeType {
inline constexpr int scene = 1;
inline constexpr int layer = 2;
inline constexpr int node = 3;
inline constexpr int show = 4;
inline constexpr int hide = 5;
inline constexpr int replace = 6;
inline constexpr int push = 7;
inline constexpr int ret = 8;
inline constexpr int add = 9;
} // namespace changeType

/// The feature screens by name; each value equals its member name.
namespace layerName {
inline constexpr std::string_view card = "card";
inline constexpr std::string_view carnival = "carnival";
inline constexpr std::string_view choseRole = "choseRole";
inline constexpr std::string_view goodgift = "goodgift";
inline constexpr std::string_view knapsack = "knapsack";
inline constexpr std::string_view mail = "mail";
inline constexpr std::string_view mainScene = "mainScene";
inline constexpr std::string_view rank = "rank";
inline constexpr std::string_view set = "set";
inline constexpr std::string_view shop = "shop";
inline constexpr std::string_view shop_diamon = "shop_diamon";
inline constexpr std::string_view signIn = "signIn";
inline constexpr std::string_view stage = "stage";
inline constexpr std::string_view task = "task";
inline constexpr std::string_view video = "video";
inline constexpr std::string_view worldBoss = "worldBoss";

inline constexpr std::array<std::string_view, 16> all = {
    card, carnival, choseRole, goodgift, knapsack, mail, mainScene, rank,
    set, shop, shop_diamon, signIn, stage, task, video, worldBoss,
};
} // namespace layerName

struct LayerPathEntry {
    std::string_view name;
    std::string_view path;
};

/// The module that builds each feature screen. mainScene has none: the hub is not opened by name.
inline constexpr std::array<LayerPathEntry, 15> layerPathTable = {{
    {layerName::card, "app.gamelogic.hero.heroView"},
    {layerName::carnival, "app.gamelogic.task.carnivalView"},
    {layerName::choseRole, "app.gamelogic.choserole.choseRoleView"},
    {layerName::goodgift, "app.gamelogic.goodgift.goodgiftView"},
    {layerName::knapsack, "app.gamelogic.knapsack.knapsackView"},
    {layerName::mail, "app.gamelogic.mail.mailView"},
    {layerName::rank, "app.gamelogic.rank.rankView"},
    {layerName::set, "app.gamelogic.set.setView"},
    {layerName::shop, "app.gamelogic.shop.shopView"},
    {layerName::shop_diamon, "app.gamelogic.shop.shopDiamonView"},
    {layerName::signIn, "app.gamelogic.signIn.signInView"},
    {layerName::stage, "app.gamelogic.stage.stageView"},
    {layerName::task, "app.gamelogic.task.taskView"},
    {layerName::video, "app.gamelogic.video.videoView"},
    {layerName::worldBoss, "app.gamelogic.worldBoss.worldBossView"},
}};

/// The module path of a layer name; empty for mainScene and for names that are not layers.
constexpr std::optional<std::string_view> layerPath(std::string_view name)
{
    for (const auto& entry : layerPathTable) {
        if (entry.name == name)
            return entry.path;
    }
    return std::nullopt;
}

namespace itemType {
inline constexpr int coinRes = 1;
inline constexpr int stagePro = 1;
inline constexpr int preposeSP = 2;
inline constexpr int battleSP = 3;
inline constexpr int timeLiPreSP = 4;
inline constexpr int timeLiBatSP = 5;
inline constexpr int infinitePower = 6;
inline constexpr int playerPk = 99;
} // namespace itemType

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

namespace colorMap {
inline constexpr Rgb red = {255, 71, 51};
inline constexpr Rgb sysGrid = {154, 77, 14};
inline constexpr Rgb yellow = {255, 228, 0};
inline constexpr Rgb nor = {255, 255, 255};
inline constexpr Rgb greed = {24, 242, 3};
} // namespace colorMap

/// Tuning values; durations in seconds.
namespace gameParameter {
inline constexpr double vertiElemAdd = 0.1;
inline constexpr double bombAdd = 0.2;
inline constexpr double paperPlaneAdd = 0.05;
inline constexpr double alikeColorAdd = 0.3;
inline constexpr int norElemScore = 100;
inline constexpr int stepAddScOnWin = 1200;
inline constexpr int winCoinRate = 100;
inline constexpr int useSpElemGetC = 15;
inline constexpr int continumGameStep = 5;
inline constexpr int resPowerTime = 300;
inline constexpr int buyOnePower = 5;
inline constexpr int limitItemTim = 86400;
inline constexpr int buyDuubleTrPr = 20;
inline constexpr int truntaOneTime = 14400;
inline constexpr int turntableCon = 3;
inline constexpr int supSignInNum = 10;
inline constexpr int worldBossTime = 7200;
} // namespace gameParameter

namespace speTriggerType {
inline constexpr int stepEnd = 1;
inline constexpr int onClear = 2;
inline constexpr int onClearColl = 3;
} // namespace speTriggerType

namespace actionEvent {
inline constexpr int hide = 1;
inline constexpr int eliminate = 2;
} // namespace actionEvent

/// Cover kinds of the level map's object group "hide".
namespace elemCfgId {
inline constexpr std::string_view steak = "hide_0";
inline constexpr std::string_view banana = "hide_5";
inline constexpr std::string_view ice = "hide_9";
} // namespace elemCfgId

/// Item ids of the boosters.
namespace elemCfgNumId {
inline constexpr int addStep3 = 202001;
inline constexpr int chocoBomb = 202002;
inline constexpr int windmill = 202003;
inline constexpr int strawBomb = 202004;
inline constexpr int hammer = 203001;
inline constexpr int forcedExchange = 203002;
inline constexpr int update = 203003;
inline constexpr int sonicBall = 203004;
inline constexpr int chocoBombOnStage = 203004;
inline constexpr int bigTen = 203005;
inline constexpr int addStep5 = 203006;

inline constexpr std::array<int, 11> all = {
    addStep3, chocoBomb, windmill, strawBomb, hammer, forcedExchange,
    update, sonicBall, chocoBombOnStage, bigTen, addStep5,
};
} // namespace elemCfgNumId

namespace LoginType {
inline constexpr int tourist = 1;
inline constexpr int facebook = 2;
} // namespace LoginType

/// Reward-video placements; each value equals its name.
namespace cpadidType {
inline constexpr std::string_view main_video = "main_video";
inline constexpr std::string_view battle_win = "battle_win";
inline constexpr std::string_view battle_fail = "battle_fail";
inline constexpr std::string_view battle_first_fail = "battle_first_fail";
} // namespace cpadidType

namespace ShopItemType {
inline constexpr int package = 1;
inline constexpr int item = 2;
} // namespace ShopItemType

namespace activityType {
inline constexpr int worldBoss = 1;
inline constexpr int carnival = 2;
} // namespace activityType

namespace funcGuideType {
inline constexpr std::string_view change_card = "change_card";
inline constexpr std::string_view stage_use_item = "stage_use_item";
} // namespace funcGuideType

namespace scroType {
inline constexpr int double_ = 1; // "double" is a keyword
inline constexpr int vertical = 2;
inline constexpr int broad = 3;
} // namespace scroType

namespace truntableItemType {
inline constexpr int currency = 1;
inline constexpr int prop = 2;
inline constexpr int stageProp = 3;
inline constexpr int player = 99;
} // namespace truntableItemType

/// Food names of the six colour offsets.
namespace elmeIdOnCfg {
inline constexpr int dumplings = 0;
inline constexpr int cherrypie = 1;
inline constexpr int cheese = 2;
inline constexpr int baozi = 3;
inline constexpr int shrimp = 4;
inline constexpr int HammerBaozi = 5;
} // namespace elmeIdOnCfg

} // namespace C_
