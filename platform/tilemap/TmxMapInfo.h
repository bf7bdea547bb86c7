#pragma once
// A tile map as read from a TMX file: plain data, no nodes. TileMap builds its layer nodes from
// it; the board and tools may read it directly. Values keep the file's own conventions (tile
// rows from the top, object y down from the top) except where a field says otherwise.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

/// A global tile id as stored in a layer: the tile id in its low bits, flip flags in the top four.
using Gid = std::uint32_t;

namespace tmx {
inline constexpr Gid kFlipHorizontal = 0x80000000u;
inline constexpr Gid kFlipVertical = 0x40000000u;
inline constexpr Gid kFlipDiagonal = 0x20000000u;
/// Only meaningful on hexagonal maps; stripped like the others.
inline constexpr Gid kRotateHex120 = 0x10000000u;
inline constexpr Gid kFlagMask = 0xF0000000u;

inline constexpr Gid stripFlags(Gid gid) { return gid & ~kFlagMask; }
inline constexpr Gid flagsOf(Gid gid) { return gid & kFlagMask; }
} // namespace tmx

/// Custom properties by name. Typed as the file types them: "int" gives an integer, "float" a
/// number, "bool" a boolean, "class" a nested object; everything else (string, color, file,
/// object) a text.
using TmxProperties = nlohmann::json;

/// One tile's own picture in a tileset made of separate images.
struct TmxTileImage {
    /// Game path, resolved against the file that names it.
    std::string image;
    int width = 0;
    int height = 0;
};

struct TmxTileset {
    std::string name;
    Gid firstGid = 0;
    /// The external .tsx as the map names it; empty for an embedded tileset.
    std::string source;
    int tileWidth = 0;
    int tileHeight = 0;
    int spacing = 0;
    int margin = 0;
    int tileCount = 0;
    int columns = 0;
    /// Game path of the tileset picture (resolved against the file that names it); may be empty.
    std::string image;
    int imageWidth = 0;
    int imageHeight = 0;
    TmxProperties properties = TmxProperties::object();
    /// A collection of images (no tileset picture): each tile's own picture by local tile id.
    std::map<int, TmxTileImage> tileImages;
};

struct TmxTileLayer {
    std::string name;
    int id = 0;
    int width = 0;
    int height = 0;
    bool visible = true;
    float opacity = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    TmxProperties properties = TmxProperties::object();
    /// width * height gids, row-major, row 0 at the top; flip flags still set.
    std::vector<Gid> gids;
    /// Position among all layers and object groups of the file, from 0 (its draw order).
    int order = 0;
};

enum class TmxObjectShape { Rectangle, Point, Ellipse, Polygon, Polyline, Tile, Text };

struct TmxPoint {
    float x = 0.0f;
    float y = 0.0f;
};

struct TmxObject {
    int id = 0;
    std::string name;
    /// "type" in older files, "class" in newer ones.
    std::string type;
    /// As written in the file: x right, y down from the map's top edge; for a tile object (gid)
    /// y is its bottom edge, for other shapes its top edge.
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    /// Lower-left corner in map pixels with the origin at the map's lower-left corner, y up.
    float mapX = 0.0f;
    float mapY = 0.0f;
    float rotation = 0.0f;
    Gid gid = 0;
    bool visible = true;
    TmxObjectShape shape = TmxObjectShape::Rectangle;
    /// Polygon and polyline points relative to (x, y), in file orientation (y down).
    std::vector<TmxPoint> points;
    TmxProperties properties = TmxProperties::object();
};

struct TmxObjectGroup {
    std::string name;
    int id = 0;
    bool visible = true;
    float opacity = 1.0f;
    TmxProperties properties = TmxProperties::object();
    std::vector<TmxObject> objects;
    int order = 0;
};

struct TmxMapInfo {
    /// The game path the map was read from (empty when read from text).
    std::string path;
    int width = 0;
    int height = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    TmxProperties properties = TmxProperties::object();
    /// In file order (ascending firstgid as the editor writes them).
    std::vector<TmxTileset> tilesets;
    std::vector<TmxTileLayer> layers;
    std::vector<TmxObjectGroup> objectGroups;

    /// The tileset owning a gid (flags ignored): the one with the largest firstgid not above it.
    /// Null for gid 0 or a gid below every firstgid.
    const TmxTileset* tilesetFor(Gid gid) const;
};

} // namespace platform
