/*
 * Turns TMX text into a TmxMapInfo by walking the XML from the top: parseTmx calls readMap, which
 * checks the map header, reads the tilesets, and then lets readLayers recurse through tile layers,
 * object groups and nested groups. A layer's tile data arrives as CSV, base64 or XML elements and
 * ends as one gid vector of width times height entries. The readers report bad input by throwing
 * through fail, and parseTmx turns the throw into an error string. Gids are stored with their flag
 * bits and are tied to a tileset only when tilesetFor is asked.
 */
#include "platform/tilemap/detail/TmxParser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <system_error>

#include <pugixml.hpp>
#include <zlib.h>

namespace platform {

// Picks the tileset with the largest firstGid that is not above the id, so the order of tilesets
// does not matter. With firstGids 1 and 101, id 100 gives the first and id 150 the second. The
// tile count is not consulted. The pointer leads into the tilesets vector and lasts only as long
// as its storage.
const TmxTileset* TmxMapInfo::tilesetFor(Gid gid) const
{
    // Left in, the flag bits would change the number that is compared with firstGid.
    const Gid id = tmx::stripFlags(gid);
    // Zero means no tile; readXmlTiles stores it for a cell without a gid.
    if (id == 0)
        return nullptr;
    const TmxTileset* best = nullptr;
    for (const auto& ts : tilesets) {
        if (ts.firstGid <= id && (!best || ts.firstGid > best->firstGid))
            best = &ts;
    }
    return best;
}

namespace detail {
namespace {

// Caps keep a hostile file from asking for gigabytes (every tile becomes a sprite): the game's
// boards are a few dozen tiles a layer.
constexpr int kMaxSide = 1024;
// Tighter than the side limit alone: 1024 by 64 just fits, while 1024 by 1024 passes both side
// checks and is refused here.
constexpr long kMaxTiles = 1L << 16;
// Room for sixteen layers of the largest size, counted across all groups.
constexpr long kMaxTotalTiles = 1L << 20;

// Internal only: caught in parseTmx, never leaves this file.
struct TmxError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being noreturn lets callers dereference an optional right after the check, and lets boolAttr end
// without a return.
[[noreturn]] void fail(const std::string& why) { throw TmxError(why); }

// Only narrows the view; the result still points into the caller's characters.
std::string_view trim(std::string_view s)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// The whole text must be one number: " 12 " gives 12, but "12px" gives nothing because from_chars
// stops at the p. A value outside the range of T also gives nothing instead of being clamped.
template <typename T>
std::optional<T> parseNumber(std::string_view text)
{
    text = trim(text);
    if (text.empty())
        return std::nullopt;
    // from_chars takes no leading plus, so it is dropped for floating types. Integers with a plus
    // are refused.
    if constexpr (std::is_floating_point_v<T>) {
        if (text.front() == '+')
            text.remove_prefix(1);
    }
    T value{};
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    // from_chars reads "inf" and "nan" as valid numbers; let through, they would spread into
    // positions and sizes.
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value))
            return std::nullopt;
    }
    return value;
}

// Adds the element's name attribute when there is one, so the message points to one layer or
// object among many of the same kind.
std::string describe(const pugi::xml_node& node, const char* attr)
{
    std::string where = "<";
    where += node.name();
    if (const auto name = node.attribute("name"))
        where += std::string(" name=\"") + name.value() + "\"";
    where += "> attribute ";
    where += attr;
    return where;
}

// The fallback covers a missing attribute only. One that is present but empty or malformed refuses
// the map.
template <typename T>
T numberAttr(const pugi::xml_node& node, const char* attr, T fallback)
{
    const auto a = node.attribute(attr);
    if (!a)
        return fallback;
    auto v = parseNumber<T>(a.value());
    if (!v)
        fail(describe(node, attr) + " is not a number: \"" + a.value() + "\"");
    return *v;
}

