// The shipped stages: every map passes the map check, the tables keep their data rules, and
// every stage of the stage line builds and plays a few moves with its invariants holding.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "game/board/BoardValidate.h"
#include "game/board/MapCheck.h"
#include "game/board/MapLoader.h"
#include "game/board/PlatformTileMapView.h"
#include "game/board/detail/MechanicsHelpers.h"
#include "platform/tilemap/TileMap.h"
#include "platform/files/Files.h"
#include "tests/game/board/BoardFixture.h"

namespace board::test {
namespace {

// Loads the shipped tables afresh for each test, since gtest builds a new fixture object every
// time. The resource root is set first because the tests later load maps by paths relative to it.
class Shipped : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
        tables = JsonTables::loadFrom(LUMBROOK_RES_DIR);
    }
    // Dereferences the result unchecked, so path must name a table that was loaded. The reference
    // points into tables and lasts no longer than the fixture.
    const Value& list(const char* path) { return *tables.getAllData(path); }
    JsonTables tables;
};

/// A shipped stage's level state, built from its map as a battle starts it.
struct BuiltStage {
    // Members are initialised in declaration order, and that order matters: data is handed scene
    // and random, and map asks data for its file name. The board is left as the map gives it, with
    // no falls or refills run, which is what the counting tests below need.
    BuiltStage(int id, const BoardTables& tables, uint64_t seed = 1)
        : random(seed), data(id, std::nullopt, BoardEnv{tables, scene, random, 30, LUMBROOK_RES_DIR}),
          map(loadLevelMap(data.getMapFile()))
    {
        scene.attach(&data);
        // A map that fails to load leaves the cells unbuilt and map null, so callers check map
        // before they use the stage.
        if (map)
            data.initElmeData(*map);
    }
    HeadlessBattle scene;
    SeededRandom random;
    eliminateData data;
    std::unique_ptr<BoardTiles> map;
};

TEST_F(Shipped, EveryElementRowStatesTheFieldsACellReads)
{
    for (const Value& r : list(tablePath::elemCfg))
        for (const char* f : {"Id", "TilemapName", "NextShape", "Destroy", "TriggerType", "Drop", "Move"})
            EXPECT_TRUE(r.contains(f)) << r.dump() << " lacks " << f;
}

// Compares the two conditions for equality, so a breach in either direction fails: a timed row
// with a target, or a row counted in moves whose target is "-1".
TEST_F(Shipped, TimedStagesAndOnlyTimedStagesHaveNoTargetLimit)
{
    for (const char* t : {tablePath::level_order, tablePath::level_gophers, tablePath::level_boss,
             tablePath::level_defense, tablePath::level_biscuits, tablePath::level_fishing}) {
        for (const Value& r : list(t)) {
            // rfind with position 0 tests the start of the text only: "2:60" is timed, while
            // "1:20" and "12:5" are not.
            const bool timed = r["Step"].get<std::string>().rfind("2:", 0) == 0;
            const bool noLimit = r["Target"].get<std::string>() == "-1";
            EXPECT_EQ(timed, noLimit) << t << " row " << r["Id"];
        }
    }
}

