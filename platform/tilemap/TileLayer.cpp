/*
 * Keeps a grid of gids and a map of sprites in step, both addressed by the same row-major index.
 * Sprites are made through getTileSprite, and placeHome gives each its picture and its home
 * transform, on creation and again whenever the gid changes. Gids are stored with their flip
 * flags; the flags are stripped to test for emptiness or find a tileset, and read again to orient
 * the sprite.
 */
#include "platform/tilemap/TileLayer.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace platform {

TileLayer::TileLayer(const TmxTileLayer& layer, const TmxMapInfo& map)
    : m_layerName(layer.name)
    , m_columns(layer.width)
    , m_rows(layer.height)
    , m_tileSize(static_cast<float>(map.tileWidth), static_cast<float>(map.tileHeight))
    , m_properties(layer.properties)
    , m_gids(layer.gids)
    , m_tilesets(map.tilesets)
{
    setName(layer.name);
    setContentSize({m_tileSize.width * static_cast<float>(m_columns), m_tileSize.height * static_cast<float>(m_rows)});
    // The editor's offsets are in pixels with y down.
    setPosition(layer.offsetX, -layer.offsetY);
    setVisible(layer.visible);
    // Adding 0.5 rounds to nearest: an opacity of 0.5 becomes 128. The clamp keeps the result
    // within a byte.
    setOpacity(static_cast<std::uint8_t>(std::clamp(layer.opacity, 0.0f, 1.0f) * 255.0f + 0.5f));
    for (const Gid gid : m_gids) {
        if (tmx::stripFlags(gid) != 0) {
            // Points into the layer's own m_tilesets, so that vector must not be changed or
            // reallocated afterwards. Later gid changes do not update this choice.
            m_tileset = getTilesetFor(gid);
            break;
        }
    }
}

// Calls getTileSprite for its side effect: it adds a sprite for each non-empty tile and does
// nothing for the others.
std::shared_ptr<TileLayer> TileLayer::create(const TmxTileLayer& layer, const TmxMapInfo& map)
{
    auto node = std::make_shared<TileLayer>(layer, map);
    for (int row = 0; row < node->m_rows; ++row) {
        for (int col = 0; col < node->m_columns; ++col)
            node->getTileSprite({col, row});
    }
    return node;
}

const TmxProperties* TileLayer::getProperty(const std::string& name) const
{
    const auto it = m_properties.find(name);
    return it == m_properties.end() ? nullptr : &*it;
}

bool TileLayer::contains(TileCoord tile) const
{
    return tile.col >= 0 && tile.row >= 0 && tile.col < m_columns && tile.row < m_rows;
}

// The caller must have checked contains(). In a layer of 10 columns, column 3 of row 2 has index
// 23.
std::size_t TileLayer::indexOf(TileCoord tile) const
{
    return static_cast<std::size_t>(tile.row) * static_cast<std::size_t>(m_columns) + static_cast<std::size_t>(tile.col);
}

Gid TileLayer::getTileGidWithFlags(TileCoord tile) const
{
    return contains(tile) ? m_gids[indexOf(tile)] : 0;
}

Gid TileLayer::getTileGid(TileCoord tile) const
{
    return tmx::stripFlags(getTileGidWithFlags(tile));
}

Gid TileLayer::getTileFlags(TileCoord tile) const
{
    return tmx::flagsOf(getTileGidWithFlags(tile));
}

// Rows count from the top but y grows upwards, so the row is mirrored: with 5 rows of 32-pixel
// tiles, column 2 of row 1 lies at (64, 96). The range is not checked.
Vec2 TileLayer::getTilePosition(TileCoord tile) const
{
    return {static_cast<float>(tile.col) * m_tileSize.width, static_cast<float>(m_rows - 1 - tile.row) * m_tileSize.height};
}

// Takes the largest firstGid not above the id, whatever the order of the tilesets. With tilesets
// starting at 1 and 101, gid 100 belongs to the first and 150 to the second. tileCount is not
// consulted.
const TmxTileset* TileLayer::getTilesetFor(Gid gid) const
{
    const Gid id = tmx::stripFlags(gid);
    if (id == 0)
        return nullptr;
    const TmxTileset* best = nullptr;
    for (const auto& ts : m_tilesets) {
        if (ts.firstGid <= id && (!best || ts.firstGid > best->firstGid))
            best = &ts;
    }
    return best;
}

// Tiles that share a picture share one Texture within this layer. The size comes from the first
// request for a path; later ones ignore their width and height.
TexturePtr TileLayer::textureOf(const std::string& path, int width, int height)
{
    auto& texture = m_textures[path];
    if (!texture) {
        auto t = std::make_shared<Texture>();
        t->path = path;
        t->size = Size(static_cast<float>(width), static_cast<float>(height));
        texture = std::move(t);
    }
    return texture;
}