template <typename T>
T requiredNumber(const pugi::xml_node& node, const char* attr)
{
    // Must come first, since numberAttr would quietly turn a missing attribute into zero.
    if (!node.attribute(attr))
        fail(describe(node, attr) + " is missing");
    return numberAttr<T>(node, attr, T{});
}

// The result lies in 1 to 1024, so later code can multiply two sides without overflow and divide
// by a tile size.
int sideAttr(const pugi::xml_node& node, const char* attr)
{
    const int v = requiredNumber<int>(node, attr);
    if (v <= 0 || v > kMaxSide)
        fail(describe(node, attr) + " out of range: " + std::to_string(v));
    return v;
}

// A missing attribute gives 0, which readTilesetBody takes as "not stated" for columns and picture
// sizes.
int nonNegativeAttr(const pugi::xml_node& node, const char* attr)
{
    const int v = numberAttr<int>(node, attr, 0);
    if (v < 0)
        fail(describe(node, attr) + " is negative");
    return v;
}

bool boolAttr(const pugi::xml_node& node, const char* attr, bool fallback)
{
    const auto a = node.attribute(attr);
    if (!a)
        return fallback;
    const std::string_view v = a.value();
    if (v == "1" || v == "true")
        return true;
    if (v == "0" || v == "false")
        return false;
    fail(describe(node, attr) + " is not 0 or 1: \"" + std::string(v) + "\"");
}

// Builds a JSON-like object keyed by property name, empty when the owner has no properties
// element. A class property keeps its members in its own properties element, so the function calls
// itself and nests the result.
TmxProperties readProperties(const pugi::xml_node& owner, int depth = 0)
{
    TmxProperties props = TmxProperties::object();
    const auto list = owner.child("properties");
    if (!list)
        return props;
    // Bounds the recursion. The owner is depth 0, so nine levels (0 to 8) may hold properties; a
    // deeper element without any has already returned above.
    if (depth > 8)
        fail("properties nested too deeply");
    for (const auto& p : list.children("property")) {
        const std::string name = p.attribute("name").value();
        if (name.empty())
            fail("a property has no name");
        const std::string_view type = p.attribute("type").value();
        // Multi-line strings are written as the element's text instead of a value attribute.
        const std::string value = p.attribute("value") ? p.attribute("value").value() : p.text().get();
        if (type == "int") {
            auto v = parseNumber<long long>(value);
            if (!v)
                fail("property \"" + name + "\" is not an int: \"" + value + "\"");
            props[name] = *v;
        } else if (type == "float") {
            auto v = parseNumber<double>(value);
            if (!v)
                fail("property \"" + name + "\" is not a float: \"" + value + "\"");
            props[name] = *v;
        } else if (type == "bool") {
            if (value != "true" && value != "false")
                fail("property \"" + name + "\" is not a bool: \"" + value + "\"");
            props[name] = value == "true";
        } else if (type == "class") {
            props[name] = readProperties(p, depth + 1);
        } else {
            // Types not handled above, and a missing type, keep the text as written. Paths in such
            // values are not resolved beside the file.
            props[name] = value;
        }
    }
    return props;
}

