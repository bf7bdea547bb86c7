#pragma once
// A TMX tile map as a node: one TileLayer child per tile layer, by name, plus the map's object
// groups and properties as data. Layers start at z = their place in the file (0, 1, ...), so
// the file's draw order holds until a caller sets another z. Content size is the map in pixels;
// the node's origin is the map's lower-left corner.
// A map that cannot be read is refused whole: create() logs one line naming the file and the
// reason, and returns null.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Node.h"
#include "platform/tilemap/TileLayer.h"
#include "platform/tilemap/TmxMapInfo.h"

namespace platform {

class TileMap : public Node {
public:
    /// Use the create functions: they add the layer nodes.
    explicit TileMap(TmxMapInfo info);
    static std::shared_ptr<TileMap> createWithInfo(TmxMapInfo info);

    /// Reads the map at a game path (external tilesets beside it). Null and one log line when
    /// it is missing or malformed.
    static std::shared_ptr<TileMap> create(std::string_view path);
    /// The same from TMX text; `path` (may be empty) resolves .tsx and picture paths.
    static std::shared_ptr<TileMap> createWithXml(std::string_view xml, std::string_view path = {});
    /// Reads without building nodes: for code that needs only the data. Same refusal rules.
    static std::optional<TmxMapInfo> readInfo(std::string_view path);

    /// Null when the map has no tile layer of that name.
    TileLayer* getLayer(std::string_view name) const;
    const std::vector<TileLayerPtr>& getLayers() const { return m_layers; }
    /// Null when the map has no object group of that name.
    const TmxObjectGroup* getObjectGroup(std::string_view name) const;
    const std::vector<TmxObjectGroup>& getObjectGroups() const { return m_info.objectGroups; }

    /// In tiles.
    int getColumns() const { return m_info.width; }
    int getRows() const { return m_info.height; }
    Size getTileSize() const;
    const std::vector<TmxTileset>& getTilesets() const { return m_info.tilesets; }
    const TmxProperties& getProperties() const { return m_info.properties; }
    /// Null when absent.
    const TmxProperties* getProperty(const std::string& name) const;
    /// The data as read (layer gids as in the file, not as changed since).
    const TmxMapInfo& getInfo() const { return m_info; }

private:
    TmxMapInfo m_info;
    std::vector<TileLayerPtr> m_layers;
};

using TileMapPtr = std::shared_ptr<TileMap>;

} // namespace platform
