#pragma once
// The constant values the board reads, under the names the game's constant table gives them.
// Plain ints (not enum classes) because the design compares them with table values and with
// each other by value (paperPlane and vertical are both 6).

namespace board {

namespace elmeState {
constexpr int nor = 1, clearing = 2, moving = 3, locked = 4, moved = 5, reMoved = 6, waitMove = 7, onAction = 8;
}

namespace elmeType {
constexpr int NONE = 0, A = 1, B = 2, C = 3, D = 4, E = 5, F = 6, ANY = 10;
}

namespace elmeChange {
constexpr int up = 1, down = 2, left = 3, right = 4;
}

namespace levelType {
constexpr int nor = 1, gophers = 2, boss = 3, towerDe = 4, biscuits = 5, river = 6, worldBoss = 7;
}

namespace elmeGid {
constexpr int red = 0, yellow = 1, blue = 2, green = 3, orange = 4, purple = 5;
constexpr int biscuits = 0, defPath = 1, burrow = 2, riverPath = 3, honey = 4, oilTank = 44, defObj = 47,
              defEndObj = 48, dog = 49, box = 56;
/// Map ids of the element layer and the floor that stand for a family of kinds.
constexpr int catBallFirst = 19, catBallLast = 24, boss = 50, bossSecond = 53;
constexpr int beltFirst = 4, beltLast = 15;
} // namespace elmeGid

namespace elmeChangeGid {
constexpr int nor = 0, vertical = 6, paperPlane = 6, horizontal = 7, threeAThree = 7, fiveAFive = 8, sevenASeven = 9,
              alikeColor = 10, fourAFour = 11, bigTen = 14;
}

namespace spElimType {
constexpr int all = 1, sixAndSix = 2, double_v = 3, double_h = 4;
}

namespace gameState {
constexpr int nor = 1, moving = 2, stop = 3, gameover = 4, onAction = 5, onUseItem = 6;
}

namespace speTriggerType {
constexpr int stepEnd = 1, onClear = 2, onClearColl = 3;
}

namespace actionEvent {
constexpr int hide = 1, eliminate = 2;
}

namespace gameParameter {
constexpr double vertiElemAdd = 0.1, bombAdd = 0.2, paperPlaneAdd = 0.05, alikeColorAdd = 0.3;
}

namespace tileLayerName {
constexpr const char* bg = "bg";
constexpr const char* object = "object";
constexpr const char* top = "top";
constexpr const char* surface = "surface";
constexpr const char* surColl = "surfacecollect";
constexpr const char* topObj = "top_obj";
} // namespace tileLayerName

namespace elemCfgNumId {
constexpr int hammer = 203001, forcedExchange = 203002, update = 203003, sonicBall = 203004, bigTen = 203005;
}

/// Reshuffles of a dead board allowed in a row.
constexpr int MAX_UPDATE_MAP = 10;
/// Seconds of the swap animation of two elements.
constexpr double chagneTime = 0.15;
constexpr double FALL_ACCELERATE = 11.24;

/// Table paths the board reads (resource root relative).
namespace tablePath {
constexpr const char* level_all = "config/Checkpoint.json";
constexpr const char* level_all_activity = "config/ActivityCheckpoint.json";
constexpr const char* level_biscuits = "config/CheckpointCookie.json";
constexpr const char* level_boss = "config/CheckpointBoss.json";
constexpr const char* level_defense = "config/CheckpointTower.json";
constexpr const char* level_fishing = "config/CheckpointRiver.json";
constexpr const char* level_gophers = "config/CheckpointMole.json";
constexpr const char* level_order = "config/CheckpointNormal.json";
constexpr const char* elemCfg = "config/ElementConfig.json";
constexpr const char* actionCfg = "app/config/actionCfg.json";
constexpr const char* elemResCfg = "config/ResourceConfig.json";
} // namespace tablePath

} // namespace board