// Serves both inline and external tilesets. filePath must be the file that holds this node,
// because image paths are relative to it: the map for an inline tileset, the .tsx for an external
// one.
void readTilesetBody(const pugi::xml_node& node, const std::string& filePath, TmxTileset& ts)
{
    ts.name = node.attribute("name").value();
    ts.tileWidth = sideAttr(node, "tilewidth");
    ts.tileHeight = sideAttr(node, "tileheight");
    ts.spacing = nonNegativeAttr(node, "spacing");
    ts.margin = nonNegativeAttr(node, "margin");
    ts.tileCount = nonNegativeAttr(node, "tilecount");
    ts.columns = nonNegativeAttr(node, "columns");
    if (const auto image = node.child("image")) {
        if (const auto src = image.attribute("source"); src && *src.value())
            ts.image = resolveBeside(filePath, src.value());
        ts.imageWidth = nonNegativeAttr(image, "width");
        ts.imageHeight = nonNegativeAttr(image, "height");
    }
    // Derives the columns when the file leaves them out. The last column has no spacing after it,
    // so one spacing is added before dividing: width 272, margin 1, spacing 2 and tiles of 32 give
    // (272 - 2 + 2) / 34 = 8. An image narrower than one tile still counts as one column.
    if (ts.columns == 0 && ts.imageWidth > 0) {
        const int step = ts.tileWidth + ts.spacing;
        ts.columns = std::max(1, (ts.imageWidth - 2 * ts.margin + ts.spacing) / step);
    }
    ts.properties = readProperties(node);
    for (const auto& tile : node.children("tile")) {
        const auto image = tile.child("image");
        // Tiles without a picture of their own are skipped before their id is looked at.
        if (!image)
            continue;
        const int id = requiredNumber<int>(tile, "id");
        if (id < 0)
            fail("tileset \"" + ts.name + "\" has a negative tile id");
        TmxTileImage picture;
        if (const auto src = image.attribute("source"); src && *src.value())
            picture.image = resolveBeside(filePath, src.value());
        picture.width = nonNegativeAttr(image, "width");
        picture.height = nonNegativeAttr(image, "height");
        // One missing side replaces both, so a picture never mixes its own size with the
        // tileset's.
        if (picture.width == 0 || picture.height == 0) {
            picture.width = ts.tileWidth;
            picture.height = ts.tileHeight;
        }
        ts.tileImages[id] = std::move(picture);
    }
}

// The firstgid comes from the map's element even when everything else is in a .tsx, because it
// depends on the map and not on the tileset.
TmxTileset readTileset(const pugi::xml_node& node, const std::string& mapPath, const TmxFileReader& readFile)
{
    TmxTileset ts;
    // Read wider than Gid so that too large or negative values reach the range check instead of
    // wrapping. The upper limit keeps firstGid clear of the flag bits.
    const auto firstGid = requiredNumber<long long>(node, "firstgid");
    if (firstGid <= 0 || firstGid > static_cast<long long>(~tmx::kFlagMask))
        fail("tileset firstgid out of range: " + std::to_string(firstGid));
    ts.firstGid = static_cast<Gid>(firstGid);

    const auto source = node.attribute("source");
    if (!source) {
        readTilesetBody(node, mapPath, ts);
        return ts;
    }
    // Kept as written in the map; the resolved path is used for reading and for the image paths.
    ts.source = source.value();
    const std::string tsxPath = resolveBeside(mapPath, ts.source);
    // An empty callback counts as an unreadable file, where calling it would throw
    // bad_function_call.
    const auto text = readFile ? readFile(tsxPath) : std::nullopt;
    if (!text)
        fail("external tileset \"" + tsxPath + "\" cannot be read");
    pugi::xml_document doc;
    const auto parsed = doc.load_buffer(text->data(), text->size());
    if (!parsed)
        fail("external tileset \"" + tsxPath + "\" is not XML: " + parsed.description());
    const auto root = doc.child("tileset");
    if (!root)
        fail("external tileset \"" + tsxPath + "\" has no <tileset>");
    // A .tsx naming another file would let a map chain reads; the editor never writes one.
    if (root.attribute("source"))
        fail("external tileset \"" + tsxPath + "\" names another file");
    readTilesetBody(root, tsxPath, ts);
    return ts;
}

// Parses into a wider type and compares with Gid's maximum, so an oversized number is refused
// rather than wrapped. Flag bits are part of the value and stay in.
Gid gidFromNumber(std::string_view text, const std::string& layer)
{
    auto v = parseNumber<unsigned long long>(text);
    if (!v || *v > std::numeric_limits<Gid>::max())
        fail("layer \"" + layer + "\" has a bad gid: \"" + std::string(trim(text)) + "\"");
    return static_cast<Gid>(*v);
}

