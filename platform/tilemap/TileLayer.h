#pragma once
// One tile layer of a TileMap, as a node: the gids of its grid and a sprite per non-empty tile.
// Tile (col, row) counts from the left and from the top; its sprite's home place is its
// lower-left corner (col * tileWidth, (rows - 1 - row) * tileHeight) in the layer, anchor (0, 0),
// scale 1, rotation 0, visible, opaque. (A tile flipped diagonally in the file turns about its
// centre instead: anchor (0.5, 0.5) at the tile's centre.) Tile sprites are the layer's
// children; callers may move, scale and hide them. Setting a gid puts the tile's sprite back at
// its home place; removing a tile removes its sprite. Out-of-range tiles answer 0 / null and
// are ignored by the setters (our misuse, not outside input: asserted in debug builds).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Node.h"
#include "platform/sprite/Sprite.h"
#include "platform/tilemap/TmxMapInfo.h"

namespace platform {

struct TileCoord {
    int col = 0;
    int row = 0;
    friend bool operator==(const TileCoord&, const TileCoord&) = default;
};

class TileLayer : public Node {
public:
    /// The map supplies the tilesets and the map's tile size; the layer keeps its own copy of
    /// both, so it stays valid after the map node is gone. Use create(): it makes the sprites.
    TileLayer(const TmxTileLayer& layer, const TmxMapInfo& map);
    static std::shared_ptr<TileLayer> create(const TmxTileLayer& layer, const TmxMapInfo& map);

    const std::string& getLayerName() const { return m_layerName; }
    int getColumns() const { return m_columns; }
    int getRows() const { return m_rows; }
    Size getMapTileSize() const { return m_tileSize; }
    const TmxProperties& getProperties() const { return m_properties; }
    /// Null when absent.
    const TmxProperties* getProperty(const std::string& name) const;
    bool contains(TileCoord tile) const;

    /// The tile's gid without its flip flags; 0 for an empty or out-of-range tile.
    Gid getTileGid(TileCoord tile) const;
    Gid getTileGid(int col, int row) const { return getTileGid({col, row}); }
    /// The flip flags only (tmx::kFlip*), as the file or setTileGid gave them.
    Gid getTileFlags(TileCoord tile) const;
    /// The gid with its flags, as stored.
    Gid getTileGidWithFlags(TileCoord tile) const;

    /// gid may carry flip flags. 0 removes the tile. An existing sprite goes back to its home
    /// place and shows the new tile.
    void setTileGid(Gid gid, TileCoord tile);
    void setTileGid(Gid gid, int col, int row) { setTileGid(gid, {col, row}); }
    /// gid 0 and the tile's sprite removed from the layer.
    void removeTile(TileCoord tile);
    void removeTile(int col, int row) { removeTile({col, row}); }

    /// The tile's sprite (a child of the layer); null for an empty tile. Every non-empty tile
    /// has exactly one, made by create() or setTileGid(); removeTile() takes it off the layer.
    SpritePtr getTileSprite(TileCoord tile);
    SpritePtr getTileSprite(int col, int row) { return getTileSprite({col, row}); }
    /// The home place: the tile's lower-left corner in layer space.
    Vec2 getTilePosition(TileCoord tile) const;
    /// The tileset holding a gid; null for 0 or a gid below every tileset.
    const TmxTileset* getTilesetFor(Gid gid) const;

    /// Drawing only: the renderer samples this layer's tiles smoothly (linear) instead of
    /// nearest, for layers whose tiles are scaled or moved between pixels.
    void setLinearFiltering(bool linear) { m_linearFiltering = linear; }
    bool isLinearFiltering() const { return m_linearFiltering; }

    /// The layer's tileset: the one holding its first non-empty tile, as the file had it.
    /// Null for an empty layer.
    const TmxTileset* getTileset() const { return m_tileset; }

private:
    std::size_t indexOf(TileCoord tile) const;
    void placeHome(Sprite& sprite, TileCoord tile, Gid gid);
    TexturePtr textureOf(const std::string& path, int width, int height);

    std::string m_layerName;
    int m_columns = 0;
    int m_rows = 0;
    Size m_tileSize;
    TmxProperties m_properties;
    std::vector<Gid> m_gids;
    std::vector<TmxTileset> m_tilesets;
    const TmxTileset* m_tileset = nullptr;
    bool m_linearFiltering = false;
    // By tile index; ordered so that walks over the sprites never depend on hashing.
    std::map<std::size_t, std::shared_ptr<Sprite>> m_sprites;
    std::map<std::string, TexturePtr> m_textures;
};

using TileLayerPtr = std::shared_ptr<TileLayer>;

} // namespace platform
