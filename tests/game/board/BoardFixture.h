#pragma once
// Small boards drawn as text, with their own element table, for the board's tests.
//   element rows: R Y B G O P colours, p paper plane, t 3x3 bomb, f 5x5, s 7x7, c colour bomb,
//                 k crate (cleared by a clear beside it, two stages), x box, m mole, W tower walker,
//                 E its goal, X a boss cell (b the rest of its block), C a cat ball eating red,
//                 T an oil tank, H a honey source, U Q L number beams (up, right, left), '.' empty cell,
//                 '#' no board cell, '_' a gap cell
//   cover rows:   i ice (blocks), h honey, d dog path, '.' none
//   floor rows:   s sand, w walker path, o burrow, r river, > v < ^ conveyor belts (right, down,
//                 left, up), '.' none
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/board/BoardConstants.h"
#include "game/board/eliminateData.h"
#include "game/board/eliminateLogic.h"
#include "game/board/testing/HeadlessBattle.h"

namespace board::test {

constexpr int kElemFirst = 1, kBgFirst = 101, kTopFirst = 201, kSurfFirst = 301, kCollFirst = 401;
constexpr double kCell = 64;

/// The element table of the fixtures: colours 301001..301006 (100 points each), specials
/// 302001..302005, the crate 301012/301013, the box 301056, ice 301401, honey 301405.
Value fixtureElementRows();

struct PortalMark {
    std::string entryName; ///< "in", "left" or "right"
    int k;
    int ix, iy, ox, oy;
};

struct SpawnMark {
    int fromX, toX; ///< columns fed
    std::map<std::string, std::string> properties;
    int row = 1; ///< the row fed; the spawn point sits in the row above it, a board cell or not
};

struct HideMark {
    std::string name; ///< "n", "b" or "i"
    int x0, y0, cols, rows;
};

struct BoardPlan {
    std::vector<std::string> elems;
    std::vector<std::string> covers; ///< 'i', 'h', 'd', or '2' (two shapes); empty: no cover layer
    std::vector<std::string> floors; ///< 's' sand (cleared with the element above it); empty: none
    std::vector<std::string> dogs;   ///< the dog layer: 'D' a dog; empty: no dog layer
    std::vector<HideMark> hides;
    std::vector<SpawnMark> spawns;
    std::vector<PortalMark> portals;
    std::vector<std::pair<int, int>> riverIn, riverOut;
    std::string riverElems = "301001|301002", riverRates = "0.5|0.5";
    /// Fields added to the stage's per-type row (the mole, tower and boss rows' own fields).
    std::map<std::string, Value> typeFields;
    std::vector<int> fallCube{301001, 301002, 301003, 301004};
    std::vector<double> fallProb{0.25, 0.25, 0.25, 0.25};
    std::string step = "1:20";
    std::string target = "301001_30";
    int levelType = levelType::nor;
    uint64_t seed = 7;
    BoardRandom* random = nullptr; ///< overrides the seeded stream
};

class Board {
public:
    explicit Board(const BoardPlan& plan);

    eliminateData& data() { return *m_data; }
    HeadlessBattle& scene() { return m_scene; }
    BoardTiles& tiles() { return *m_tiles; }
    grid& at(int x, int y) { return *m_data->getElemByXY(x, y); }
    /// The board drawn back as element letters (as the plan draws it).
    std::vector<std::string> draw() const;
    /// -2 outside the board, -1 an empty cell, else the element's map id.
    int mapIdAt(int x, int y) const;

private:
    JsonTables m_tables;
    HeadlessBattle m_scene;
    SeededRandom m_random;
    std::unique_ptr<BoardTiles> m_tiles;
    std::unique_ptr<eliminateData> m_data;
};

char letterOf(int mapId);
/// Every line the board logged since the test binary started (tests clear it as they need).
std::vector<std::string>& logLines();
bool logged(const std::string& text);

} // namespace board::test
