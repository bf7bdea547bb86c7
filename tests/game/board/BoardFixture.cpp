/*
 * Turns a BoardPlan drawn as text into a live board model and reads that model back as text. The
 * constructor fills the tables, lays the letters out as tiles and map objects, then creates
 * eliminateData over them and loads it; the tables and tiles must be complete before that load. A
 * letter becomes a map id, and the map id plus its tileset's first number becomes a tile; drawing
 * goes the other way, from a cell's map id to a letter. Log lines are gathered in one list shared
 * by the whole test binary.
 */
#include "tests/game/board/BoardFixture.h"

#include <array>

#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/Log.h"

namespace board::test {

// The list is built on first use, so it is ready for any line logged, even during static
// initialisation.
std::vector<std::string>& logLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Matches a part of any line captured so far, earlier tests included, so a test that depends on a
// fresh line clears the list first.
bool logged(const std::string& text)
{
    for (const std::string& l : logLines())
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

namespace {

// Board logs are captured, not printed; a test reads them through logLines().
struct CaptureLogs : ::testing::Environment {
    void SetUp() override
    {
        // The text is copied into a string, as the view need not outlive the call.
        platform::setLogSink([](platform::LogLevel, std::string_view m) { logLines().emplace_back(m); });
    }
};
// The initialiser does the work: it registers the environment before main starts the tests. gtest
// owns the object from then on, so nothing here deletes it.
[[maybe_unused]] const auto* const kCapture = ::testing::AddGlobalTestEnvironment(new CaptureLogs);

// Builds one element table row. The defaults suit an element with a single shape; a first shape
// that turns into another on a hit passes 0 for nextShape, as elem_12 and top_2 do.
Value row(int id, const std::string& name, const std::string& trigger, int move, int drop, double score,
    int nextShape = 1, int destroy = 0)
{
    return Value{{"Id", id}, {"TilemapName", name}, {"NextShape", nextShape}, {"Drop", drop}, {"Move", move},
        {"TriggerType", trigger}, {"Destroy", destroy}, {"Fraction", score}, {"ResourcePath", ""}, {"ChildElement", 0},
        {"Class", ""}, {"Collect", 0}, {"Shovel", 1}};
}

// Case matters: 'P' is the colour 5 and 'p' the paper plane 6, 'T' is 44 and 't' is 7. Marks
// without an element, such as '.' and '_', give -1, and the constructor then lays no object tile.
int elemMapId(char c)
{
    switch (c) {
    case 'R':
        return 0;
    case 'Y':
        return 1;
    case 'B':
        return 2;
    case 'G':
        return 3;
    case 'O':
        return 4;
    case 'P':
        return 5;
    case 'p':
        return 6;
    case 't':
        return 7;
    case 'f':
        return 8;
    case 's':
        return 9;
    case 'c':
        return 10;
    case 'k':
        return 12;
    case 'x':
        return 56;
    case 'm':
        return 30;
    case 'W':
        return 47;
    case 'E':
        return 48;
    case 'X':
        return 50;
    case 'b':
        return 51;
    case 'C':
        return 19;
    case 'T':
        return 44;
    case 'H':
        return 33;
    case 'U':
        return 29;
    case 'Q':
        return 71;
    case 'L':
        return 72;
    default:
        return -1;
    }
}

} // namespace

// Inverse of elemMapId for most letters. Both crate stages, 12 and 13, come back as 'k', so a test
// that cares about the stage asks mapIdAt. Ids without a case here, the beams among them, come
// back as '?'.
char letterOf(int mapId)
{
    // The position is the map id, so index 7 is 't'; the order must follow elemMapId.
    static const char letters[] = "RYBGOPptfsc";
    if (mapId >= 0 && mapId <= 10)
        return letters[mapId];
    if (mapId == 12 || mapId == 13)
        return 'k';
    if (mapId == 56)
        return 'x';
    if (mapId == 30)
        return 'm';
    if (mapId == 47)
        return 'W';
    if (mapId == 48)
        return 'E';
    if (mapId == 50)
        return 'X';
    if (mapId == 51)
        return 'b';
    if (mapId == 19)
        return 'C';
    if (mapId == 44)
        return 'T';
    if (mapId == 33)
        return 'H';
    return '?';
}

Value fixtureElementRows()
{
    Value rows = Value::array();
    // The number in the name is the map id, counted from 0, while the row ids count from 1: map id
    // 2 is row 301003.
    const char* colours[] = {"elem_0", "elem_1", "elem_2", "elem_3", "elem_4", "elem_5"};
    for (int i = 0; i < 6; ++i)
        rows.push_back(row(301001 + i, colours[i], "1|2", 1, 1, 100));
    // The specials carry on the map ids from 6: i = 1 gives row 302002 named elem_7, the 3x3 bomb.
    for (int i = 0; i < 5; ++i)
        rows.push_back(row(302001 + i, "elem_" + std::to_string(6 + i), "1|2", 1, 1, 50));
    rows.push_back(row(301012, "elem_12", "3", 0, 0, 40, 0));
    rows.push_back(row(301013, "elem_13", "3", 0, 0, 40));
    rows.push_back(row(301056, "elem_56", "", 0, 0, 0));
    rows.push_back(row(303001, "elem_30", "3", 0, 0, 0));
    rows.push_back(row(303047, "elem_47", "", 0, 0, 25));
    rows.push_back(row(303048, "elem_48", "", 0, 0, 0));
    rows.push_back(row(303050, "elem_50", "2", 0, 0, 0));
    rows.push_back(row(303051, "elem_51", "2", 0, 0, 0));
    rows.push_back(row(303019, "elem_19", "3", 0, 0, 0));
    rows.push_back(row(303044, "elem_44", "", 0, 0, 0));
    rows.push_back(row(303033, "elem_33", "1|2", 0, 0, 0));
    rows.push_back(row(303029, "elem_29", "", 0, 0, 0));
    rows.push_back(row(303071, "elem_71", "", 0, 0, 0));
    rows.push_back(row(303072, "elem_72", "", 0, 0, 0));
    rows.push_back(row(303049, "elem_49", "", 0, 0, 0));
    rows.push_back(row(301400, "top_0", "2|3", 0, 0, 0));
    rows.push_back(row(305000, "bg_0", "", 0, 0, 0));
    rows.push_back(row(305003, "bg_3", "", 0, 0, 0));
    rows.push_back(row(301401, "top_1", "2|3", 0, 0, 30));
    // Row ids and map ids of the covers do not run in step: honey is row 301405 but map id 4, and
    // the constructor lays its tile from the 4.
    rows.push_back(row(301405, "top_4", "2|3", 0, 0, 30));
    rows.push_back(row(301407, "top_7", "3", 0, 0, 0));
    rows.push_back(row(301402, "top_2", "2|3", 0, 0, 30, 0)); // two shapes: a hit leaves top_3
    rows.push_back(row(301403, "top_3", "2|3", 0, 0, 30));
    rows.push_back(row(304000, "surface_0", "1|2", 0, 0, 10));
    rows.push_back(row(301501, "hide_0", "", 0, 0, 200));
    rows.push_back(row(301506, "hide_5", "", 0, 0, 200));
    return rows;
}

// The plan needs at least one element row, and all its drawings must have the size of elems, since
// the first row sets the width and the same indices read each layer.
Board::Board(const BoardPlan& plan) : m_random(plan.seed)
{
    m_tables.set(tablePath::elemCfg, fixtureElementRows());
    // The objects that act through an armature have one.
    Value resources = Value::array();
    for (int id : {303019, 303044, 303029, 303071, 303072, 303049, 303048})
        resources.push_back(
            Value{{"IdNumber", id}, {"Animation1", "fixture/" + std::to_string(id)}, {"Animation1Num", "a"}});
    m_tables.set(tablePath::elemResCfg, resources);
    // Puts the separator between items only, so {301001, 301002} with "|" becomes "301001|301002"
    // and an empty list an empty text.
    auto join = [](const auto& v, const char* sep) {
        std::ostringstream o;
        for (size_t i = 0; i < v.size(); ++i)
            o << (i ? sep : "") << v[i];
        return o.str();
    };
    m_tables.set(tablePath::level_all,
        Value::array(
            {Value{{"Id", 1}, {"CheckpointId", 1}, {"Type", plan.levelType}, {"Award", "101002_200"}, {"Unlock", 0}}}));
    // The stage's own row goes to the table of its type; a type not named here uses level_order.
    const char* perType = plan.levelType == levelType::boss ? tablePath::level_boss
        : plan.levelType == levelType::river                ? tablePath::level_fishing
        : plan.levelType == levelType::gophers              ? tablePath::level_gophers
        : plan.levelType == levelType::towerDe              ? tablePath::level_defense
                                                            : tablePath::level_order;
    Value row{{"Id", 1}, {"FallCube", join(plan.fallCube, "|")}, {"FallProb", join(plan.fallProb, "|")},
        {"Step", plan.step}, {"Target", plan.target}, {"Map", "fixture"}};
    // Written after the common fields, so a test can also replace one of those, such as Step.
    for (const auto& [k, v] : plan.typeFields)
        row[k] = v;
    if (plan.levelType == levelType::river) {
        row["TargetType"] = plan.riverElems;
        row["TargetRate"] = plan.riverRates;
    }
    m_tables.set(perType, Value::array({row}));

    const int H = int(plan.elems.size());
    const int W = int(plan.elems[0].size());
    m_tiles = std::make_unique<BoardTiles>(W, H, kCell, kCell);
    // Tile numbers are the tileset's first number plus the map id. The first numbers lie 100
    // apart, so map ids must stay below 100 to keep the tilesets from overlapping.
    m_tiles->tilesets = {{"elem", kElemFirst}, {"bg", kBgFirst}, {"top", kTopFirst}, {"surface", kSurfFirst},
        {"surfacecollect", kCollFirst}};
    TileLayer& bg = m_tiles->addLayer("bg");
    TileLayer& obj = m_tiles->addLayer("object");
    // Optional layers exist only when the plan draws them; the null pointers guard the reads of
    // the missing drawings below.
    TileLayer* top = plan.covers.empty() ? nullptr : &m_tiles->addLayer("top");
    TileLayer* surface = plan.floors.empty() ? nullptr : &m_tiles->addLayer("surface");
    TileLayer* dogs = plan.dogs.empty() ? nullptr : &m_tiles->addLayer("top_obj");
    for (int ty = 0; ty < H; ++ty)
        for (int tx = 0; tx < W; ++tx) {
            const char c = plan.elems[size_t(ty)][size_t(tx)];
            // A cell off the board gets no background tile, and a cover, floor or dog drawn on it
            // is ignored.
            if (c == '#')
                continue;
            bg.setGid(tx, ty, kBgFirst + (c == '_' ? 3 : 0));
            // 0 is a real map id, red, so the test is for >= 0. A crate gives 1 + 12 = tile 13.
            if (int m = elemMapId(c); m >= 0)
                obj.setGid(tx, ty, kElemFirst + m);
            if (top) {
                const char k = plan.covers[size_t(ty)][size_t(tx)];
                if (k == 'i')
                    top->setGid(tx, ty, kTopFirst + 1);
                if (k == 'h')
                    top->setGid(tx, ty, kTopFirst + 4);
                if (k == 'd')
                    top->setGid(tx, ty, kTopFirst + 7);
                if (k == '2')
                    top->setGid(tx, ty, kTopFirst + 2);
            }
            // Dogs have a layer of their own but take their tile from the element tileset: 1 + 49
            // = 50.
            if (dogs && plan.dogs[size_t(ty)][size_t(tx)] == 'D')
                dogs->setGid(tx, ty, kElemFirst + 49);
            if (surface) {
                static const std::string floorKinds = "swor..>v<^"; // index = the floor tile's map id
                const char f = plan.floors[size_t(ty)][size_t(tx)];
                if (f != '.')
                    if (auto at = floorKinds.find(f); at != std::string::npos) {
                        // Belts do not keep their index: '<' is found at 8, becomes entry 2 of the
                        // small array and so map id 4, tile 305. The two dots in floorKinds only
                        // hold places 4 and 5.
                        const int id = int(at) >= 6 ? std::array<int, 4>{6, 7, 4, 5}[size_t(at) - 6] : int(at);
                        surface->setGid(tx, ty, kSurfFirst + id);
                    }
            }
        }
    if (!plan.spawns.empty()) {
        ObjectGroup& g = m_tiles->addObjectGroup("updatePos");
        for (const SpawnMark& s : plan.spawns) {
            MapObject o;
            // Objects are measured in pixels with y counted up from the bottom, hence H - row. The
            // one-pixel inset keeps a rectangle inside its columns: 2 to 3 spans 65 to 191, within
            // 64 to 192.
            o.x = (s.fromX - 1) * kCell + 1;
            o.y = (H - s.row) * kCell + 1;
            o.width = (s.toX - s.fromX + 1) * kCell - 2;
            o.height = kCell / 2;
            o.properties = s.properties;
            g.objects.push_back(o);
        }
    }
    if (!plan.hides.empty()) {
        ObjectGroup& g = m_tiles->addObjectGroup("hide");
        for (const HideMark& h : plan.hides)
            g.objects.push_back(MapObject{
                h.name, (h.x0 - 1) * kCell + 1, (H - h.y0) * kCell + 1, h.cols * kCell - 2, h.rows * kCell - 2, {}});
    }
    if (!plan.portals.empty() || !plan.riverIn.empty() || !plan.riverOut.empty()) {
        ObjectGroup& g = m_tiles->addObjectGroup("mark");
        for (auto [list, name] : {std::pair{&plan.riverIn, "river_in"}, std::pair{&plan.riverOut, "river_out"}})
            for (auto [x, y] : *list) {
                MapObject o;
                o.name = name;
                // River and portal marks sit at the centre of their cell: column 3 gives 2 * 64 +
                // 32 = 160.
                o.x = (x - 1) * kCell + kCell / 2;
                o.y = (H - y) * kCell + kCell / 2;
                g.objects.push_back(o);
            }
        for (const PortalMark& p : plan.portals) {
            auto point = [&](const std::string& name, int x, int y) {
                MapObject o;
                o.name = name + "_" + std::to_string(p.k);
                o.x = (x - 1) * kCell + kCell / 2;
                o.y = (H - y) * kCell + kCell / 2;
                g.objects.push_back(o);
            };
            point(p.entryName, p.ix, p.iy);
            // The exit's name follows from the entry's: "in" with k = 1 pairs in_1 with out_1, and
            // "left" pairs left_1 with leftout_1.
            point(p.entryName == "in" ? "out" : p.entryName + "out", p.ox, p.oy);
        }
    }
    // A stream passed in by the plan stays the caller's and must live as long as the board draws
    // from it.
    BoardRandom& random = plan.random ? *plan.random : m_random;
    // The model is built over the board's own tables and scene. It is the last member, so it is
    // destroyed before them.
    m_data = std::make_unique<eliminateData>(1, std::nullopt, BoardEnv{m_tables, m_scene, random, 1, ""});
    m_scene.attach(m_data.get());
    m_data->initElmeData(*m_tiles);
}

// An element without a map id also gives -1, the same as a cleared cell.
int Board::mapIdAt(int x, int y) const
{
    grid* g = m_data->getElemByXY(x, y);
    if (!g || g->empty())
        return -2;
    if (g->isClear())
        return -1;
    return g->getMapId().value_or(-1);
}

std::vector<std::string> Board::draw() const
{
    std::vector<std::string> out;
    CellGrid& l = m_data->getElemList();
    for (int y = 1; y <= l.height(); ++y) {
        std::string line;
        for (int x = 1; x <= l.width(); ++x) {
            grid* g = l.get(x, y);
            // The gap test comes before the plain clear test, because a gap cell is clear too and
            // would otherwise be drawn as '.'.
            if (!g || g->empty())
                line += '#';
            else if (m_data->isCanAfterSpace(x, y) && g->isClear())
                line += '_';
            else if (g->isClear())
                line += '.';
            else
                line += letterOf(g->getMapId().value_or(-1));
        }
        out.push_back(line);
    }
    return out;
}

} // namespace board::test
