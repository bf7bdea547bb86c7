#pragma once
// One ElementConfig row, read once per battle into the fields a cell takes from it, with the
// hide animation and armature of its ResourceConfig row resolved. Cells copy from it, so a
// refill never searches the tables.
#include <optional>
#include <string>

namespace board {

struct ElemCfgRow {
    int Id = 0;
    std::string TilemapName;
    std::optional<double> NextShape; ///< absent counts as "not 1": a hit advances the tile
    bool Drop = true;
    bool Move = true;
    std::string ResourcePath;
    int ChildElement = 0;
    bool matchClear = false, blastClear = false, collideClear = false;
    bool survives = false; ///< Destroy not 0
    std::optional<int> Collect;
    double Fraction = 0;
    std::string Class;
    bool Shovel = false;

    /// Hide animation from the resource row: a frame animation (prefix, frames) or an armature.
    std::string animHide;
    int animHideNum = 0;
    std::string animHideDb, animNameDb, actionNameDb;
    /// The armature that stands for the tile (resource `Animation1`, `Animation1Num`).
    std::string animation1, animation1Num;

    /// The tile offset after "_" in TilemapName; absent when there is no number.
    std::optional<int> tileOffset;
    /// The part before "_" ("elem", "top", ...).
    std::string layerPart;
};

} // namespace board
