/*
 * Tests tile maps as scene nodes: gids and flip flags looked up by column and row from the top,
 * and the sprites, z orders and object positions that follow from them, measured from the lower
 * left. FixtureMap loads each fixture file from a resource root and compares it with
 * expected.json, while SmallMap builds a map from text in memory and edits its tiles. The
 * remaining tests cover image collections and refused maps. The resource root is shared static
 * state, so each test that sets it also resets it.
 */
#include "platform/tilemap/TileMap.h"

#include <gtest/gtest.h>

#include "platform/files/Files.h"
#include "platform/testing/LogCapture.h"
#include "tests/platform/tilemap/FixtureEncodings.h"
#include "tests/support/Fixtures.h"

namespace platform {
namespace {

class FixtureMap : public ::testing::TestWithParam<test::FixtureParam> {
protected:
    void SetUp() override
    {
        // The skip comes before the read, because an absent root has no expected.json and the
        // assertion below would turn a skip into a failure.
        LUMBROOK_SKIP_ABSENT_FIXTURES(facts().root);
        const auto text = test::readFixtureFile(facts().root.dir, "tmx/expected.json");
        ASSERT_TRUE(text) << "missing fixture " << facts().root.dir << "/tmx/expected.json";
        expected = nlohmann::json::parse(*text);
        // The map path and the images it names are resolved from this root, so it has to be set
        // before load() runs.
        Files::setResourceRoot(facts().root.dir);
    }
    void TearDown() override { Files::reset(); }

    static const test::FixtureMapFacts& facts() { return std::get<0>(GetParam()); }

    TileMapPtr load() const
    {
        // The map file is chosen by the second test parameter. ASSERT_TRUE cannot be used in a
        // function that returns a value, so a failed load is only recorded here and the caller has
        // to assert on the pointer before using it.
        auto map = TileMap::create(std::string("tmx/") + std::get<1>(GetParam()));
        EXPECT_TRUE(map) << log.dump();
        return map;
    }
    int columns() const { return expected["map"]["width"]; }
    int rows() const { return expected["map"]["height"]; }
    // The tile width serves for both axes in these tests, so a fixture map must have square tiles.
    float tile() const { return expected["map"]["tilewidth"]; }
    // The arguments are column then row, but the JSON holds a list of rows, hence [r][c]. A const
    // json needs the key and both indexes to exist; it cannot insert a missing one.
    unsigned expectedGid(const char* layer, int c, int r) const { return expected["layers"][layer][r][c]; }

    testing::LogCapture log;
    nlohmann::json expected;
};

// "object" uses the embedded tileset, "top" the external .tsx; one tile of "object" is flipped
// horizontally.
TEST_P(FixtureMap, LayersAnswerGidsByColumnAndRowFromTheTop)
{
    auto map = load();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->getContentSize(), Size(columns() * tile(), rows() * tile()));
    auto* object = map->getLayer("object");
    auto* top = map->getLayer("top");
    ASSERT_TRUE(object && top);
    for (const char* name : {"object", "top"}) {
        auto* layer = map->getLayer(name);
        for (int r = 0; r < rows(); ++r) {
            for (int c = 0; c < columns(); ++c)
                EXPECT_EQ(layer->getTileGid(c, r), expectedGid(name, c, r)) << name << " at (" << c << ", " << r << ")";
        }
    }
    const TileCoord flipped{facts().flippedColumn, facts().flippedRow};
    // A raw gid in the file holds the tile number and its flip bits together. The layer answers
    // them through two calls, so code comparing gids need not mask anything.
    EXPECT_EQ(object->getTileGid(facts().flippedColumn, facts().flippedRow), facts().flippedGid) << "flip bits stripped";
    EXPECT_EQ(object->getTileFlags(flipped), tmx::kFlipHorizontal) << "but kept";
    EXPECT_EQ(top->getTileset()->name, expected["tilesets"][1]["name"].get<std::string>());
    EXPECT_EQ(object->getTileset()->name, expected["tilesets"][0]["name"].get<std::string>());
    // A coordinate outside the layer, past the last column or above the first row, answers 0 like
    // an empty cell, so callers can probe neighbours at the edges.
    EXPECT_EQ(object->getTileGid(columns(), 0), 0u) << "outside the layer";
    EXPECT_EQ(object->getTileGid(0, -1), 0u);
    EXPECT_EQ(map->getLayer("bg"), nullptr);