void TileLayer::placeHome(Sprite& sprite, TileCoord tile, Gid gid)
{
    const TmxTileset* ts = getTilesetFor(gid);
    Rect rect({0, 0}, m_tileSize);
    if (ts) {
        const Gid local = tmx::stripFlags(gid) - ts->firstGid;
        auto frame = std::make_shared<SpriteFrame>();
        // tileImages is keyed by int, so a larger local id is treated as absent instead of being
        // cast to a wrong key.
        const auto own = local <= static_cast<Gid>(std::numeric_limits<int>::max())
            ? ts->tileImages.find(static_cast<int>(local)) : ts->tileImages.end();
        if (own != ts->tileImages.end()) {
            // A collection of images: the tile is its own whole picture.
            rect = Rect(0, 0, static_cast<float>(own->second.width), static_cast<float>(own->second.height));
            frame->name = own->second.image;
            frame->texture = textureOf(own->second.image, own->second.width, own->second.height);
        } else {
            // A column count of 0 would divide by zero below, so it counts as one column.
            const Gid columns = ts->columns > 0 ? static_cast<Gid>(ts->columns) : 1u;
            const float w = static_cast<float>(ts->tileWidth);
            const float h = static_cast<float>(ts->tileHeight);
            // With 4 columns, 32-pixel tiles, margin 1 and spacing 2, local id 5 is column 1 of
            // row 1, and its rectangle starts at (35, 35).
            rect = Rect(static_cast<float>(ts->margin) + static_cast<float>(local % columns) * (w + static_cast<float>(ts->spacing)),
                static_cast<float>(ts->margin) + static_cast<float>(local / columns) * (h + static_cast<float>(ts->spacing)), w, h);
            frame->name = ts->image;
            frame->texture = textureOf(ts->image, ts->imageWidth, ts->imageHeight);
        }
        frame->rect = rect;
        frame->originalSize = rect.size;
        sprite.setSpriteFrame(std::move(frame));
    } else {
        // A gid no tileset claims still holds its place; it just has nothing to show.
        sprite.setSpriteFrame(SpriteFramePtr{});
        sprite.setContentSize(m_tileSize);
    }

    const Gid flags = tmx::flagsOf(gid);
    bool flipX = flags & tmx::kFlipHorizontal;
    bool flipY = flags & tmx::kFlipVertical;
    float rotation = 0.0f;
    Vec2 anchor{0.0f, 0.0f};
    Vec2 position = getTilePosition(tile);
    if (flags & tmx::kFlipDiagonal) {
        // The editor's diagonal flip swaps the picture's axes before the other two flips; as a
        // node that is a quarter turn of a mirrored picture, about the tile's centre.
        const bool h = flipX;
        const bool v = flipY;
        // Diagonal alone gives 90 degrees with a vertical flip, and all three flags give 270 with
        // one. Diagonal with horizontal is a plain 90, diagonal with vertical a plain 270.
        rotation = h == v ? (h ? 270.0f : 90.0f) : (h ? 90.0f : 270.0f);
        flipX = false;
        flipY = h == v;
        anchor = {0.5f, 0.5f};
        // Uses the picture's own size, which may differ from the map's tile size.
        position = position + Vec2(rect.size.width * 0.5f, rect.size.height * 0.5f);
    }
    // Everything is written even when it equals the default, because the sprite may be an existing
    // one that callers have moved, scaled, faded or hidden.
    sprite.setFlippedX(flipX);
    sprite.setFlippedY(flipY);
    sprite.setAnchorPoint(anchor);
    sprite.setPosition(position);
    sprite.setRotation(rotation);
    sprite.setScale(1.0f);
    sprite.setVisible(true);
    sprite.setOpacity(255);
}

SpritePtr TileLayer::getTileSprite(TileCoord tile)
{
    if (!contains(tile))
        return nullptr;
    const std::size_t index = indexOf(tile);
    if (tmx::stripFlags(m_gids[index]) == 0)
        return nullptr;
    // operator[] inserts an entry, so this must stay below the check for empty tiles; otherwise
    // they would get null entries that setTileGid dereferences.
    auto& sprite = m_sprites[index];
    if (!sprite) {
        sprite = Sprite::create();
        placeHome(*sprite, tile, m_gids[index]);
        addChild(sprite, 0.0f);
    }
    return sprite;
}

void TileLayer::setTileGid(Gid gid, TileCoord tile)
{
    assert(contains(tile) && "tile outside the layer");
    if (!contains(tile))
        return;
    // A gid with flags but no id also counts as empty, and its flags are dropped.
    if (tmx::stripFlags(gid) == 0) {
        removeTile(tile);
        return;
    }
    const std::size_t index = indexOf(tile);
    // Stored first, because getTileSprite reads the gid back from the grid.
    m_gids[index] = gid;
    if (const auto it = m_sprites.find(index); it != m_sprites.end())
        placeHome(*it->second, tile, gid);
    else
        getTileSprite(tile);
}

void TileLayer::removeTile(TileCoord tile)
{
    assert(contains(tile) && "tile outside the layer");
    if (!contains(tile))
        return;
    const std::size_t index = indexOf(tile);
    m_gids[index] = 0;
    if (const auto it = m_sprites.find(index); it != m_sprites.end()) {
        // Holds the sprite alive after its map entry is erased, so that removeChild still gets a
        // valid reference.
        const auto sprite = std::move(it->second);
        m_sprites.erase(it);
        removeChild(*sprite, true);
    }
}

} // namespace platform