// Splits at commas and leaves newlines to the trimming in parseNumber: "1,2,\n3,4" gives the
// pieces 1, 2, newline 3, and 4. Too many entries fail here; too few are caught by readLayer.
std::vector<Gid> readCsv(std::string_view text, std::size_t count, const std::string& layer)
{
    std::vector<Gid> gids;
    gids.reserve(count);
    std::size_t start = 0;
    // Equality is allowed so that text ending in a comma yields one last empty piece, which ends
    // the loop below.
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        const auto piece = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // The editor ends each row with a comma before the newline; only the very last piece
        // may be empty.
        if (trim(piece).empty()) {
            if (comma == std::string_view::npos)
                break;
            fail("layer \"" + layer + "\" has an empty CSV entry");
        }
        // Checked before the push, so the vector never grows past the reserved count.
        if (gids.size() == count)
            fail("layer \"" + layer + "\" has more than " + std::to_string(count) + " tiles");
        gids.push_back(gidFromNumber(piece, layer));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return gids;
}

// Decodes base64, inflates if asked, then reads four bytes per tile. The size must match exactly,
// as a partial tile would otherwise be lost in the division.
std::vector<Gid> readBinary(const pugi::xml_node& data, std::size_t count, const std::string& layer)
{
    auto bytes = decodeBase64(data.text().get());
    if (!bytes)
        fail("layer \"" + layer + "\" has bad base64 data");
    const std::size_t expected = count * 4;
    const std::string_view compression = data.attribute("compression").value();
    if (compression == "zlib" || compression == "gzip") {
        // The argument views the old bytes, which is fine because the assignment happens after
        // inflateExactly has returned.
        bytes = inflateExactly(*bytes, compression == "gzip", expected);
        if (!bytes)
            fail("layer \"" + layer + "\" has corrupt " + std::string(compression) + " data or not " + std::to_string(count) + " tiles");
    } else if (!compression.empty()) {
        fail("layer \"" + layer + "\" uses unsupported compression \"" + std::string(compression) + "\"");
    }
    // Matters for uncompressed data; inflated data already has the expected length. It also guards
    // the reads in the loop below.
    if (bytes->size() != expected)
        fail("layer \"" + layer + "\" holds " + std::to_string(bytes->size() / 4) + " tiles, expected " + std::to_string(count));
    std::vector<Gid> gids(count);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes->data());
    // Builds each gid from its lowest byte up, so the result does not depend on the machine's byte
    // order: bytes 05 00 00 80 give 0x80000005. Unsigned bytes avoid sign extension.
    for (std::size_t i = 0; i < count; ++i, p += 4)
        gids[i] = Gid(p[0]) | Gid(p[1]) << 8 | Gid(p[2]) << 16 | Gid(p[3]) << 24;
    return gids;
}

// One element per cell. A tile without a gid is an empty cell and must still be counted, or the
// later cells would shift.
std::vector<Gid> readXmlTiles(const pugi::xml_node& data, std::size_t count, const std::string& layer)
{
    std::vector<Gid> gids;
    gids.reserve(count);
    for (const auto& tile : data.children("tile")) {
        if (gids.size() == count)
            fail("layer \"" + layer + "\" has more than " + std::to_string(count) + " tiles");
        const auto gid = tile.attribute("gid");
        gids.push_back(gid ? gidFromNumber(gid.value(), layer) : 0);
    }
    return gids;
}

