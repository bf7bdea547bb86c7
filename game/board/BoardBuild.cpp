// The level map and the board build: first ids of the tilesets, the cell grids of every layer,
// hide covers, portals, river points and spawn points.
#include <cmath>
#include <fstream>
#include <sstream>

#include "game/board/BoardConstants.h"
#include "game/board/detail/Split.h"
#include "game/board/eliminateData.h"
#include "platform/core/Log.h"

namespace board {

namespace {

/// Does text hold pattern, where "." in the pattern stands for any character.
bool holdsPattern(const std::string& text, const std::string& pattern)
{
    if (pattern.size() > text.size())
        return false;
    for (size_t i = 0; i + pattern.size() <= text.size(); ++i) {
        size_t j = 0;
        while (j < pattern.size() && (pattern[j] == '.' || pattern[j] == text[i + j]))
            ++j;
        if (j == pattern.size())
            return true;
    }
    return false;
}

// Splits the line at white space and reads the first piece that holds "firstgid". For
// firstgid="12" that piece has 13 characters, so substr(10, 2) cuts out 12.
std::optional<int> firstGidOnLine(const std::string& line)
{
    std::istringstream in(line);
    std::string piece;
    while (in >> piece) {
        if (piece.find("firstgid") == std::string::npos)
            continue;
        // firstgid="12": the characters from the eleventh to the second-to-last are the digits;
        // a piece that also closes the tag carries more and gives no number.
        if (piece.size() < 11)
            return std::nullopt;
        return detail::toInt(piece.substr(10, piece.size() - 11));
    }
    return std::nullopt;
}

// Takes 1e-9 off before rounding up, so that a quotient which arithmetic left a hair above a whole
// number does not jump to the next cell. Divided by 64, 128 gives 2 and 129 gives 3.
int ceilDiv(double v, double by) { return int(std::ceil(v / by - 1e-9)); }

} // namespace

void eliminateData::getMapFirstId()
{
    if (m_env.resRoot.empty() || mapFile.empty())
        return;
    std::ifstream in(m_env.resRoot + "/" + getMapFile());
    if (!in) {
        platform::logError("eliminateData: level map not found " + getMapFile());
        return;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    scanFirstIds(ss.str());
}

// Each field takes its number from the first line that matches one of its two patterns and yields
// a number. A matching line without one leaves the field empty, so a later line can still fill it.
void eliminateData::scanFirstIds(const std::string& text)
{
    std::optional<int> markFirstId;
    struct Field {
        std::optional<int>* field;
        const char* a;
        const char* b;
    };
    const Field fields[] = {
        {&elemLayerFirsId, "name=\"elem\"", "source=\"elem.tsx\""},
        {&bgLayerFirstId, "source=\"bg.tsx\"", "name=\"bg\""},
        {&topLayerFirstId, "source=\"top.tsx\"", "name=\"top\""},
        {&surfaceFirstId, "surface.tsx", "name=\"surface\""},
        {&surfacecollectFirstId, "surfacecollect.tsx", "name=\"surfacecollect\""},
        {&markFirstId, "mark.tsx", "name=\"mark\""},
    };
    for (const std::string& line : detail::split(text, '\n')) {
        for (const Field& f : fields) {
            if (f.field->has_value())
                continue;
            if (!holdsPattern(line, f.a) && !holdsPattern(line, f.b))
                continue;
            *f.field = firstGidOnLine(line);
        }
    }
    topObjFirstId = elemLayerFirsId;
}

// tx and ty count from 0 as in the tile layers, while the board counts from 1: tile (0, 4) becomes
// cell (1, 5) and keeps (0, 4) through setModeXY. The cell size must be set before the call.
GridPtr eliminateData::makeBuildCell(
    int tx, int ty, int gid, int bgGid, std::optional<int> firstId, const std::string& layerName)
{
    GridPtr cell = grid::make(bgGid != 0);
    cell->setGid(gid);
    cell->setXY(tx + 1, ty + 1);
    cell->_layerName = layerName;
    // Without a tile the cell still exists, with type NONE, so the grids have no holes. With one,
    // initType needs the first id beside the gid, and an unset first id counts as 0.
    if (gid == 0) {
        cell->setType(elmeType::NONE);
        cell->_firstId = firstId;
    } else {
        cell->setState(elmeState::nor);
        cell->initType(firstId.value_or(0), gid);
        cell->setCfg(this);
    }
    auto [px, py] = cellPosition(tx + 1, ty + 1);
    cell->setPosition(px, py);
    cell->setModeXY(tx, ty);
    cell->setSize(m_cellW, m_cellH);
    return cell;
}

// Keeps a pointer to tileMap, so the map must outlive its use here. The object and bg layers are
// required; the others may be missing and then give grids of empty cells. The object groups and
// level type checks come after the layers, whose cells and registrations they use.
void eliminateData::initElmeData(BoardTiles& tileMap)
{
    m_tileMap = &tileMap;
    m_objLayer = nullptr;
    TileLayer* object = tileMap.getLayer(tileLayerName::object);
    TileLayer* bg = tileMap.getLayer(tileLayerName::bg);
    TileLayer* top = tileMap.getLayer(tileLayerName::top);
    TileLayer* surface = tileMap.getLayer(tileLayerName::surface);
    TileLayer* surfColl = tileMap.getLayer(tileLayerName::surColl);
    TileLayer* topObj = tileMap.getLayer(tileLayerName::topObj);
    if (!object || !bg) {
        platform::logError("eliminateData: level map lacks the object or bg layer");
        return;
    }
    // The text scan is the contract; a map given without its file (tests) names its tilesets.
    auto fromTileset = [&](std::optional<int>& f, const char* name) {
        // An id from the text scan wins; among tilesets of one name the last counts.
        if (f)
            return;
        for (const Tileset& ts : tileMap.tilesets)
            if (ts.name == name)
                f = ts.firstgid;
    };
    fromTileset(elemLayerFirsId, "elem");
    fromTileset(bgLayerFirstId, "bg");
    fromTileset(topLayerFirstId, "top");
    fromTileset(surfaceFirstId, "surface");
    fromTileset(surfacecollectFirstId, "surfacecollect");
    topObjFirstId = elemLayerFirsId;

    // Layers stack from surface at 17 to top_obj at 21. Pictures added below fit around them: hide
    // covers at 16, belt plates at 17.5 between surface and surfacecollect, portals at 22.
    if (topObj)
        topObj->z = 21;
    if (top) {
        top->z = 20;
        top->smooth = true;
    }
    object->z = 19;
    object->smooth = true;
    if (surfColl)
        surfColl->z = 18;
    if (surface) {
        surface->z = 17;
        surface->smooth = true;
    }

    // The bg layer sets the size for all six grids. It needs at least one column and one row,
    // since both counts are divisors: a content width of 576 over 9 columns gives 64.
    const int W = bg->getWidth(), H = bg->getHeight();
    m_cellW = tileMap.getContentWidth() / W;
    m_cellH = tileMap.getContentHeight() / H;
    elemList = CellGrid(W, H, &m_cellIndex);
    bgList = CellGrid(W, H, &m_cellIndex);
    topList = CellGrid(W, H, &m_cellIndex);
    surfaceList = CellGrid(W, H, &m_cellIndex);
    surfCollList = CellGrid(W, H, &m_cellIndex);
    topObjList = CellGrid(W, H, &m_cellIndex);

    // One pass per layer, the elements first: the belt plates ask what stands above them.
    buildElemLayer(*object, *bg);
    buildBgLayer(*bg);
    buildCoverLayer(top, *bg, topList, topLayerFirstId, "top");
    buildCoverLayer(surfColl, *bg, surfCollList, surfacecollectFirstId, "surfacecollect");
    buildTopObjLayer(topObj, *bg);
    // Goes last, because its belt check reads the element, top, surfacecollect and top_obj cells
    // directly, so those grids must be filled by now.
    buildSurfaceLayer(surface, *bg, tileMap);

    const double w = m_cellW, h = m_cellH;
    // Rows are flipped, since the board's y runs against the map's: with cells of 64 and H = 9,
    // the point (130, 70) falls in column 3 and row 9 - 2 + 1 = 8. A point exactly on a border
    // counts to the cell with the lower map coordinate.
    auto cellOfPoint = [&](double px, double py) { return std::make_pair(ceilDiv(px, w), H - ceilDiv(py, h) + 1); };

    if (const ObjectGroup* hide = tileMap.getObjectGroup("hide")) {
        for (const MapObject& o : hide->objects) {
            const char* prefix = o.name == "n" ? "tileMap_m2/hide/s_"
                : o.name == "b"                ? "tileMap_m2/hide/b_"
                : o.name == "i"                ? "tileMap_m2/hide/i_"
                                               : nullptr;
            if (!prefix) {
                platform::logError("hide error not img " + std::to_string(o.x) + " " + std::to_string(o.y));
                continue;
            }
            HideRecord rec;
            auto [x0, y0] = cellOfPoint(o.x, o.y);
            // The offset inside the first cell is added to the width. With cells of 64, x = 100
            // and width 60 the sum is 36 + 60 = 96, hence 2 columns, where the width alone would
            // give 1.
            rec.xNum = ceilDiv(std::fmod(o.x, w) + o.width, w);
            rec.yNum = ceilDiv(std::fmod(o.y, h) + o.height, h);
            rec.x0 = x0;
            rec.y0 = y0;
            // The cover grows with the map's y, which falls on the board, so rows run from y0 to
            // lower numbers: a 2x2 cover at (3, 8) takes rows 8 and 7 of columns 3 and 4.
            for (int i = 0; i < rec.xNum; ++i)
                for (int j = 0; j < rec.yNum; ++j)
                    rec.posIn.emplace_back(x0 + i, y0 - j);
            rec.info = o.properties;
            rec.info["name"] = o.name;
            rec.id = o.name == "n" ? 301501 : o.name == "b" ? 301506 : 301510;
            rec.img = prefix + std::to_string(rec.xNum) + "x" + std::to_string(rec.yNum) + ".png";
            auto [px, py] = cellPosition(x0, y0);
            tileMap.addPicture(MapPicture{rec.img, px, py, 16.f});
            hideList.push_back(std::move(rec));
        }
    }

    if (const ObjectGroup* mark = tileMap.getObjectGroup("mark")) {
        struct Point {
            std::string kind;
            int x, y;
        };
        std::map<std::string, std::vector<Point>> groups;
        // Keeps the groups in the order of their first mark, which the sorted map would lose:
        // there "10" comes before "2".
        std::vector<std::string> groupOrder;
        for (const MapObject& o : mark->objects) {
            auto parts = detail::split(o.name, '_');
            auto [cx, cy] = cellOfPoint(o.x, o.y);
            // River marks end here whatever their second part says, so none reaches the portal
            // rules below.
            if (o.name.find("river") != std::string::npos) {
                if (parts.size() < 2)
                    continue;
                if (parts[1] == "in")
                    river.addEntry(cx, cy);
                else if (parts[1] == "out")
                    river.addExit(cx, cy);
                continue;
            }
            if (parts.size() < 2 || !detail::toInt(parts[1]))
                continue;
            const std::string& kind = parts[0];
            std::string key;
            // The key pairs the two ends of a portal. in_3 and out_3 share "3", left_3 and
            // leftout_3 share "left_3", so a drop portal and side portals may use the same number
            // without mixing.
            if (kind == "in" || kind == "out")
                key = parts[1];
            else if (kind == "left" || kind == "leftout")
                key = "left_" + parts[1];
            else if (kind == "right" || kind == "rightout")
                key = "right_" + parts[1];
            else
                continue;
            if (!groups.count(key))
                groupOrder.push_back(key);
            groups[key].push_back(Point{kind, cx, cy});
        }
        for (const std::string& key : groupOrder) {
            const auto& pts = groups[key];
            if (pts.size() != 2) {
                platform::logError("portal " + key + " needs two points, has " + std::to_string(pts.size()));
                continue;
            }
            // The two marks may stand in either order in the map; the kind of the first tells
            // which end is the entry.
            const bool firstIsEntry = pts[0].kind == "in" || pts[0].kind == "left" || pts[0].kind == "right";
            const Point& entry = firstIsEntry ? pts[0] : pts[1];
            const Point& exit = firstIsEntry ? pts[1] : pts[0];
            Portal p;
            // x and y take the exit, ix and iy the entry. dis is set for side portals; a drop
            // portal keeps the default.
            p.isDrop = entry.kind == "in";
            p.x = exit.x;
            p.y = exit.y;
            p.ix = entry.x;
            p.iy = entry.y;
            if (entry.kind == "left")
                p.dis = elmeChange::left;
            if (entry.kind == "right")
                p.dis = elmeChange::right;
            portals.addPortal(p);
            const int k = detail::toInt(detail::split(key, '_').back()).value_or(1);
            // Folds the portal number onto pictures 1 to 7: up to 7 it is used as it is, then 8
            // gives 2, 13 gives 7 and 14 gives 1. Both ends share the picture.
            const int c = k <= 7 ? k : (k % 7) + 1;
            auto [ex, ey] = cellPosition(entry.x, entry.y);
            auto [ox, oy] = cellPosition(exit.x, exit.y);
            const std::string pic
                = (p.isDrop ? "tex/common/elemImg/in_" : "tex/common/elemImg/side_") + std::to_string(c) + ".png";
            const bool rightSide = entry.kind == "right";
            // The first of the two closing flags is set at the entry of a right portal and at the
            // exit of a left one, so the ends of a side portal differ in it. The second marks the
            // exit of a drop portal.
            tileMap.addPicture(MapPicture{pic, ex, ey, 22.f, rightSide, false});
            tileMap.addPicture(MapPicture{pic, ox, oy, 22.f, !p.isDrop && !rightSide, p.isDrop});
        }
    }

    if (const ObjectGroup* spawns = tileMap.getObjectGroup("updatePos")) {
        for (const MapObject& o : spawns->objects) {
            auto [x0, y0] = cellOfPoint(o.x, o.y);
            // At least 1, because a point object of width 0 on a cell border counts 0 columns and
            // would otherwise yield no spawn point.
            const int span = std::max(1, ceilDiv(std::fmod(o.x, w) + o.width, w));
            auto prop = [&](const char* name) -> std::optional<std::string> {
                auto it = o.properties.find(name);
                if (it == o.properties.end())
                    return std::nullopt;
                return it->second;
            };
            for (int i = x0; i < x0 + span; ++i) {
                SpawnPoint sp;
                sp.x = i;
                sp.y = y0 - 1;
                if (auto e = prop("spElem")) {
                    std::vector<int> ids;
                    for (const std::string& s : detail::split(*e, '|'))
                        if (auto n = detail::toInt(s))
                            ids.push_back(*n);
                    sp.spElem = ids;
                    if (auto r = prop("spRate"))
                        for (const std::string& s : detail::split(*r, '|'))
                            if (auto n = detail::toNumber(s))
                                sp.spRate.push_back(*n);
                    // Turns the rates into rising thresholds in percent: 0.2, 0.3 and 0.5 give 20,
                    // 50 and 100. An element without a rate adds 0, so its threshold equals the
                    // one before it.
                    double sum = 0;
                    for (size_t k = 0; k < ids.size(); ++k) {
                        sum += 100.0 * (k < sp.spRate.size() ? sp.spRate[k] : 0.0);
                        sp.chance.push_back({ids[k], sum});
                    }
                    // A sum of fractions can end a hair off 100, so the last threshold is set to
                    // exactly 100. A total that really differs stays as it is.
                    if (!sp.chance.empty() && std::fabs(sp.chance.back().chan - 100.0) < 1e-6)
                        sp.chance.back().chan = 100.0;
                }
                // A value of -1 leaves spNum unset, the same as a missing property.
                if (auto n = prop("spNum"); n && *n != "-1")
                    sp.spNum = detail::toInt(*n);
                if (prop("notDown"))
                    sp.notDown = true;
                spawn.addPoint(std::move(sp));
            }
        }
    }

    // Has to follow the surface pass, which registers the burrows with moles. The call is made for
    // gophers levels alone.
    if (type == levelType::gophers && moles.fitHolesToBurrows())
        platform::logError("error 地洞数量不匹配");
    // The boss cell is the corner with the lowest x and y of a 3x3 block: a boss at (4, 5) covers
    // (4, 5) to (6, 7). The other cells of the block take its name type, and positions without a
    // cell are passed over.
    if (type == levelType::boss) {
        if (grid* b = bossCell(); !b) {
            platform::logError("boss 异常 未找到boss对象");
        } else {
            b->initBossHp(boss.getBossHp());
            b->_sizeX = b->_sizeY = 3;
            for (int x = b->getX(); x <= b->getX() + 2; ++x)
                for (int y = b->getY(); y <= b->getY() + 2; ++y) {
                    grid* c = elemList.get(x, y);
                    if (!c || c == b)
                        continue;
                    c->_isBoss = true;
                    c->setNameType(b->_nameType, this);
                }
        }
    }
}

void eliminateData::buildElemLayer(const TileLayer& object, const TileLayer& bg)
{
    for (int tx = 0; tx < bg.getWidth(); ++tx) {
        bool boardMet = false;
        for (int ty = 0; ty < bg.getHeight(); ++ty) {
            const int x = tx + 1, y = ty + 1;
            const int g = bg.getGid(tx, ty);
            GridPtr elem = makeBuildCell(tx, ty, object.getGid(tx, ty), g, elemLayerFirsId, "elem");
            // Marks the empty bg cells met in a column before its first board cell; later gaps
            // stay unmarked. This relies on walking ty in rising order and on boardMet starting
            // anew for each column.
            if (g == 0 && !boardMet)
                elem->setIsTopSpace(true);
            // On the board first: the mechanics' lists name it by handle.
            elemList.set(x, y, elem);
            // -1 covers three cases: no bg tile, no element tile or no map id. The ids tested
            // below are all positive, so none of them matches it.
            const int m = g != 0 && elem->getGid() != 0 ? elem->getMapId().value_or(-1) : -1;
            if (g != 0) {
                boardMet = true;
                if (m == elmeGid::defObj) {
                    walker.setDefObj(elem->ref());
                    elem->createActionNode("wait", *this);
                    elem->_run_db_name = "run";
                } else if (m == elmeGid::defEndObj) {
                    walker.setGoal(x, y);
                    elem->createActionNode("wait", *this);
                } else if (m == elmeGid::oilTank) {
                    oil.addTank(elem->ref());
                } else if (m >= elmeGid::catBallFirst && m <= elmeGid::catBallLast) {
                    catBalls.addBall(elem->ref());
                    elem->createActionNode("wait", *this);
                }
            }
            if (m == elmeGid::boss || m == elmeGid::bossSecond) {
                elem->_isBoss = true;
                elem->_bossImgType = m == elmeGid::boss ? "elem_50" : "elem_53";
                bossObj = elem->ref();
            }
            if (elem->getSpcTrigger() != 0)
                onsSpeTrigList[cellKey(x, y)] = elem->ref();
        }
    }
}

void eliminateData::buildBgLayer(const TileLayer& bg)
{
    for (int tx = 0; tx < bg.getWidth(); ++tx)
        for (int ty = 0; ty < bg.getHeight(); ++ty) {
            const int g = bg.getGid(tx, ty);
            bgList.set(tx + 1, ty + 1, makeBuildCell(tx, ty, g, g, bgLayerFirstId, "bg"));
        }
}

// A missing layer reads as gid 0 everywhere, so the grid is still filled and later lookups find a
// cell at each board position.
void eliminateData::buildCoverLayer(const TileLayer* layer, const TileLayer& bg, CellGrid& cells,
    std::optional<int> firstId, const std::string& layerName)
{
    for (int tx = 0; tx < bg.getWidth(); ++tx)
        for (int ty = 0; ty < bg.getHeight(); ++ty) {
            const int gid = layer ? layer->getGid(tx, ty) : 0;
            cells.set(tx + 1, ty + 1, makeBuildCell(tx, ty, gid, bg.getGid(tx, ty), firstId, layerName));
        }
}

// The tiles come from the element tileset, so their ids count from elemLayerFirsId. Dogs are
// registered whether or not a bg tile lies beneath.
void eliminateData::buildTopObjLayer(const TileLayer* topObj, const TileLayer& bg)
{
    for (int tx = 0; tx < bg.getWidth(); ++tx)
        for (int ty = 0; ty < bg.getHeight(); ++ty) {
            const int gid = topObj ? topObj->getGid(tx, ty) : 0;
            GridPtr dog = makeBuildCell(tx, ty, gid, bg.getGid(tx, ty), elemLayerFirsId, "elem");
            topObjList.set(tx + 1, ty + 1, dog);
            if (dog->getGid() != 0 && dog->getMapId() == elmeGid::dog) {
                dogs.addDog(dog->ref());
                dog->createActionNode("wait", *this, tileLayerName::topObj);
                dog->_run_db_name = "run";
                dog->_btAtkName = "byatk";
            }
        }
}

void eliminateData::buildSurfaceLayer(const TileLayer* surface, const TileLayer& bg, BoardTiles& tileMap)
{
    for (int tx = 0; tx < bg.getWidth(); ++tx)
        for (int ty = 0; ty < bg.getHeight(); ++ty) {
            const int x = tx + 1, y = ty + 1;
            const int g = bg.getGid(tx, ty);
            GridPtr floor = makeBuildCell(tx, ty, surface ? surface->getGid(tx, ty) : 0, g, surfaceFirstId, "surface");
            surfaceList.set(x, y, floor);
            if (floor->getGid() != 0) {
                const auto m = floor->getMapId();
                if (m == elmeGid::burrow) {
                    moles.addBurrow(floor->ref());
                    floor->_sort = 1;
                } else if (m == elmeGid::defPath) {
                    floor->setDefPath();
                }
                // River paths and belts count just where the bg has a tile; burrows and defPath
                // cells above do not need one.
                if (g != 0) {
                    if (m == elmeGid::riverPath) {
                        floor->setIsRiverPath(true);
                    } else if (m && *m >= elmeGid::beltFirst && *m <= elmeGid::beltLast) {
                        floor->setConveyorBeltDis();
                        belts.addBelt(floor->ref());
                        // A belt under anything shows its plate above the tile, so the picture moves with it.
                        const bool covered = elemList.get(x, y)->getGid() != 0 || topList.get(x, y)->getGid() != 0
                            || surfCollList.get(x, y)->getGid() != 0 || topObjList.get(x, y)->getGid() != 0;
                        if (covered) {
                            MapPicture plate{"tileMap_m2/conveyorBelt.png", floor->getPositionX() + m_cellW / 2,
                                floor->getPositionY() + m_cellH / 2, 17.5f};
                            tileMap.addNamedPicture("coveyImg" + cellKey(x, y), plate);
                        }
                    }
                }
            }
        }
}

// Expects the names of the map layers, so elements are asked for as "object", not by the "elem"
// their cells carry. An unknown name gives nullptr.
grid* eliminateData::getGridByXYAndLayer(int x, int y, const std::string& layer) const
{
    if (layer == tileLayerName::top)
        return topList.get(x, y);
    if (layer == tileLayerName::object)
        return elemList.get(x, y);
    if (layer == tileLayerName::bg)
        return bgList.get(x, y);
    if (layer == tileLayerName::surColl)
        return surfCollList.get(x, y);
    if (layer == tileLayerName::surface)
        return surfaceList.get(x, y);
    if (layer == tileLayerName::topObj)
        return topObjList.get(x, y);
    return nullptr;
}

// Points at the member grid itself, so changes through it act on the board. An unknown name gives
// nullptr.
CellGrid* eliminateData::getListByName(const std::string& layer)
{
    if (layer == tileLayerName::top)
        return &topList;
    if (layer == tileLayerName::object)
        return &elemList;
    if (layer == tileLayerName::bg)
        return &bgList;
    if (layer == tileLayerName::surColl)
        return &surfCollList;
    if (layer == tileLayerName::surface)
        return &surfaceList;
    if (layer == tileLayerName::topObj)
        return &topObjList;
    return nullptr;
}

// Knows the top, object and bg layers; the names of the other three give nullopt, as does a first
// id that was not found.
std::optional<int> eliminateData::getFirstIdByName(const std::string& layer) const
{
    if (layer == tileLayerName::top)
        return topLayerFirstId;
    if (layer == tileLayerName::object)
        return elemLayerFirsId;
    if (layer == tileLayerName::bg)
        return bgLayerFirstId;
    return std::nullopt;
}

// offset counts from the first id of the layer's tileset: 101 and an offset of 7 give gid 108. The
// new cell has no coordinates and stands in no grid yet, so the caller has to place it.
GridPtr eliminateData::createElemByGidAndName(int offset, const std::string& layer) const
{
    const std::string cellLayer = layer == tileLayerName::object ? "elem" : layer;
    const int first = getFirstIdByName(layer).value_or(0);
    GridPtr cell = grid::make(true);
    cell->_layerName = cellLayer;
    cell->setGid(first + offset);
    cell->initType(first, first + offset);
    cell->setSize(m_cellW, m_cellH);
    return cell;
}

// Makes an empty cell like the gid 0 case of makeBuildCell, but takes the position from the
// caller. x and y count from 1, so (3, 5) passes (2, 4) to setModeXY. Putting the cell into a grid
// is left to the caller.
GridPtr eliminateData::cerateSpace(int x, int y, double px, double py, const std::string& layer) const
{
    GridPtr cell = grid::make(true);
    cell->setGid(0);
    cell->setType(elmeType::NONE);
    cell->_firstId = getFirstIdByName(layer);
    cell->setXY(x, y);
    cell->setPosition(px, py);
    cell->setModeXY(x - 1, y - 1);
    cell->setSize(m_cellW, m_cellH);
    return cell;
}

} // namespace board
