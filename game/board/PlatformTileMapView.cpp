/*
 * Passes each tile change on to the shown map's layer of the same name, and ignores it when the
 * map or that layer is missing.
 */
#include "game/board/PlatformTileMapView.h"

#include "platform/tilemap/TileMap.h"

namespace board {

void PlatformTileMapView::onTileGid(const std::string& layer, int tx, int ty, int gid)
{
    platform::TileLayer* l = m_map ? m_map->getLayer(layer) : nullptr;
    if (!l)
        return;
    // Gid 0 means an empty tile, so the tile is removed instead of set.
    if (gid == 0)
        l->removeTile(tx, ty);
    else
        l->setTileGid(platform::Gid(gid), tx, ty);
}

void PlatformTileMapView::onTileVisible(const std::string& layer, int tx, int ty, bool visible)
{
    platform::TileLayer* l = m_map ? m_map->getLayer(layer) : nullptr;
    if (!l)
        return;
    if (auto sprite = l->getTileSprite(tx, ty))
        sprite->setVisible(visible);
}

} // namespace board