// Set equality catches both a type no stage uses and a type outside 1 to 6.
TEST_F(Shipped, StagesOneToThirtyCoverEveryLevelType)
{
    std::set<int> types;
    for (const Value& r : list(tablePath::level_all)) {
        const int id = r["Id"].get<int>();
        if (id >= 1 && id <= 30)
            types.insert(r["Type"].get<int>());
    }
    EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(Shipped, EveryMapPassesTheMapCheck)
{
    int maps = 0;
    for (const char* t : {tablePath::level_order, tablePath::level_gophers, tablePath::level_boss,
             tablePath::level_defense, tablePath::level_biscuits, tablePath::level_fishing}) {
        // Compares addresses, not text. That works because t was taken from these same constants
        // in the loop's list; a path built elsewhere would fall through to 6.
        const int type = t == tablePath::level_order ? 1
            : t == tablePath::level_gophers          ? 2
            : t == tablePath::level_boss             ? 3
            : t == tablePath::level_defense          ? 4
            : t == tablePath::level_biscuits         ? 5
                                                     : 6;
        for (const Value& r : list(t)) {
            const std::string path = "tileMap_m2/" + r["Map"].get<std::string>() + ".tmx";
            auto map = loadLevelMap(path);
            ASSERT_TRUE(map) << path;
            // Reports each problem without stopping, so one run lists the faults of all maps.
            for (const std::string& p : checkLevelMap(*map, tables, type))
                ADD_FAILURE() << path << ": " << p;
            ++maps;
        }
    }
    // Keeps the test from passing on empty tables, where the loops would check nothing.
    EXPECT_GE(maps, 30);
}

// Each case starts from a fresh, fully playable 5 by 5 board and spoils one thing, so the problems
// counted come from that change alone.
TEST_F(Shipped, TheMapCheckRefusesWhatTheBoardCannotPlay)
{
    auto base = [] {
        auto m = std::make_unique<BoardTiles>(5, 5, 64, 64);
        // A gid is the tileset's first gid plus the tile's number: 1 is elem_0, 81 is bg_0 and 95
        // + 3 is surface_3.
        m->tilesets = {{"elem", 1}, {"bg", 81}, {"top", 85}, {"surface", 95}, {"surfacecollect", 111}};
        TileLayer& bg = m->addLayer("bg");
        TileLayer& obj = m->addLayer("object");
        m->addLayer("surface");
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y) {
                bg.setGid(x, y, 81);
                obj.setGid(x, y, 1);
            }
        return m;
    };
    auto unknown = base();
    // Gid 78 is still below 81, so it belongs to the elem tileset and is refused for its missing
    // row, not for its tileset.
    unknown->getLayer("object")->setGid(2, 2, 1 + 77);
    EXPECT_EQ(checkLevelMap(*unknown, tables, levelType::nor).size(), 1u) << "a tile with no element-table row";

    auto boss = base();
    // The block is 3 by 3 with its own tile in the top left corner and a second tile in the other
    // eight cells. It has to pass whole before the emptied corner can show what is refused.
    boss->getLayer("object")->setGid(1, 1, 1 + 50);
    for (int x = 1; x <= 3; ++x)
        for (int y = 1; y <= 3; ++y)
            if (x != 1 || y != 1)
                boss->getLayer("object")->setGid(x, y, 1 + 51);
    EXPECT_TRUE(checkLevelMap(*boss, tables, levelType::boss).empty());
    boss->getLayer("object")->setGid(3, 3, 0);
    EXPECT_FALSE(checkLevelMap(*boss, tables, levelType::boss).empty()) << "a boss block with an empty tile";

    auto portal = base();
    // Empties both layers at the top left, so that no cell exists there for the portal end below
    // to stand on.
    portal->getLayer("bg")->setGid(0, 0, 0);
    portal->getLayer("object")->setGid(0, 0, 0);
    ObjectGroup& ends = portal->addObjectGroup("mark");
    // Object positions are in pixels with y measured from the bottom, unlike the layers' rows. In
    // this map of five rows, y = 4 * 64 + 32 is the centre of row 0, so in_1 lands on the emptied
    // tile (0,0).
    ends.objects.push_back(MapObject{"in_1", 32, 4 * 64 + 32, 0, 0, {}});
    ends.objects.push_back(MapObject{"out_1", 2 * 64 + 32, 2 * 64 + 32, 0, 0, {}});
    ends.objects.push_back(MapObject{"in_2", 3 * 64 + 32, 32, 0, 0, {}});
    auto portalProblems = checkLevelMap(*portal, tables, levelType::nor);
    EXPECT_EQ(portalProblems.size(), 2u) << "an end off the board, and a portal with one end";

    auto river = base();
    // Four river tiles in a 2 by 2 square, each touching two others, so the course closes on
    // itself. river_in is on tile (0,0), while river_out is at (4,4), away from the square.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})
        river->getLayer("surface")->setGid(x, y, 95 + 3);
    ObjectGroup& mark = river->addObjectGroup("mark");
    mark.objects.push_back(MapObject{"river_in", 32, 4 * 64 + 32, 0, 0, {}});
    mark.objects.push_back(MapObject{"river_out", 4 * 64 + 32, 32, 0, 0, {}});
    auto problems = checkLevelMap(*river, tables, levelType::river);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("loops"), std::string::npos) << problems[0];
}

