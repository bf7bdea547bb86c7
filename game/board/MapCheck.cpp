/*
 * Gathers the faults of a level map as lines of text, carrying on past each fault so that one run
 * reports them together. Only a missing bg or object layer ends it early, because later checks
 * read both. Tiles are checked against the element table first, then the boss or tower pieces,
 * then the portal and river points, and last the river is walked from each entry. Cells count from
 * 1 with rows growing downward, while layers are read from 0, hence the x - 1, y - 1.
 */
#include "game/board/MapCheck.h"

#include <cmath>
#include <map>
#include <set>

#include "game/board/BoardConstants.h"
#include "game/board/detail/Split.h"
#include "game/board/grid.h"

namespace board {

namespace {

// Gids run across all tilesets, so a tile's index in its own tileset is its gid less this value.
// The first tileset of that name wins, and -1 means none has it.
int firstGid(const BoardTiles& map, const std::string& name)
{
    for (const Tileset& t : map.tilesets)
        if (t.name == name)
            return t.firstgid;
    return -1;
}

// Turns a point measured from the map's lower left into a cell with row 1 at the top. With
// 80-pixel tiles and 10 rows, (160, 80) gives column 2 and row 10 - 1 + 1 = 10. A coordinate of 0
// gives column 0 or row 11, outside the board.
std::pair<int, int> cellOfPoint(const BoardTiles& map, double px, double py)
{
    // The small slack keeps a point on a tile edge in its tile when the division lands a hair
    // above a whole number.
    auto ceilDiv = [](double v, double by) { return int(std::ceil(v / by - 1e-9)); };
    return {ceilDiv(px, map.getTileWidth()), map.getMapHeight() - ceilDiv(py, map.getTileHeight()) + 1};
}

} // namespace

std::vector<std::string> checkLevelMap(const BoardTiles& map, const BoardTables& tables, int levelType)
{
    std::vector<std::string> problems;
    const TileLayer* bg = map.getLayer(tileLayerName::bg);
    const TileLayer* obj = map.getLayer(tileLayerName::object);
    if (!bg || !obj) {
        problems.push_back("the map lacks its bg or object layer");
        return problems;
    }
    std::set<std::string> names;
    if (const Value* rows = tables.getAllData(tablePath::elemCfg))
        for (const Value& r : *rows)
            if (r.is_object() && r.contains("TilemapName"))
                names.insert(detail::asText(r["TilemapName"]));
    struct LayerRule {
        const char* layer;
        const char* tileset;
        const char* part;
    };
    // top_obj holds elements too, so its tiles share the tileset and name prefix of the object
    // layer.
    const LayerRule rules[]
        = {{"bg", "bg", "bg"}, {"object", "elem", "elem"}, {"top", "top", "top"}, {"surface", "surface", "surface"},
            {"surfacecollect", "surfacecollect", "surfacecollect"}, {"top_obj", "elem", "elem"}};
    const int W = bg->getWidth(), H = bg->getHeight();
    // Gives the tile's index in its tileset, or -1 where the cell is empty or the map has no such
    // layer.
    auto mapId = [&](const char* layer, const char* tileset, int x, int y) -> int {
        const TileLayer* l = map.getLayer(layer);
        const int g = l ? l->getGid(x - 1, y - 1) : 0;
        return g == 0 ? -1 : g - firstGid(map, tileset);
    };
    for (const LayerRule& rule : rules) {
        const TileLayer* l = map.getLayer(rule.layer);
        if (!l)
            continue;
        const int first = firstGid(map, rule.tileset);
        if (first < 0) {
            problems.push_back(std::string("no tileset named ") + rule.tileset);
            continue;
        }
        for (int ty = 0; ty < l->getHeight(); ++ty)
            for (int tx = 0; tx < l->getWidth(); ++tx) {
                const int g = l->getGid(tx, ty);
                if (g == 0)
                    continue;
                // Gid 105 in an elem tileset that starts at 101 gives elem_4, the form TilemapName
                // must have.
                const std::string name = std::string(rule.part) + "_" + std::to_string(g - first);
                if (!names.count(name))
                    problems.push_back("tile " + name + " at " + cellKey(tx + 1, ty + 1) + " of layer " + rule.layer
                        + " has no element-table row");
            }
    }
    if (levelType == levelType::boss) {
        int anchors = 0;
        for (int x = 1; x <= W; ++x)
            for (int y = 1; y <= H; ++y) {
                const int m = mapId("object", "elem", x, y);
                if (m != 50 && m != 53)
                    continue;
                ++anchors;
                // The anchor is the block's lowest column and row: one at (4, 2) needs tiles in
                // both layers from there to (6, 4). The size tests come first, so no layer is read
                // past the bg's edge.
                for (int bx = x; bx <= x + 2; ++bx)
                    for (int by = y; by <= y + 2; ++by)
                        if (bx > W || by > H || bg->getGid(bx - 1, by - 1) == 0 || obj->getGid(bx - 1, by - 1) == 0)
                            problems.push_back(
                                "the boss block at " + cellKey(x, y) + " has an empty tile at " + cellKey(bx, by));
            }
        if (anchors != 1)
            problems.push_back("a boss stage needs exactly one boss, found " + std::to_string(anchors));
    }
    if (levelType == levelType::towerDe) {
        int walkers = 0, goals = 0;
        for (int x = 1; x <= W; ++x)
            for (int y = 1; y <= H; ++y) {
                walkers += mapId("object", "elem", x, y) == elmeGid::defObj;
                goals += mapId("object", "elem", x, y) == elmeGid::defEndObj;
            }
        if (walkers != 1 || goals != 1)
            problems.push_back("a tower stage needs one walker and one goal");
    }
    std::vector<std::pair<int, int>> riverIn, riverOut;
    if (const ObjectGroup* mark = map.getObjectGroup("mark")) {
        std::map<std::string, int> groups;
        for (const MapObject& o : mark->objects) {
            auto parts = detail::split(o.name, '_');
            if (o.name.find("river") != std::string::npos) {
                if (parts.size() >= 2 && parts[1] == "in")
                    riverIn.push_back(cellOfPoint(map, o.x, o.y));
                if (parts.size() >= 2 && parts[1] == "out")
                    riverOut.push_back(cellOfPoint(map, o.x, o.y));
                // River points stop here and never count towards a portal's two ends.
                continue;
            }
            if (parts.size() < 2)
                continue;
            const std::string& k = parts[0];
            if (k == "in" || k == "out" || k == "left" || k == "leftout" || k == "right" || k == "rightout") {
                auto [px, py] = cellOfPoint(map, o.x, o.y);
                if (px < 1 || py < 1 || px > W || py > H || bg->getGid(px - 1, py - 1) == 0)
                    problems.push_back("portal point " + o.name + " lies off the board at " + cellKey(px, py));
            }
            // Both ends of a portal share a key: in_1 and out_1 count under 1, left_1 and
            // leftout_1 under left_1. The prefix keeps portals of different kinds with the same
            // number apart.
            if (k == "in" || k == "out")
                ++groups[parts[1]];
            else if (k == "left" || k == "leftout")
                ++groups["left_" + parts[1]];
            else if (k == "right" || k == "rightout")
                ++groups["right_" + parts[1]];
        }
        for (auto& [key, n] : groups)
            if (n != 2)
                problems.push_back("portal " + key + " has " + std::to_string(n) + " points, needs 2");
    }
    for (auto [px, py] : riverIn)
        if (px < 1 || py < 1 || px > W || py > H || bg->getGid(px - 1, py - 1) == 0)
            problems.push_back("river_in lies off the board at " + cellKey(px, py));
    if (levelType == levelType::river && (riverIn.empty() || riverOut.empty()))
        problems.push_back("a river stage needs river_in and river_out points");
    std::set<std::pair<int, int>> outs(riverOut.begin(), riverOut.end());
    auto isRiver = [&](int x, int y) {
        return x >= 1 && y >= 1 && x <= W && y <= H && mapId("surface", "surface", x, y) == elmeGid::riverPath;
    };
    for (auto start : riverIn) {
        // Walk the river as it flows: right unless it came left, left, down, up.
        std::set<std::pair<int, int>> seen;
        auto c = start;
        int last = 0;
        while (true) {
            // Each pass enters a new cell or stops, so the walk must end. A 2 by 2 pool without an
            // exit, entered at (1, 1), leads to (2, 1), (2, 2), (1, 2) and back to (1, 1), which
            // is reported.
            if (!seen.insert(c).second) {
                problems.push_back(
                    "the river from " + cellKey(start.first, start.second) + " loops at " + cellKey(c.first, c.second));
                break;
            }
            if (outs.count(c))
                break;
            struct Step {
                int dx, dy, dir, notAfter;
            };
            const Step steps[]
                = {{1, 0, elmeChange::right, elmeChange::left}, {-1, 0, elmeChange::left, elmeChange::right},
                    {0, 1, elmeChange::down, elmeChange::up}, {0, -1, elmeChange::up, elmeChange::down}};
            bool moved = false;
            for (const Step& s : steps) {
                // The first open side is taken and the walk never backtracks: where the river
                // forks right and down it goes right, and a dead end there is reported whatever
                // lies below.
                if (last == s.notAfter || !isRiver(c.first + s.dx, c.second + s.dy))
                    continue;
                c = {c.first + s.dx, c.second + s.dy};
                last = s.dir;
                moved = true;
                break;
            }
            if (!moved) {
                problems.push_back("the river from " + cellKey(start.first, start.second) + " ends at "
                    + cellKey(c.first, c.second) + " without an exit");
                break;
            }
        }
    }
    return problems;
}

} // namespace board
