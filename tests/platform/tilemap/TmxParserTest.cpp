/*
 * Tests the parser that turns the text of a map into plain data, without nodes or sprites. The
 * parser gets the text, the map's path and a callback that returns the text of an external
 * tileset, and gives back either a map or an error message. FixtureEncodings runs it on the
 * fixture files against expected.json. The other tests assemble small maps from the string
 * helpers, which also encode and compress layer data, and the table of broken maps changes those
 * in order to be refused.
 */
#include "platform/tilemap/detail/TmxParser.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include "tests/platform/tilemap/FixtureEncodings.h"
#include "tests/support/Fixtures.h"

namespace platform::detail {
namespace {

// Returns the first layer of that name, or null. The pointer leads into the map passed in, so the
// map has to outlive it.
const TmxTileLayer* layerNamed(const TmxMapInfo& map, const std::string& name)
{
    for (const auto& l : map.layers) {
        if (l.name == name)
            return &l;
    }
    return nullptr;
}

class FixtureEncodings : public ::testing::TestWithParam<test::FixtureParam> {
protected:
    void SetUp() override { LUMBROOK_SKIP_ABSENT_FIXTURES(facts().root); }

    static const test::FixtureMapFacts& facts() { return std::get<0>(GetParam()); }
    // Has the signature of the parser's callback, so parse() can hand it over to load the external
    // tileset from the same fixture root as the map.
    static std::optional<std::string> read(const std::string& path)
    {
        return test::readFixtureFile(facts().root.dir, path);
    }
    static TmxParseResult parse()
    {
        const std::string path = std::string("tmx/") + std::get<1>(GetParam());
        const auto xml = read(path);
        EXPECT_TRUE(xml) << "missing fixture " << facts().root.dir << "/" << path;
        // A file that could not be read has failed the test already; empty text then lets the
        // parser answer with an error instead of an empty optional being read.
        return parseTmx(xml.value_or(""), path, read);
    }
};

// One map saved four ways must read the same, with the second tileset from its .tsx.
TEST_P(FixtureEncodings, MatchesExpected)
{
    const auto expectedText = read("tmx/expected.json");
    ASSERT_TRUE(expectedText) << "missing fixture " << facts().root.dir << "/tmx/expected.json";
    const auto expected = nlohmann::json::parse(*expectedText);
    const auto result = parse();
    ASSERT_TRUE(result.map) << result.error;
    const auto& map = *result.map;

    EXPECT_EQ(map.width, expected["map"]["width"]);
    EXPECT_EQ(map.height, expected["map"]["height"]);
    EXPECT_EQ(map.tileWidth, expected["map"]["tilewidth"]);
    EXPECT_EQ(map.tileHeight, expected["map"]["tileheight"]);

    ASSERT_EQ(map.tilesets.size(), expected["tilesets"].size());
    for (std::size_t i = 0; i < map.tilesets.size(); ++i) {
        const auto& want = expected["tilesets"][i];
        EXPECT_EQ(map.tilesets[i].name, want["name"].get<std::string>());
        EXPECT_EQ(map.tilesets[i].firstGid, want["firstgid"]);
        // An embedded tileset has no source in expected.json and must read as an empty string.
        EXPECT_EQ(map.tilesets[i].source, want.value("source", ""));
        EXPECT_EQ(map.tilesets[i].tileWidth, expected["map"]["tilewidth"]);
    }
    EXPECT_EQ(map.tilesets[1].image, facts().externalImage);

    for (const auto& [name, rows] : expected["layers"].items()) {
        const auto* layer = layerNamed(map, name);
        ASSERT_NE(layer, nullptr) << name;
        // Gids lie row by row in one list, so this size is what keeps r * width + c in range
        // below.
        ASSERT_EQ(layer->gids.size(), static_cast<std::size_t>(map.width * map.height));
        for (int r = 0; r < map.height; ++r) {
            for (int c = 0; c < map.width; ++c) {
                // The parsed list keeps the flip bits as they are in the file, whereas
                // expected.json holds bare tile numbers, so the bits are removed before comparing.
                EXPECT_EQ(tmx::stripFlags(layer->gids[r * map.width + c]), rows[r][c].get<Gid>())
                    << name << " at (" << c << ", " << r << ")";
            }
        }
    }

    for (const auto& [groupName, objects] : expected["objects"].items()) {
        const auto it = std::find_if(map.objectGroups.begin(), map.objectGroups.end(),
            [&](const auto& g) { return g.name == groupName; });
        ASSERT_NE(it, map.objectGroups.end()) << groupName;
        ASSERT_EQ(it->objects.size(), objects.size());
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const auto& want = objects[i];
            const auto& got = it->objects[i];
            EXPECT_EQ(got.name, want["name"].get<std::string>());
            // x and y are compared as the file has them, with y running down from the top; the
            // flipped value is kept apart in mapY.
            EXPECT_FLOAT_EQ(got.x, want["x"].get<float>());
            EXPECT_FLOAT_EQ(got.y, want["y"].get<float>());
            EXPECT_FLOAT_EQ(got.width, want.value("width", 0.0f));
            EXPECT_FLOAT_EQ(got.height, want.value("height", 0.0f));
            // An object without properties must give an empty JSON object, not null.
            EXPECT_EQ(got.properties, want.value("properties", nlohmann::json::object())) << got.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, FixtureEncodings, test::allFixtureMaps(), test::fixtureEncodingName);

TEST_P(FixtureEncodings, FlipBitsAreStrippedButKept)
{
    const auto result = parse();
    ASSERT_TRUE(result.map) << result.error;
    const auto& map = *result.map;
    // The cell at column 2, row 1 is entry 1 * width + 2 of the list.
    const Gid raw = layerNamed(map, "object")->gids[facts().flippedRow * map.width + facts().flippedColumn];
    EXPECT_EQ(tmx::flagsOf(raw), tmx::kFlipHorizontal);
    EXPECT_EQ(tmx::stripFlags(raw), facts().flippedGid);
    const Gid external = map.tilesets[1].firstGid;
    // The raw gid still carries its flip bit, so the lookup has to ignore flags; otherwise the
    // large number would fall to the last tileset. The next checks stand on the border: the second
    // set begins exactly at its first gid, the number before belongs to the first set, and 0, the
    // empty cell, belongs to none.
    EXPECT_EQ(map.tilesetFor(raw)->name, map.tilesets[0].name);
    EXPECT_EQ(map.tilesetFor(external)->name, map.tilesets[1].name);
    EXPECT_EQ(map.tilesetFor(external - 1)->name, map.tilesets[0].name);
    EXPECT_EQ(map.tilesetFor(0), nullptr);
}

// Wraps the body in a map that already has a tileset with gids 1 to 4, so a tileset in the body
// becomes the second one and needs another first gid. Passing mapAttrs replaces the default size
// and orientation as a whole.
std::string mapWith(const std::string& body, const std::string& mapAttrs = R"(width="2" height="2" orientation="orthogonal")")
{
    return R"(<?xml version="1.0"?><map version="1.10" )" + mapAttrs +
        R"( tilewidth="10" tileheight="10">
        <tileset firstgid="1" name="t" tilewidth="10" tileheight="10" tilecount="4" columns="2"/>)" +
        body + "</map>";
}

std::string csvLayer(const std::string& data, const std::string& size = R"(width="2" height="2")")
{
    return R"(<layer name="l" )" + size + R"(><data encoding="csv">)" + data + "</data></layer>";
}

// Packs three bytes into 24 bits and writes them as four characters of 6 bits each. The bytes 1,
// 0, 0 give 65536, whose 6-bit groups are 0, 16, 0, 0, so the text is "AQAA".
std::string base64Of(const std::string& bytes)
{
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because the size is unsigned, and size - 2 would wrap round for
    // fewer than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to unsigned char matter: where char is signed, a byte from 128 up would become
        // negative and spoil the upper bits, and the table index would be out of range.
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], a[v & 63]};
    }
    // One byte left over gives two characters and two padding signs, two bytes give three and one.
    // The single byte 1 becomes "AQ==".
    if (bytes.size() - i == 1) {
        const unsigned v = (unsigned char)bytes[i] << 16;
        out += {a[v >> 18], a[(v >> 12) & 63], '=', '='};
    } else if (bytes.size() - i == 2) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], '='};
    }
    return out;
}