/// What a stage shows of the board's mechanics, read from the built level state: every tile
/// name on its map layers, the tiles its hide rectangles and drop tables stand for, and the mechanics that are
/// no tile (portal kinds and layouts, belts through portals, river, spawn tables).
std::set<std::string> mechanicsOf(eliminateData& data, const BoardTiles& map, const BoardTables& tables)
{
    // Tile names are written as in the element table's TilemapName, so the caller can compare the
    // set with that table directly. Mechanics without a tile go in under plain labels that must
    // match the caller's wanted list word for word.
    std::set<std::string> out;
    // Pairs each layer with the tileset its gids are numbered from, as some layers borrow
    // another's: bg_frame uses bg, top_obj uses elem.
    const std::pair<const char*, const char*> layers[] = {{"bg", "bg"}, {"bg_frame", "bg"}, {"object", "elem"},
        {"top", "top"}, {"surface", "surface"}, {"surfacecollect", "surfacecollect"}, {"top_obj", "elem"}};
    for (auto [layer, tileset] : layers) {
        const TileLayer* l = map.getLayer(layer);
        int first = -1;
        for (const Tileset& t : map.tilesets)
            if (t.name == tileset)
                first = t.firstgid;
        // A map need not have every layer or tileset; without a first gid no tile name could be
        // worked out.
        if (!l || first < 0)
            continue;
        for (int tx = 0; tx < l->getWidth(); ++tx)
            for (int ty = 0; ty < l->getHeight(); ++ty)
                if (const int g = l->getGid(tx, ty); g != 0)
                    out.insert(std::string(tileset) + "_" + std::to_string(g - first));
    }
    // Turns an element id into its tile name. An id with no row adds nothing.
    auto insertRow = [&](int id) {
        for (const Value& r : *tables.getAllData(tablePath::elemCfg))
            if (r["Id"].get<int>() == id)
                out.insert(r["TilemapName"].get<std::string>());
    };
    for (const HideRecord& h : data.hideList)
        insertRow(h.id);
    for (int id : data.spawn.getFallCube()) // what drops in shows as well as what is drawn
        insertRow(id);
    std::vector<const Portal*> drops;
    for (const auto& [key, p] : data.portals.getPortalList()) {
        // isDrop is tested first, so dis only tells left from right for portals that are not
        // drops.
        out.insert(p.isDrop ? "drop portal" : p.dis == elmeChange::left ? "left portal" : "right portal");
        if (p.isDrop)
            drops.push_back(&p);
    }
    // A cycle: falling from a portal's exit reaches entries that lead back to it.
    auto feeds = [](const Portal* a, const Portal* b) { return b->ix == a->x && b->iy >= a->y; };
    // Searches from each drop portal through all the drops it feeds, and reports a cycle when the
    // search comes back to its start. A portal with its exit at (2,1) and its entry at (2,5) feeds
    // itself and is a cycle of one.
    for (const Portal* start : drops) {
        std::set<const Portal*> reached{start};
        std::vector<const Portal*> todo{start};
        while (!todo.empty()) {
            const Portal* a = todo.back();
            todo.pop_back();
            for (const Portal* b : drops)
                if (feeds(a, b)) {
                    // Tested before the insert, because start is already in reached and would
                    // otherwise be passed over as seen. The insert lets each portal be queued once
                    // only, so the search ends even among cycles that miss start.
                    if (b == start)
                        out.insert("portal cycle");
                    else if (reached.insert(b).second)
                        todo.push_back(b);
                }
        }
    }
    for (CellRef ref : data.belts.getPortalBeltList()) {
        const grid* belt = data.findCell(ref);
        if (!belt)
            continue;
        const int d = belt->getConveryBDis();
        auto [dx, dy] = detail::stepOf(d);
        const Portal* p = data.getPorperOutPos(belt->getX(), belt->getY());
        // A belt counts only if it cannot simply move on to the next cell in its direction and the
        // portal found for its cell leads the same way: a drop portal for a downward belt,
        // otherwise a side portal whose dis equals the belt's direction.
        if (p && !eliminateLogic::judgeIsCanAfter(belt->getX() + dx, belt->getY() + dy, data)
            && (d == elmeChange::down ? p->isDrop : !p->isDrop && p->dis == d))
            out.insert("belt through a portal");
    }
    if (data.river.flows())
        out.insert("river");
    // Only entries with spElem set have a table of their own; its ids are also shown as tiles,
    // since they can drop in during play.
    for (const auto& [key, sp] : data.spawn.getUpdateDownPos())
        if (sp.spElem) {
            out.insert("spawn table");
            for (int id : *sp.spElem)
                insertRow(id);
        }
    return out;
}