// Reads the attributes first, then picks a decoder by encoding. On return gids holds exactly width
// times height entries in file order.
TmxTileLayer readLayer(const pugi::xml_node& node)
{
    TmxTileLayer layer;
    layer.name = node.attribute("name").value();
    layer.id = numberAttr<int>(node, "id", 0);
    layer.width = sideAttr(node, "width");
    layer.height = sideAttr(node, "height");
    // Done before any tile data is decoded, because the readers reserve memory for this many
    // tiles.
    if (static_cast<long>(layer.width) * layer.height > kMaxTiles)
        fail("layer \"" + layer.name + "\" is too large");
    layer.visible = boolAttr(node, "visible", true);
    layer.opacity = numberAttr<float>(node, "opacity", 1.0f);
    layer.offsetX = numberAttr<float>(node, "offsetx", 0.0f);
    layer.offsetY = numberAttr<float>(node, "offsety", 0.0f);
    layer.properties = readProperties(node);

    const auto data = node.child("data");
    if (!data)
        fail("layer \"" + layer.name + "\" has no <data>");
    if (data.child("chunk"))
        fail("layer \"" + layer.name + "\" is chunked (infinite maps are not supported)");
    const std::size_t count = static_cast<std::size_t>(layer.width) * static_cast<std::size_t>(layer.height);
    const std::string_view encoding = data.attribute("encoding").value();
    if (encoding == "csv")
        layer.gids = readCsv(data.text().get(), count, layer.name);
    else if (encoding == "base64")
        layer.gids = readBinary(data, count, layer.name);
    else if (encoding.empty())
        layer.gids = readXmlTiles(data, count, layer.name);
    else
        fail("layer \"" + layer.name + "\" uses unknown encoding \"" + std::string(encoding) + "\"");
    // The common check for all three encodings; it catches CSV and XML data that ends early.
    if (layer.gids.size() != count)
        fail("layer \"" + layer.name + "\" holds " + std::to_string(layer.gids.size()) + " tiles, expected " + std::to_string(count));
    return layer;
}

// Parses pairs such as "0,0 10,5.5", split by whitespace. A missing or empty attribute gives no
// points and no error.
std::vector<TmxPoint> readPoints(const pugi::xml_node& node, const std::string& object)
{
    std::vector<TmxPoint> points;
    std::string_view text = node.attribute("points").value();
    while (true) {
        text = trim(text);
        if (text.empty())
            break;
        const auto space = text.find_first_of(" \t\r\n");
        const auto pair = text.substr(0, space);
        const auto comma = pair.find(',');
        // A pair without a comma leaves both numbers empty, so it fails through the same message
        // as a bad number.
        const auto x = comma == std::string_view::npos ? std::nullopt : parseNumber<float>(pair.substr(0, comma));
        const auto y = comma == std::string_view::npos ? std::nullopt : parseNumber<float>(pair.substr(comma + 1));
        if (!x || !y)
            fail("object \"" + object + "\" has a bad point \"" + std::string(pair) + "\"");
        points.push_back({*x, *y});
        if (space == std::string_view::npos)
            break;
        // The separator stays at the front for trim to remove, so several spaces between pairs do
        // no harm.
        text.remove_prefix(space);
    }
    return points;
}

// Reads one object and adds a bottom-up position to the top-down one in the file. Only mapX and
// mapY are converted; x, y, rotation and points stay as read.
TmxObject readObject(const pugi::xml_node& node, float mapPixelHeight)
{
    TmxObject obj;
    obj.id = numberAttr<int>(node, "id", 0);
    obj.name = node.attribute("name").value();
    // The class attribute is used only when type is absent; a type that is present but empty still
    // wins.
    obj.type = node.attribute("type") ? node.attribute("type").value() : node.attribute("class").value();
    obj.x = numberAttr<float>(node, "x", 0.0f);
    obj.y = numberAttr<float>(node, "y", 0.0f);
    obj.width = numberAttr<float>(node, "width", 0.0f);
    obj.height = numberAttr<float>(node, "height", 0.0f);
    obj.rotation = numberAttr<float>(node, "rotation", 0.0f);
    const auto gid = numberAttr<unsigned long long>(node, "gid", 0);
    if (gid > std::numeric_limits<Gid>::max())
        fail("object \"" + obj.name + "\" has a bad gid");
    obj.gid = static_cast<Gid>(gid);
    obj.visible = boolAttr(node, "visible", true);
    obj.properties = readProperties(node);

    // The first matching child decides. The gid comes last, so an object counts as a tile only
    // when no shape child is found; with neither it keeps its default shape.
    if (node.child("point"))
        obj.shape = TmxObjectShape::Point;
    else if (node.child("ellipse"))
        obj.shape = TmxObjectShape::Ellipse;
    else if (const auto poly = node.child("polygon")) {
        obj.shape = TmxObjectShape::Polygon;
        obj.points = readPoints(poly, obj.name);
    } else if (const auto line = node.child("polyline")) {
        obj.shape = TmxObjectShape::Polyline;
        obj.points = readPoints(line, obj.name);
    } else if (node.child("text"))
        obj.shape = TmxObjectShape::Text;
    else if (obj.gid != 0)
        obj.shape = TmxObjectShape::Tile;

    obj.mapX = obj.x;
    // A tile object's y is already its bottom edge; other shapes give their top edge.
    const float bottomDown = obj.shape == TmxObjectShape::Tile ? obj.y : obj.y + obj.height;
    // Measures from the bottom of the map. On a map 320 pixels high, a rectangle with y 64 and
    // height 32 gives 320 - 96 = 224, and so does a tile object with y 96.
    obj.mapY = mapPixelHeight - bottomDown;
    return obj;
}

