/*
 * Copies a parsed tile map into the board's own tilesets, layers and object groups. loadLevelMap
 * reads the file and passes the result to levelMapFromInfo, which also serves callers that already
 * hold a parsed map.
 */
#include "game/board/MapLoader.h"

#include "platform/core/Log.h"
#include "platform/tilemap/TileMap.h"
#include "platform/tilemap/TmxMapInfo.h"

namespace board {

std::unique_ptr<BoardTiles> levelMapFromInfo(const platform::TmxMapInfo& info)
{
    auto tiles = std::make_unique<BoardTiles>(info.width, info.height, info.tileWidth, info.tileHeight);
    for (const platform::TmxTileset& ts : info.tilesets) {
        std::string name = ts.name;
        // An unnamed tileset is named after its source file, as the map check finds tilesets by
        // name: tiles/elem.tsx gives elem. Without a slash, npos + 1 wraps to 0 and keeps the
        // whole string.
        if (name.empty() && !ts.source.empty()) {
            name = ts.source.substr(ts.source.find_last_of('/') + 1);
            if (auto dot = name.rfind(".tsx"); dot != std::string::npos)
                name.resize(dot);
        }
        tiles->tilesets.push_back(Tileset{name, int(ts.firstGid)});
    }
    for (const platform::TmxTileLayer& l : info.layers) {
        TileLayer& layer = tiles->addLayer(l.name);
        for (int ty = 0; ty < l.height && ty < info.height; ++ty)
            for (int tx = 0; tx < l.width && tx < info.width; ++tx) {
                // Rows are as long as the layer, even where the map is narrower: column 3 of row 2
                // in a 12-wide layer is entry 27.
                const size_t i = size_t(ty) * size_t(l.width) + size_t(tx);
                if (i < l.gids.size())
                    layer.setGid(tx, ty, int(platform::tmx::stripFlags(l.gids[i])));
            }
    }
    for (const platform::TmxObjectGroup& g : info.objectGroups) {
        ObjectGroup& group = tiles->addObjectGroup(g.name);
        for (const platform::TmxObject& o : g.objects) {
            MapObject m;
            m.name = o.name;
            m.x = o.mapX;
            m.y = o.mapY;
            m.width = o.width;
            m.height = o.height;
            // Strings are stored bare, since dump would add quotes; other values become their JSON
            // text.
            if (o.properties.is_object())
                for (auto it = o.properties.begin(); it != o.properties.end(); ++it)
                    m.properties[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
            group.objects.push_back(std::move(m));
        }
    }
    return tiles;
}

std::unique_ptr<BoardTiles> loadLevelMap(const std::string& path)
{
    auto info = platform::TileMap::readInfo(path);
    if (!info) {
        platform::logError("level map unreadable: " + path);
        return nullptr;
    }
    return levelMapFromInfo(*info);
}

} // namespace board