// Gathers the mechanics of all stages into one set, then looks up each wanted name there. A name
// passes if a stage shows it or shows its maker: elem_45 passes through elem_41. The maker is
// looked up only one step deep, so it must be a tile that a stage shows itself.
TEST_F(Shipped, EveryMechanicTheMapCheckKnowsIsInSomeStage)
{
    std::set<std::string> shown;
    for (const Value& st : list(tablePath::level_all)) {
        BuiltStage stage(st["CheckpointId"].get<int>(), tables);
        ASSERT_TRUE(stage.map) << stage.data.getMapFile();
        for (const std::string& m : mechanicsOf(stage.data, *stage.map, tables))
            shown.insert(m);
    }
    // Tiles the board makes during play, with what makes them: a stage with the maker shows them.
    const std::map<std::string, std::string> madeBy = {{"elem_6", "elem_0"}, {"elem_7", "elem_0"}, {"elem_8", "elem_0"},
        {"elem_9", "elem_0"}, {"elem_10", "elem_0"}, {"elem_11", "elem_0"}, {"elem_14", "elem_0"},
        {"elem_25", "surface_2"}, {"elem_31", "elem_32"}, {"elem_45", "elem_41"}, {"elem_13", "elem_12"},
        {"top_3", "top_2"}, {"top_4", "elem_33"}};
    std::vector<std::string> wanted = {
        "drop portal", "left portal", "right portal", "portal cycle", "belt through a portal", "river", "spawn table"};
    // Adds every element row, so a new row in the table needs a stage that shows it or an entry in
    // madeBy.
    for (const Value& r : list(tablePath::elemCfg))
        wanted.push_back(r["TilemapName"].get<std::string>());
    for (const std::string& m : wanted) {
        const auto maker = madeBy.find(m);
        EXPECT_TRUE(shown.count(m) || (maker != madeBy.end() && shown.count(maker->second))) << "no stage shows " << m;
    }
}

