#pragma once
// Turns a tile map read by the platform's TMX reader into the board's level map. Object
// positions become lower-left corners with the origin at the map's lower left, as the board
// build reads them; tile flip bits are dropped.
#include <memory>
#include <string>

#include "game/board/BoardTiles.h"

namespace platform {
struct TmxMapInfo;
}

namespace board {

std::unique_ptr<BoardTiles> levelMapFromInfo(const platform::TmxMapInfo& info);
/// Reads a level map by its game path ("tileMap_m2/level_01.tmx"); nullptr (with one logged
/// line) when it is missing or malformed.
std::unique_ptr<BoardTiles> loadLevelMap(const std::string& path);

} // namespace board
