#pragma once
// Mirrors the board's tile writes onto the platform's TileMap node that the board view shows:
// a gid written to a layer of the board's level map is set on the node's layer of that name,
// and tile visibility goes to the tile's sprite. The node must come from the same map file as
// the board's level map.
#include <memory>
#include <string>

#include "game/board/BoardTiles.h"

namespace platform {
class TileMap;
}

namespace board {

class PlatformTileMapView final : public TileMapView {
public:
    explicit PlatformTileMapView(std::shared_ptr<platform::TileMap> map) : m_map(std::move(map)) {}

    void onTileGid(const std::string& layer, int tx, int ty, int gid) override;
    void onTileVisible(const std::string& layer, int tx, int ty, bool visible) override;

    platform::TileMap* getTileMap() const { return m_map.get(); }

private:
    std::shared_ptr<platform::TileMap> m_map;
};

} // namespace board