/// How many of each countable target a stage's map holds: covers (through the shapes a hit
/// advances them to), collect cells, and the pieces its spill boxes throw out. Absent ids are not
/// countable from the map: colours, bosses, moles, pieces a river also brings in, and covers that
/// play makes (a boss's attacks, oil tanks, a spreading element's child covers).
std::map<int, int> countableSupply(const eliminateData& data, const BoardTiles& map, const BoardTables& tables)
{
    // Holds pointers into the tables' own rows, so tables must stay unchanged while this map is in
    // use.
    std::map<std::string, const Value*> byName;
    for (const Value& r : *tables.getAllData(tablePath::elemCfg))
        byName[r["TilemapName"].get<std::string>()] = &r;
    // Gives the empty string when no tileset fits, which then matches none of the names tested
    // below.
    auto tileName = [&](const char* tileset, int gid) {
        for (const Tileset& t : map.tilesets)
            if (t.name == tileset && gid >= t.firstgid)
                return std::string(tileset) + "_" + std::to_string(gid - t.firstgid);
        return std::string();
    };
    // A NextShape of 1 marks the last shape. A row without the field counts as advancing, and the
    // loop that uses this then stops at a name with no row or at its guard.
    auto advances = [](const Value& r) { return !(r.contains("NextShape") && r["NextShape"].get<double>() == 1); };
    std::map<int, int> supply;
    // A zero and a missing id mean different things to the caller: zero says the map has none, so
    // a target for it fails, while a missing id is not judged. Hence these ids start at zero and
    // the uncountable ones are erased at the end.
    for (int countable : {301400, 301401, 301402, 301403, 301404, 301405, 301301})
        supply[countable] = 0;
    if (data.getType() != levelType::river) {
        supply[301026] = 0;
        supply[301036] = 0;
    }
    // Calls f with the tile name of every filled position in one layer; a map without the layer
    // gives no calls.
    auto each = [&](const char* layer, const char* tileset, const std::function<void(const std::string&)>& f) {
        if (const TileLayer* l = map.getLayer(layer))
            for (int tx = 0; tx < l->getWidth(); ++tx)
                for (int ty = 0; ty < l->getHeight(); ++ty)
                    if (const int g = l->getGid(tx, ty); g != 0)
                        f(tileName(tileset, g));
    };
    each("top", "top", [&](const std::string& name) {
        // A cover counts under each shape it passes through until a hit clears it.
        std::string n = name;
        // The name is checked before byName[n] is read, as the lookup would otherwise insert a
        // null row and dereference it. The guard ends a chain of shapes that never reaches a last
        // one.
        for (int guard = 0; guard < 10 && byName.count(n); ++guard) {
            const Value& r = *byName[n];
            ++supply[r["Id"].get<int>()];
            if (!advances(r))
                break;
            // substr(4) drops "top_", so "top_2" becomes "top_3". If top_2 advances and top_3 is
            // last, one top_2 tile adds one to the id of each.
            n = "top_" + std::to_string(std::stoi(n.substr(4)) + 1);
        }
    });
    // Every filled tile of this layer counts as one collect cell, whichever tile it is.
    each("surfacecollect", "surfacecollect", [&](const std::string&) { ++supply[301301]; });
    bool spreads = false;
    each("object", "elem", [&](const std::string& name) {
        // The count test keeps += from creating an entry on a river stage, where this id was left
        // out on purpose.
        if (name == "elem_32" && supply.count(301026))
            supply[301026] += data.cockieNum;
        if (name == "elem_41" && supply.count(301036))
            supply[301036] += data.catCoinNum;
        spreads = spreads || name == "elem_33";
    });
    // Done after the counting, since erasing earlier would let the top layer's tiles put the ids
    // back with too low a number.
    if (data.getType() == levelType::boss)
        for (int cover : {301400, 301401, 301402, 301403, 301404, 301405})
            supply.erase(cover);
    if (!data.oil.getOilTank().empty())
        supply.erase(301400);
    if (spreads)
        supply.erase(301405);
    return supply;
}