// Writes each gid as four bytes, lowest first, the layout of binary layer data. The default gid 1
// becomes 1, 0, 0, 0 and is valid in the tileset of mapWith().
std::string gidBytes(std::size_t count, Gid gid = 1)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += {char(gid & 0xFF), char(gid >> 8 & 0xFF), char(gid >> 16 & 0xFF), char(gid >> 24)};
    return out;
}

std::string zlibOf(const std::string& bytes)
{
    // The buffer starts at the largest size compression may need. compress() then stores the real
    // length in size, and the string is cut to it so that no padding follows the stream.
    uLongf size = compressBound(bytes.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    out.resize(size);
    return out;
}

// The layer is 2 x 2, so the data has to unpack to exactly 4 * 4 = 16 bytes.
std::string zlibLayer(const std::string& compressed)
{
    return R"(<layer name="l" width="2" height="2"><data encoding="base64" compression="zlib">)" +
        base64Of(compressed) + "</data></layer>";
}

TEST(TmxParser, SmallestMapReads)
{
    // 2147483652 is 2^31 + 4: the top bit is the horizontal flip, the rest tile 4. The line break
    // after a comma must be accepted. No callback is needed, as the map names no external tileset.
    const auto result = parseTmx(mapWith(csvLayer("1,2,\n3,2147483652")), "maps/a.tmx", nullptr);
    ASSERT_TRUE(result.map) << result.error;
    EXPECT_EQ(result.map->layers[0].gids, (std::vector<Gid>{1, 2, 3, 4 | tmx::kFlipHorizontal}));
}

TEST(TmxParser, XmlTileElementsAndGroupsRead)
{
    // A tile element without a gid is an empty cell and reads as 0. The layer inside the group
    // comes out in the same flat list as layers outside one.
    const auto result = parseTmx(mapWith(R"(<group name="g"><layer name="inner" width="2" height="2"><data>
        <tile gid="1"/><tile/><tile gid="3"/><tile/></data></layer></group>)"), "a.tmx", nullptr);
    ASSERT_TRUE(result.map) << result.error;
    EXPECT_EQ(result.map->layers[0].name, "inner");
    EXPECT_EQ(result.map->layers[0].gids, (std::vector<Gid>{1, 0, 3, 0}));
}

TEST(TmxParser, PropertiesKeepTheirTypes)
{
    // A property without a type stays a string, even if it starts with digits like "12|13". A
    // value may also be the element's text, which keeps its line break, and a class becomes a
    // nested object.
    const auto result = parseTmx(mapWith(R"(<properties>
          <property name="i" type="int" value="-3"/><property name="f" type="float" value="0.5"/>
          <property name="b" type="bool" value="true"/><property name="s" value="12|13"/>
          <property name="m">two
lines</property>
          <property name="c" type="class"><properties><property name="n" type="int" value="1"/></properties></property>
        </properties>)"), "a.tmx", nullptr);
    ASSERT_TRUE(result.map) << result.error;
    EXPECT_EQ(result.map->properties, nlohmann::json::parse(R"({"i":-3,"f":0.5,"b":true,"s":"12|13","m":"two\nlines","c":{"n":1}})"));
}

TEST(TmxParser, ObjectsGetLowerLeftMapCorners)
{
    // Map of 2 x 2 tiles of 10: 20 pixels high.
    const auto result = parseTmx(mapWith(R"(<objectgroup name="o">
        <object id="1" name="rect" x="3" y="2" width="5" height="4"/>
        <object id="2" name="pt" x="7" y="6"><point/></object>
        <object id="3" name="tile" gid="2" x="1" y="10" width="10" height="10"/>
        <object id="4" name="poly" x="1" y="1"><polygon points="0,0 4,0 4,-2"/></object>
        </objectgroup>)"), "a.tmx", nullptr);
    ASSERT_TRUE(result.map) << result.error;
    const auto& objs = result.map->objectGroups.at(0).objects;
    ASSERT_EQ(objs.size(), 4u);
    // The rectangle's y is its upper edge, so its lower one is 20 - 2 - 4 = 14.
    EXPECT_FLOAT_EQ(objs[0].mapY, 20 - 2 - 4);
    EXPECT_EQ(objs[1].shape, TmxObjectShape::Point);
    EXPECT_FLOAT_EQ(objs[1].mapY, 14);
    EXPECT_EQ(objs[2].shape, TmxObjectShape::Tile);
    // A tile object's y is already its lower edge, so the height is not subtracted: 20 - 10 = 10.
    EXPECT_FLOAT_EQ(objs[2].mapY, 10);
    ASSERT_EQ(objs[3].points.size(), 3u);
    // Polygon points stay relative to the object and keep the file's downward y; they are not
    // turned over like mapY.
    EXPECT_FLOAT_EQ(objs[3].points[2].y, -2);
}

TEST(TmxParser, ImageCollectionTilesetGivesEachTileItsPicture)
{
    // Answers to one path only, so the test passes only if the parser joins the map's directory
    // and the source before it asks.
    const auto tsx = [](const std::string& path) -> std::optional<std::string> {
        if (path != "maps/sets/c.tsx")
            return std::nullopt;
        return R"(<tileset name="c" tilewidth="64" tileheight="64" tilecount="2" columns="0">
          <grid orientation="orthogonal" width="1" height="1"/>
          <tile id="0"><image width="64" height="64" source="elem/e0.png"/></tile>
          <tile id="7"><image width="70" height="80" source="../e7.png"/></tile>
        </tileset>)";
    };
    const auto result = parseTmx(mapWith(R"(<tileset firstgid="5" source="sets/c.tsx"/>)"), "maps/m.tmx", tsx);
    ASSERT_TRUE(result.map) << result.error;
    const auto& images = result.map->tilesets.at(1).tileImages;
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images.at(0).image, "maps/sets/elem/e0.png") << "beside the .tsx, not the map";
    // Pictures are keyed by tile id, not by gid, so the first gid 5 plays no part here. From
    // maps/sets, "../" leads back to maps.
    EXPECT_EQ(images.at(7).image, "maps/e7.png");
    EXPECT_EQ(images.at(7).width, 70);
    EXPECT_EQ(images.at(7).height, 80);
    EXPECT_TRUE(result.map->tilesets.at(1).image.empty());
}

TEST(TmxParser, ResolvesBesideTheMap)
{
    EXPECT_EQ(resolveBeside("tileMap_m2/1.tmx", "elem.tsx"), "tileMap_m2/elem.tsx");
    // Each ".." removes one directory, so "sub" disappears from the result.
    EXPECT_EQ(resolveBeside("tileMap_m2/sub/1.tmx", "../t/elem.png"), "tileMap_m2/t/elem.png");
    EXPECT_EQ(resolveBeside("1.tmx", "elem.tsx"), "elem.tsx");
}

// The name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits or underscores.
struct BrokenCase {
    const char* name;
    std::string xml;
};

// GoogleTest finds this by the argument's type and prints the short name in its messages instead
// of the raw contents of the struct.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenMaps : public ::testing::TestWithParam<BrokenCase> {};

// Every one is refused whole, with a reason, and nothing escapes.
TEST_P(BrokenMaps, AreRefusedWithAReason)
{
    // chain.tsx is found but only points to another tileset file, while other paths are not found,
    // which serves the ChainedTsx and MissingTsx cases.
    const auto tsx = [](const std::string& path) -> std::optional<std::string> {
        if (path == "chain.tsx")
            return R"(<tileset source="other.tsx"/>)";
        return std::nullopt;
    };
    const auto result = parseTmx(GetParam().xml, "a.tmx", tsx);
    // Any reason will do here, so a new case is useful only if its map is valid apart from the one
    // thing it tests.
    EXPECT_FALSE(result.map);
    EXPECT_FALSE(result.error.empty());
}

// A map without layers is valid, so cases with an empty body are refused for their attributes
// alone. CsvOverflow uses 4294967296, one more than 32 bits hold. Base64Short gives 12 bytes and
// ZlibTooLong 4000 where 16 are due, and ZlibTruncated keeps the first 8 bytes of a good stream.
// DuplicateFirstGid collides with the tileset that mapWith() already adds at 1.
INSTANTIATE_TEST_SUITE_P(All, BrokenMaps,
    ::testing::Values(
        BrokenCase{"Empty", ""},
        BrokenCase{"NotXml", "<map width="},
        BrokenCase{"NoMap", "<tileset/>"},
        BrokenCase{"Isometric", mapWith("", R"(width="2" height="2" orientation="isometric")")},
        BrokenCase{"Infinite", mapWith("", R"(width="2" height="2" infinite="1")")},
        BrokenCase{"ZeroWidth", mapWith("", R"(width="0" height="2")")},
        BrokenCase{"HugeMap", mapWith("", R"(width="1024" height="1024")")},
        BrokenCase{"TooManyTilesInAll", mapWith([] {
            std::string layers;
            // Thirty layers of 200 x 200 make 1,200,000 tiles, or 4,800,000 bytes unpacked. The
            // zeros compress well and are packed only once, so the XML stays small.
            const std::string zeros = base64Of(zlibOf(std::string(4 * 200 * 200, '\0')));
            for (int i = 0; i < 30; ++i)
                layers += R"(<layer name="l" width="200" height="200"><data encoding="base64" compression="zlib">)" + zeros + "</data></layer>";
            return layers;
        }())},
        BrokenCase{"WidthNotNumber", mapWith("", R"(width="2x" height="2")")},
        BrokenCase{"CsvTooFew", mapWith(csvLayer("1,2,3"))},
        BrokenCase{"CsvTooMany", mapWith(csvLayer("1,2,3,4,5"))},
        BrokenCase{"CsvEmptyEntry", mapWith(csvLayer("1,,3,4"))},
        BrokenCase{"CsvNegative", mapWith(csvLayer("1,-2,3,4"))},
        BrokenCase{"CsvOverflow", mapWith(csvLayer("1,4294967296,3,4"))},
        BrokenCase{"NoData", mapWith(R"(<layer name="l" width="2" height="2"/>)")},
        BrokenCase{"Chunked", mapWith(R"(<layer name="l" width="2" height="2"><data encoding="csv"><chunk/></data></layer>)")},
        BrokenCase{"UnknownEncoding", mapWith(R"(<layer name="l" width="2" height="2"><data encoding="hex">00</data></layer>)")},
        BrokenCase{"BadBase64", mapWith(R"(<layer name="l" width="2" height="2"><data encoding="base64">AQ*A</data></layer>)")},
        BrokenCase{"Base64Short", mapWith(R"(<layer name="l" width="2" height="2"><data encoding="base64">)" + base64Of(gidBytes(3)) + "</data></layer>")},
        BrokenCase{"Zstd", mapWith(R"(<layer name="l" width="2" height="2"><data encoding="base64" compression="zstd">AAAA</data></layer>)")},
        BrokenCase{"ZlibCorrupt", mapWith(zlibLayer("\x78\x9c garbage"))},
        BrokenCase{"ZlibTooLong", mapWith(zlibLayer(zlibOf(gidBytes(1000))))},
        BrokenCase{"ZlibTruncated", mapWith(zlibLayer(zlibOf(gidBytes(4)).substr(0, 8)))},
        BrokenCase{"MissingTsx", mapWith(R"(<tileset firstgid="5" source="nope.tsx"/>)")},
        BrokenCase{"ChainedTsx", mapWith(R"(<tileset firstgid="5" source="chain.tsx"/>)")},
        BrokenCase{"DuplicateFirstGid", mapWith(R"(<tileset firstgid="1" name="u" tilewidth="10" tileheight="10"/>)")},
        BrokenCase{"ZeroFirstGid", mapWith(R"(<tileset firstgid="0" name="u" tilewidth="10" tileheight="10"/>)")},
        BrokenCase{"BadIntProperty", mapWith(R"(<properties><property name="n" type="int" value="x"/></properties>)")},
        BrokenCase{"BadBoolProperty", mapWith(R"(<properties><property name="n" type="bool" value="yes"/></properties>)")},
        BrokenCase{"BadObjectX", mapWith(R"(<objectgroup name="o"><object x="nan"/></objectgroup>)")},
        BrokenCase{"BadPolygon", mapWith(R"(<objectgroup name="o"><object x="1" y="1"><polygon points="0,0 4"/></object></objectgroup>)")},
        BrokenCase{"BadVisible", mapWith(R"(<layer name="l" width="2" height="2" visible="maybe"><data encoding="csv">1,1,1,1</data></layer>)")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TmxParser, InflateStopsAtTheExpectedSize)
{
    const std::string plain = gidBytes(4);
    EXPECT_EQ(inflateExactly(zlibOf(plain), false, plain.size()), plain);
    // The stream holds 16 bytes. Asked for 15 there is data left over, asked for 17 there is too
    // little, and both fail rather than return a part.
    EXPECT_FALSE(inflateExactly(zlibOf(plain), false, plain.size() - 1));
    EXPECT_FALSE(inflateExactly(zlibOf(plain), false, plain.size() + 1));
    EXPECT_FALSE(inflateExactly(zlibOf(plain), true, plain.size())) << "zlib read as gzip";
}

// The fuzz corpus names its files by what they must do; keep it honest.
TEST(TmxParser, FuzzCorpusValidReadsAndBrokenIsRefused)
{
    const std::filesystem::path dir = std::filesystem::path(LUMBROOK_SOURCE_DIR) / "tests/fuzz/tmx/corpus";
    // Gives the same tileset for every path, so a corpus map may name any .tsx. It has no first
    // gid, because that belongs to the map.
    const auto tsx = [](const std::string&) -> std::optional<std::string> {
        return R"(<tileset name="top" tilewidth="64" tileheight="64" tilecount="8" columns="4"/>)";
    };
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const auto name = entry.path().filename().string();
        const auto result = parseTmx(text.str(), "corpus/" + name, tsx);
        // Only this prefix marks a file that must be read; a file with any other name in the
        // directory counts as broken and has to be refused.
        if (name.starts_with("valid-"))
            EXPECT_TRUE(result.map) << name << ": " << result.error;
        else
            EXPECT_FALSE(result.map) << name;
        ++files;
    }
    // Without a minimum, an empty directory would pass with nothing checked.
    EXPECT_GE(files, 8);
}

} // namespace
} // namespace platform::detail