TmxObjectGroup readObjectGroup(const pugi::xml_node& node, float mapPixelHeight)
{
    TmxObjectGroup group;
    group.name = node.attribute("name").value();
    group.id = numberAttr<int>(node, "id", 0);
    group.visible = boolAttr(node, "visible", true);
    group.opacity = numberAttr<float>(node, "opacity", 1.0f);
    group.properties = readProperties(node);
    for (const auto& obj : node.children("object"))
        group.objects.push_back(readObject(obj, mapPixelHeight));
    return group;
}

// Appends layers and object groups in document order. order and totalTiles are references shared
// by the whole recursion, so numbering and the tile limit run on through nested groups: a layer, a
// group holding an object group, then a layer get 0, 1 and 2.
void readLayers(const pugi::xml_node& parent, TmxMapInfo& map, int& order, long& totalTiles, int depth)
{
    if (depth > 16)
        fail("layer groups nested too deeply");
    // Needs the map's height and tileHeight, so readMap must fill both before this call.
    const float mapPixelHeight = static_cast<float>(map.height) * static_cast<float>(map.tileHeight);
    for (const auto& child : parent.children()) {
        const std::string_view kind = child.name();
        if (kind == "layer") {
            map.layers.push_back(readLayer(child));
            map.layers.back().order = order++;
            // Added after the layer is read, so the total can pass the limit by at most one layer
            // before the map is refused.
            totalTiles += static_cast<long>(map.layers.back().gids.size());
            if (totalTiles > kMaxTotalTiles)
                fail("the layers hold too many tiles");
        } else if (kind == "objectgroup") {
            map.objectGroups.push_back(readObjectGroup(child, mapPixelHeight));
            map.objectGroups.back().order = order++;
        } else if (kind == "group") {
            // Groups only organise layers in the editor; their layers keep their own names.
            readLayers(child, map, order, totalTiles, depth + 1);
        }
    }
}

// Checks the root attributes before touching tilesets or layers, so an unsupported map fails
// before any external file is read.
TmxMapInfo readMap(std::string_view xml, std::string_view mapPath, const TmxFileReader& readFile)
{
    pugi::xml_document doc;
    const auto parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed)
        fail(std::string("not XML: ") + parsed.description() + " at byte " + std::to_string(parsed.offset));
    const auto root = doc.child("map");
    if (!root)
        fail("no <map> element");

    TmxMapInfo map;
    map.path = std::string(mapPath);
    // A missing orientation is accepted as orthogonal.
    if (const auto orientation = root.attribute("orientation"); orientation && std::string_view(orientation.value()) != "orthogonal")
        fail(std::string("orientation \"") + orientation.value() + "\" is not supported");
    if (boolAttr(root, "infinite", false))
        fail("infinite maps are not supported");
    map.width = sideAttr(root, "width");
    map.height = sideAttr(root, "height");
    if (static_cast<long>(map.width) * map.height > kMaxTiles)
        fail("map is too large");
    map.tileWidth = sideAttr(root, "tilewidth");
    map.tileHeight = sideAttr(root, "tileheight");
    map.properties = readProperties(root);

    for (const auto& ts : root.children("tileset")) {
        map.tilesets.push_back(readTileset(ts, map.path, readFile));
        // Compares the new tileset with the earlier ones. A shared firstgid would leave one of
        // them unreachable in tilesetFor.
        for (std::size_t i = 0; i + 1 < map.tilesets.size(); ++i) {
            if (map.tilesets[i].firstGid == map.tilesets.back().firstGid)
                fail("two tilesets share firstgid " + std::to_string(map.tilesets.back().firstGid));
        }
    }
    int order = 0;
    long totalTiles = 0;
    readLayers(root, map, order, totalTiles, 0);
    return map;
}

} // namespace