// Reads the targets before any move, so entry.num is still the full amount asked for. Ids that
// countableSupply leaves out are passed over; for the rest the map must hold at least that many.
TEST_F(Shipped, EveryTargetTheMapCountsIsOneTheMapCanGive)
{
    for (const Value& st : list(tablePath::level_all)) {
        const int id = st["CheckpointId"].get<int>();
        BuiltStage stage(id, tables);
        ASSERT_TRUE(stage.map) << stage.data.getMapFile();
        const std::map<int, int> supply = countableSupply(stage.data, *stage.map, tables);
        for (const auto& [target, entry] : stage.data.getTargetList()) {
            const auto have = supply.find(target);
            if (have != supply.end()) {
                EXPECT_GE(have->second, entry.num) << "stage " << id << " asks for " << entry.num << " of " << target;
            }
        }
    }
}

// Pins countableSupply to known stages, so that the test above cannot pass merely because ids went
// missing or were overcounted. The first four checks are on numbers, the last three on ids that
// must be absent and not just zero.
TEST_F(Shipped, TheTargetSupplyCountsCoversThroughTheirShapesAndSpilledPieces)
{
    // Uses the map unchecked, so the stages named below have to load. The stage is gone on return,
    // but the counts are returned by value.
    auto supplyOf = [&](int id) {
        BuiltStage stage(id, tables);
        return countableSupply(stage.data, *stage.map, tables);
    };
    const auto cookies = supplyOf(14), covers = supplyOf(30), coins = supplyOf(26);
    EXPECT_EQ(cookies.at(301026), 6) << "two boxes of three";
    EXPECT_EQ(covers.at(301401), 4);
    EXPECT_EQ(covers.at(301403), 2) << "a two-layer cover clears as its second shape";
    EXPECT_EQ(coins.at(301036), 5);
    EXPECT_FALSE(supplyOf(12).count(301026)) << "a river brings pieces of its own";
    EXPECT_FALSE(supplyOf(23).count(301400)) << "oil tanks spill covers";
    EXPECT_FALSE(supplyOf(11).count(301405)) << "a spreading element makes covers";
}

/// The board as gids, column by column: two runs agree when these agree after every move.
std::vector<int> snapshot(eliminateData& data)
{
    std::vector<int> out;
    CellGrid& l = data.getElemList();
    // Cells are numbered from 1 to the width and height inclusive. The fixed order makes two
    // snapshots comparable element by element.
    for (int x = 1; x <= l.width(); ++x)
        for (int y = 1; y <= l.height(); ++y)
            out.push_back(l.get(x, y)->getGid());
    return out;
}

TEST_F(Shipped, TheSameSeedAndTheSameMovesGiveTheSameBoardAfterEveryMove)
{
    // Each run builds its own scene, random source and level state, so the seed is the only thing
    // that differs between runs.
    auto play = [&](uint64_t seed) {
        std::vector<std::vector<int>> boards;
        HeadlessBattle scene;
        SeededRandom random(seed);
        eliminateData data(5, std::nullopt, BoardEnv{tables, scene, random, 30, LUMBROOK_RES_DIR});
        auto map = loadLevelMap(data.getMapFile());
        scene.attach(&data);
        data.initElmeData(*map);
        // The board is settled before the first hint is asked for, so that falls and refills left
        // by the build do not mix with the first move.
        scene.checkSpace(std::nullopt, std::nullopt);
        scene.runUntilIdle();
        for (int move = 0; move < 10; ++move) {
            if (eliminateLogic::judgeIsDeathMap(data.getElemList(), data))
                break;
            IdleHint h = data.getIdleInfo();
            // A hint without a direction is for a piece that is set off where it stands; the
            // others are swaps.
            if (!h.dir) {
                data.triggerSpecEff(h.x, h.y, true);
            } else {
                // The comparisons count as 0 or 1 and y grows downward: a hint at (3,4) pointing
                // up gives (3, 4 + 0 - 1) = (3,3).
                scene.swap(h.x, h.y, h.x + (*h.dir == elmeChange::right) - (*h.dir == elmeChange::left),
                    h.y + (*h.dir == elmeChange::down) - (*h.dir == elmeChange::up));
            }
            scene.runUntilIdle();
            boards.push_back(snapshot(data));
        }
        return boards;
    };
    const auto a = play(99), b = play(99), c = play(100);
    // A run may stop early on a board with no move left. The length check keeps two short or empty
    // histories from counting as agreement.
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c) << "another seed refills differently";
}