    const auto* hide = map->getObjectGroup("hide");
    ASSERT_NE(hide, nullptr);
    const auto& want = expected["objects"]["hide"];
    // The sizes must agree before the loop below indexes both lists with the same i.
    ASSERT_EQ(hide->objects.size(), want.size());
    EXPECT_EQ(hide->objects[0].properties.at("num"), want[0]["properties"]["num"]);
    for (std::size_t i = 0; i < want.size(); ++i) {
        const float y = want[i]["y"];
        const float height = want[i].value("height", 0.0f);
        // The file measures y down from the top edge, mapY up from the bottom one, so the height
        // is taken off as well. An object without a height, such as a point, counts as 0 high.
        EXPECT_FLOAT_EQ(hide->objects[i].mapY, rows() * tile() - y - height) << "lower-left corner, origin lower left";
    }
}

TEST_P(FixtureMap, TileSpritesSitAtTheirLowerLeftCorner)
{
    auto map = load();
    ASSERT_TRUE(map);
    auto* top = map->getLayer("top");
    std::size_t filled = 0;
    // -1 means that no tile was found; the assertion after the loops stops the test before it can
    // be used as a coordinate.
    int c = -1, r = -1;
    for (int row = 0; row < rows(); ++row) {
        for (int col = 0; col < columns(); ++col) {
            if (expectedGid("top", col, row) == 0)
                continue;
            ++filled;
            c = col, r = row; // the last tile in reading order: unflipped in both maps

        }
    }
    ASSERT_GE(c, 0) << "the fixture's top layer has tiles";
    EXPECT_EQ(top->getChildrenCount(), filled) << "one sprite per non-empty tile";
    auto sprite = top->getTileSprite(c, r);
    ASSERT_TRUE(sprite);
    // Rows count from the top but positions from the bottom, so row 0 of a map with 2 rows stands
    // one tile height up and row 1 stands at 0.
    const Vec2 home(c * tile(), (rows() - 1 - r) * tile());
    EXPECT_EQ(sprite->getPosition(), home) << "(c * tw, (rows - 1 - r) * th)";
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(sprite->getContentSize(), Size(tile(), tile()));
    EXPECT_EQ(sprite->getTexturePath(), facts().externalImage);
    // Subtracting the first gid gives the tile's index within its own tileset. The remainder by
    // the column count is then its column in the image and the quotient its row: index 3 in a
    // sheet 2 wide is column 1, row 1.
    const int index = static_cast<int>(expectedGid("top", c, r)) - expected["tilesets"][1]["firstgid"].get<int>();
    EXPECT_EQ(sprite->getTextureRect(),
              Rect(index % facts().externalColumns * tile(), index / facts().externalColumns * tile(), tile(), tile()))
        << "the tile's place in the external tileset's image";
    EXPECT_TRUE(map->getLayer("object")->getTileSprite(facts().flippedColumn, facts().flippedRow)->isFlippedX());
    EXPECT_EQ(sprite->convertToWorldSpace({0, 0}), home) << "map origin is its lower-left corner";
}

INSTANTIATE_TEST_SUITE_P(AllEncodings, FixtureMap, test::allFixtureMaps(), test::fixtureEncodingName);

// Tiles are 10 x 20, so a mix-up of width and height shows. The sheet is 35 wide, 1 + 3 * 10 + 2 *
// 2, and 43 high, 1 + 2 * 20 + 2: the margin is counted at the left and top, the spacing between
// tiles. The "object" layer reads 1, 0, 2 in its top row and 3, 4, 0 below, which the tests rely
// on for filled and empty cells.
constexpr const char* kSmallMap = R"(<?xml version="1.0"?>
<map version="1.10" orientation="orthogonal" width="3" height="2" tilewidth="10" tileheight="20">
 <properties><property name="level" type="int" value="4"/></properties>
 <tileset firstgid="1" name="elem" tilewidth="10" tileheight="20" tilecount="6" columns="3" spacing="2" margin="1">
  <image source="elem.png" width="35" height="43"/>
 </tileset>
 <layer id="1" name="bg" width="3" height="2"><data encoding="csv">1,1,1,1,1,1</data></layer>
 <layer id="2" name="object" width="3" height="2">
  <properties><property name="kind" value="elements"/></properties>
  <data encoding="csv">1,0,2,3,4,0</data>
 </layer>
 <objectgroup id="3" name="mark"/>
 <layer id="4" name="top" width="3" height="2"><data encoding="csv">0,0,0,0,0,5</data></layer>
</map>)";

class SmallMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        map = TileMap::createWithXml(kSmallMap, "maps/small.tmx");
        ASSERT_TRUE(map) << log.dump();
        // A plain pointer to a layer of the map, so it is good only while the map member keeps the
        // map alive.
        layer = map->getLayer("object");
    }

    testing::LogCapture log;
    TileMapPtr map;
    TileLayer* layer = nullptr;
};