std::string resolveBeside(std::string_view from, std::string_view relative)
{
    const std::filesystem::path rel{std::string(relative)};
    if (rel.is_absolute())
        return rel.generic_string(); // refused later by Files, with its own log line
    const auto dir = std::filesystem::path{std::string(from)}.parent_path();
    // Works on the text alone and never touches the disk. A path that climbs above its start keeps
    // the leading "..": "../../t.tsx" from "maps/a.tmx" gives "../t.tsx".
    return (dir / rel).lexically_normal().generic_string();
}

// Gathers six bits per symbol and emits a byte whenever eight are ready: "AQID" gives the bytes 1,
// 2, 3.
std::optional<std::string> decodeBase64(std::string_view text)
{
    // Built at compile time; -1 marks characters outside the alphabet.
    static constexpr auto table = [] {
        std::array<signed char, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
        return t;
    }();
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned buffer = 0;
    int bits = 0;
    int padding = 0;
    int symbols = 0;
    for (const char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        if (c == '=') {
            ++padding;
            ++symbols;
            continue;
        }
        const int v = table[static_cast<unsigned char>(c)];
        // Once padding has begun, only more padding or whitespace may follow.
        if (v < 0 || padding > 0)
            return std::nullopt;
        // Old bits are never cleared. They shift out at the top, which is well defined for
        // unsigned, and the mask below picks out the current byte.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        ++symbols;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    // Padding counts as symbols, so the total must be a multiple of four: "AQ==" gives one byte,
    // and its four leftover bits are dropped.
    if (padding > 2 || symbols % 4 != 0)
        return std::nullopt;
    return out;
}

std::optional<std::string> inflateExactly(std::string_view compressed, bool gzip, std::size_t expected)
{
    z_stream zs{};
    // Adding 16 to the window bits makes zlib expect a gzip header; without it a zlib header is
    // expected.
    if (inflateInit2(&zs, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK)
        return std::nullopt;
    // One spare byte tells "exactly expected" from "more than expected".
    std::string out(expected + 1, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    zs.avail_in = static_cast<uInt>(compressed.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    // One call suffices because all the input and the full output buffer are supplied. A stream
    // that is cut short or needs more room does not return Z_STREAM_END.
    const int rc = inflate(&zs, Z_FINISH);
    const std::size_t produced = zs.total_out;
    // Runs before either return below, so zlib's state is freed on failure too.
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || produced != expected)
        return std::nullopt;
    out.resize(expected);
    return out;
}

// Fills either map or error. TmxError is itself a std::exception, so its handler must come first
// to keep the plain message; the second one takes library failures such as running out of memory.
TmxParseResult parseTmx(std::string_view xml, std::string_view mapPath, const TmxFileReader& readFile)
{
    TmxParseResult result;
    try {
        result.map = readMap(xml, mapPath, readFile);
    } catch (const TmxError& e) {
        result.error = e.what();
    } catch (const std::exception& e) {
        result.error = std::string("cannot be read: ") + e.what();
    }
    return result;
}

} // namespace detail
} // namespace platform