/// Plays each stage of the stage line with a bot that takes the idle hint.
TEST_F(Shipped, EveryStageBuildsAndPlaysWithItsInvariants)
{
    for (const Value& st : list(tablePath::level_all)) {
        const int id = st["CheckpointId"].get<int>();
        HeadlessBattle scene;
        // The seed depends on the stage alone, so a failure repeats: stage 5 always plays with 5 *
        // 31 + 1 = 156.
        SeededRandom random(uint64_t(id) * 31 + 1);
        eliminateData data(id, std::nullopt, BoardEnv{tables, scene, random, 30, LUMBROOK_RES_DIR});
        // Checked before the map is loaded here, so the ids must have been found while the level
        // state was constructed.
        ASSERT_TRUE(data.elemLayerFirsId) << "stage " << id << ": first ids from the map text";
        auto map = loadLevelMap(data.getMapFile());
        ASSERT_TRUE(map) << data.getMapFile();
        scene.attach(&data);
        data.initElmeData(*map);
        scene.checkSpace(std::nullopt, std::nullopt);
        scene.runFrame();
        ASSERT_TRUE(scene.runUntilIdle()) << "stage " << id << " settles";
        // Stops after eight moves or once the scene has been told to exit, whichever is first; a
        // board with no move left also ends the stage without failing.
        for (int move = 0; move < 8 && scene.exitCount == 0; ++move) {
            if (eliminateLogic::judgeIsDeathMap(data.getElemList(), data))
                break;
            IdleHint h = data.getIdleInfo();
            if (!h.dir) {
                data.triggerSpecEff(h.x, h.y, true);
            } else {
                const int dx = (h.dir == elmeChange::right) - (h.dir == elmeChange::left);
                const int dy = (h.dir == elmeChange::down) - (h.dir == elmeChange::up);
                // The swap must be accepted, so this also checks that getIdleInfo offers only
                // moves the board can play.
                EXPECT_TRUE(scene.swap(h.x, h.y, h.x + dx, h.y + dy))
                    << "stage " << id << " move " << move << " hint " << h.x << "," << h.y;
            }
            ASSERT_TRUE(scene.runUntilIdle()) << "stage " << id << " move " << move << " ends";
            EXPECT_FALSE(scene.endDuringApply);
            EXPECT_LE(scene.hideActionNum, 0);
            // Runs only once the scene is idle, which the assertion above ensures; tiles still
            // falling are not judged.
            for (const std::string& p : validateBoard(data))
                ADD_FAILURE() << "stage " << id << " move " << move << ": " << p;
        }
    }
}

} // namespace
} // namespace board::test