TEST_F(SmallMap, SettingAGidPutsTheMovedSpriteBackHome)
{
    auto sprite = layer->getTileSprite(2, 0);
    ASSERT_TRUE(sprite);
    // Everything a game might animate is changed first, so that each reset below is visible. The
    // home of cell (2, 0) is x = 2 * 10 and y = (2 - 1 - 0) * 20, which is (20, 20).
    sprite->setPosition(5, 5);
    sprite->setScale(0.5f);
    sprite->setRotation(30);
    sprite->setVisible(false);
    sprite->setOpacity(10);
    layer->setTileGid(6 | tmx::kFlipVertical, 2, 0);

    EXPECT_EQ(layer->getTileSprite(2, 0), sprite) << "the same sprite shows the new tile";
    EXPECT_EQ(layer->getTileGid(2, 0), 6u);
    EXPECT_EQ(layer->getTileFlags({2, 0}), tmx::kFlipVertical);
    EXPECT_EQ(sprite->getPosition(), Vec2(20, 20));
    EXPECT_EQ(sprite->getScaleX(), 1.0f);
    EXPECT_EQ(sprite->getScaleY(), 1.0f);
    EXPECT_EQ(sprite->getRotation(), 0.0f);
    EXPECT_TRUE(sprite->isVisible());
    EXPECT_EQ(sprite->getOpacity(), 255);
    EXPECT_TRUE(sprite->isFlippedY());
    // Tile 5 of a 3-column sheet with margin 1 and spacing 2: column 2, row 1.
    EXPECT_EQ(sprite->getTextureRect(), Rect(1 + 2 * 12, 1 + 22, 10, 20));
}

TEST_F(SmallMap, RemovingATileRemovesItsSpriteAndSettingOneMakesIt)
{
    // Only a weak pointer is kept, since a shared one would itself keep the sprite alive and the
    // expiry check below would fail.
    std::weak_ptr<Sprite> old = layer->getTileSprite(0, 1);
    const auto children = layer->getChildrenCount();
    layer->removeTile(0, 1);
    EXPECT_EQ(layer->getTileGid(0, 1), 0u);
    EXPECT_EQ(layer->getTileSprite(0, 1), nullptr);
    EXPECT_TRUE(old.expired()) << "the layer held the only reference";
    EXPECT_EQ(layer->getChildrenCount(), children - 1);

    layer->setTileGid(2, 1, 0); // an empty tile
    auto made = layer->getTileSprite(1, 0);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getPosition(), Vec2(10, 20));
    EXPECT_EQ(layer->getChildrenCount(), children);

    // The local pointer still owns the sprite here, so the layer must drop it from its children
    // and its lookup rather than rely on its destruction.
    layer->setTileGid(0, 1, 0); // gid 0 is a removal
    EXPECT_EQ(layer->getTileSprite(1, 0), nullptr);
    EXPECT_EQ(layer->getChildrenCount(), children - 1);
}

TEST_F(SmallMap, LayersDrawInFileOrderUntilZIsSet)
{
    const auto& children = map->getChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]->getName(), "bg");
    EXPECT_EQ(children[1]->getName(), "object");
    EXPECT_EQ(children[2]->getName(), "top");
    // Layers and object groups are numbered together in file order: bg 0, object 1, mark 2, top 3.
    // The group takes a number but adds no child, hence three children.
    EXPECT_EQ(map->getLayer("top")->getLocalZOrder(), 3.0f) << "the object group holds place 2";

    map->getLayer("bg")->setLocalZOrder(15);
    layer->setLocalZOrder(19);
    map->getLayer("top")->setLocalZOrder(20);
    EXPECT_EQ(map->getChildren()[0]->getName(), "bg");
    // Z orders may be fractions: 19.5 moves bg between object at 19 and top at 20, which makes it
    // the second child.
    map->getLayer("bg")->setLocalZOrder(19.5f);
    EXPECT_EQ(map->getChildren()[1]->getName(), "bg");
    EXPECT_EQ(map->getChildByName("object"), layer);
}

TEST_F(SmallMap, PropertiesAndSizes)
{
    EXPECT_EQ(*map->getProperty("level"), 4);
    EXPECT_EQ(map->getProperty("none"), nullptr);
    EXPECT_EQ(*layer->getProperty("kind"), "elements");
    EXPECT_EQ(map->getTileSize(), Size(10, 20));
    EXPECT_EQ(map->getColumns(), 3);
    EXPECT_EQ(map->getRows(), 2);
    EXPECT_NE(map->getObjectGroup("mark"), nullptr);
    // The image path is taken relative to the map's own path, maps/small.tmx, not to the resource
    // root.
    EXPECT_EQ(map->getInfo().tilesets.at(0).image, "maps/elem.png");
}