namespace board::test {
namespace {

// Each step feeds the board something incomplete and expects a log line or a plain result instead
// of a crash: no stage row, then a map without an object layer, then questions to a board with no
// cells, and last a map file that does not exist.
TEST(BrokenInput, AMissingRowOrLayerIsLoggedAndTheBoardStaysUsable)
{
    JsonTables tables;
    tables.set(tablePath::elemCfg, fixtureElementRows());
    HeadlessBattle scene;
    SeededRandom random(1);
    // Log lines gather across tests, so old ones are dropped before logged is asked about this
    // board.
    logLines().clear();
    eliminateData data(77, std::nullopt, BoardEnv{tables, scene, random, 1, ""});
    EXPECT_TRUE(logged("no stage row for layout 77"));
    BoardTiles noObject(3, 3, 64, 64);
    noObject.addLayer("bg");
    data.initElmeData(noObject);
    EXPECT_TRUE(logged("lacks the object or bg layer"));
    scene.attach(&data);
    EXPECT_TRUE(eliminateLogic::judgeIsDeathMap(data.getElemList(), data));
    // value_or(true) makes an empty result fail as well: the call has to answer, and the answer
    // has to be false.
    EXPECT_FALSE(data.checkEliminate(false, false).value_or(true));
    EXPECT_TRUE(eliminateLogic::elemAi(data).has_value());
    platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
    EXPECT_EQ(loadLevelMap("tileMap_m2/no_such_map.tmx"), nullptr);
}

// The type passed in only chooses the table to read. The built state reports itself as nor, so
// code that branches on getType treats it as an ordinary level.
TEST(WorldBoss, ReadsItsStageFromTheActivityTable)
{
    JsonTables tables = JsonTables::loadFrom(LUMBROOK_RES_DIR);
    HeadlessBattle scene;
    SeededRandom random(1);
    eliminateData data(9001, levelType::worldBoss, BoardEnv{tables, scene, random, 1, LUMBROOK_RES_DIR});
    EXPECT_EQ(data.getType(), levelType::nor);
    EXPECT_EQ(data.getStageTime(), 60);
    EXPECT_TRUE(data.targets.isNotTargetLimit());
    EXPECT_EQ(data.getMapFile(), "tileMap_m2/worldboss_1.tmx");

    // Its moves count as on any level, although no label shows them.
    const int before = data.getStep();
    data.deductStep();
    data.deductStep();
    EXPECT_EQ(data.getStep(), before - 2);
    EXPECT_EQ(data.movesMade, 2);
    ASSERT_FALSE(scene.steps.empty());
    EXPECT_EQ(scene.steps.back(), before - 2) << "updateStep is sent with the moves left";
}

} // namespace
} // namespace board::test

namespace board::test {
namespace {

// Two maps exist side by side: the node's, which is drawn, and the board's, made from the node's
// info. The view carries the board's writes over to the node, and after three moves both object
// layers must agree tile by tile.
TEST(PlatformView, TheShownTileMapFollowsEveryTileTheBoardWrites)
{
    platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
    JsonTables tables = JsonTables::loadFrom(LUMBROOK_RES_DIR);
    HeadlessBattle scene;
    SeededRandom random(3);
    eliminateData data(2, std::nullopt, BoardEnv{tables, scene, random, 1, LUMBROOK_RES_DIR});
    auto node = platform::TileMap::create(data.getMapFile());
    ASSERT_TRUE(node);
    auto map = levelMapFromInfo(node->getInfo());
    PlatformTileMapView view(node);
    // Bound before initElmeData, so tiles written while the board is built reach the node too. The
    // map is given the address of a local, so view has to last as long as the board writes.
    map->bindView(&view);
    scene.attach(&data);
    data.initElmeData(*map);
    for (int move = 0; move < 3; ++move) {
        // Stops the test at once if no move is left, because the comparison would prove little
        // without tiles having changed.
        ASSERT_FALSE(eliminateLogic::judgeIsDeathMap(data.getElemList(), data));
        IdleHint h = data.getIdleInfo();
        if (h.dir) {
            scene.swap(h.x, h.y, h.x + (*h.dir == elmeChange::right) - (*h.dir == elmeChange::left),
                h.y + (*h.dir == elmeChange::down) - (*h.dir == elmeChange::up));
        } else {
            data.triggerSpecEff(h.x, h.y, true);
        }
        ASSERT_TRUE(scene.runUntilIdle());
    }
    platform::TileLayer* shown = node->getLayer("object");
    ASSERT_TRUE(shown);
    // Both layers are read with the same zero-based tile coordinates, so no conversion to the
    // board's cells, which count from 1, is needed.
    for (int tx = 0; tx < map->getMapWidth(); ++tx)
        for (int ty = 0; ty < map->getMapHeight(); ++ty)
            EXPECT_EQ(int(shown->getTileGid(tx, ty)), map->getLayer("object")->getGid(tx, ty)) << tx << "," << ty;
}

} // namespace
} // namespace board::test