TEST_F(SmallMap, DiagonalFlipTurnsAboutTheCentre)
{
    // A diagonal flip swaps the axes, and together with a horizontal flip it equals a quarter
    // turn, so the sprite is rotated and not mirrored. Turning about the corner would swing it out
    // of its cell, so the anchor moves to the middle and the position to the cell's centre: 0 + 10
    // / 2 and 20 + 20 / 2.
    layer->setTileGid(1 | tmx::kFlipDiagonal | tmx::kFlipHorizontal, 0, 0);
    auto sprite = layer->getTileSprite(0, 0);
    EXPECT_EQ(sprite->getRotation(), 90.0f);
    EXPECT_FALSE(sprite->isFlippedX());
    EXPECT_FALSE(sprite->isFlippedY());
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->getPosition(), Vec2(5, 30));
    // A plain gid must also undo the centred anchor, or the sprite would stand half a tile away
    // from its home.
    layer->setTileGid(1, 0, 0);
    EXPECT_EQ(sprite->getRotation(), 0.0f);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(sprite->getPosition(), Vec2(0, 20));
}

TEST(TileMapImages, CollectionTilesShowTheirOwnWholePicture)
{
    testing::LogCapture log;
    // The tile ids have a gap, 0 and 3, so gid 4 means id 4 - 1 = 3 although the set holds only
    // two tiles. With columns="0" there is no sheet to compute a rectangle from.
    const auto map = TileMap::createWithXml(R"(<map orientation="orthogonal" width="2" height="1" tilewidth="64" tileheight="64">
      <tileset firstgid="1" name="elem" tilewidth="64" tileheight="64" tilecount="2" columns="0">
        <tile id="0"><image width="64" height="64" source="elem/elem_0.png"/></tile>
        <tile id="3"><image width="70" height="90" source="elem/elem_3.png"/></tile>
      </tileset>
      <layer name="object" width="2" height="1"><data encoding="csv">1,4</data></layer>
    </map>)", "tileMap_m2/1.tmx");
    ASSERT_TRUE(map) << log.dump();
    auto* layer = map->getLayer("object");
    auto first = layer->getTileSprite(0, 0);
    EXPECT_EQ(first->getTexturePath(), "tileMap_m2/elem/elem_0.png");
    EXPECT_EQ(first->getTextureRect(), Rect(0, 0, 64, 64));
    auto tall = layer->getTileSprite(1, 0);
    EXPECT_EQ(tall->getTexturePath(), "tileMap_m2/elem/elem_3.png");
    EXPECT_EQ(tall->getContentSize(), Size(70, 90));
    EXPECT_EQ(tall->getPosition(), Vec2(64, 0)) << "a larger picture still stands on its tile's corner";
    // The same sprite has to change both its texture and its size, from 70 x 90 to 64 x 64.
    layer->setTileGid(1, 1, 0);
    EXPECT_EQ(tall->getTexturePath(), "tileMap_m2/elem/elem_0.png");
    EXPECT_EQ(tall->getContentSize(), Size(64, 64));
}

TEST(TileMapErrors, MissingOrMalformedMapIsOneLogLineAndNull)
{
    testing::LogCapture log;
    Files::setResourceRoot(LUMBROOK_TEST_DATA_DIR);
    log.expectError("nope.tmx");
    EXPECT_EQ(TileMap::create("tmx/nope.tmx"), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 1u) << log.dump();

    // Drops the first error, so that the count below is for the second map alone.
    log.clear();
    log.expectError("broken.tmx");
    // The layer declares 2 x 2 cells but lists two gids, and the message has to say which layer is
    // wrong.
    EXPECT_EQ(TileMap::createWithXml("<map width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\"><layer name=\"l\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,2</data></layer></map>", "broken.tmx"), nullptr);
    ASSERT_EQ(log.count(LogLevel::Error), 1u) << log.dump();
    EXPECT_NE(log.lines()[0].text.find("\"l\""), std::string::npos) << "names the layer: " << log.dump();
    Files::reset();
}

// A map names its tilesets; those names must not reach files outside the resource root.
TEST(TileMapErrors, TilesetPathsCannotLeaveTheResourceRoot)
{
    testing::LogCapture log;
    Files::setResourceRoot(std::string(LUMBROOK_TEST_DATA_DIR) + "/tmx");
    // The map sits at the root, so the first path climbs out of it, even though it comes back to
    // the same directory; the second is absolute.
    for (const char* source : {"../tmx/ice.tsx", "/etc/x.tsx"}) {
        log.clear();
        log.expectError("");
        const std::string xml = std::string(R"(<map width="1" height="1" tilewidth="8" tileheight="8"><tileset firstgid="1" source=")") +
            source + R"("/></map>)";
        EXPECT_EQ(TileMap::createWithXml(xml, "a.tmx"), nullptr) << source;
        // The wording matters: a path that was followed and merely not found would also give a
        // null map.
        EXPECT_TRUE(log.hasError("refused")) << log.dump();
    }
    Files::reset();
}

} // namespace
} // namespace platform
