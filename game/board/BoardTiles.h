#pragma once
// The level map as the board holds it: map and tile size, the tile layers' GIDs, the object
// groups, and the pictures the board puts on the map (plates, covers, portals). The board writes
// every tile change here; a bound TileMapView mirrors the changes onto the platform's tile map
// node when there is one. Without a view the board runs model-only (tests, benchmarks).
// Tile (tx, ty) counts from 0 with ty from the top; pixel origin lower left.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace board {

class TileMapView;

struct MapObject {
    std::string name;
    double x = 0, y = 0;          ///< lower-left corner in map pixels, origin lower left
    double width = 0, height = 0; ///< 0 for a point
    std::map<std::string, std::string> properties;
};

struct ObjectGroup {
    std::string name;
    std::vector<MapObject> objects;
};

struct Tileset {
    std::string name; ///< the tileset's name, or the .tsx file name without extension
    int firstgid = 1;
};

class TileLayer {
public:
    TileLayer(std::string name, int width, int height);

    const std::string& getName() const { return m_name; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    bool contains(int tx, int ty) const { return unsigned(tx) < unsigned(m_width) && unsigned(ty) < unsigned(m_height); }
    /// 0 outside the layer.
    int getGid(int tx, int ty) const;
    /// Puts the tile back at its home place; gid 0 removes it. Outside the layer: nothing.
    void setGid(int tx, int ty, int gid);
    void removeTile(int tx, int ty) { setGid(tx, ty, 0); }
    /// Hides or shows the tile sprite (an armature standing for it). Tiles start shown.
    void setTileVisible(int tx, int ty, bool visible);
    bool isTileVisible(int tx, int ty) const;
    float z = 0;
    bool smooth = false;
    TileMapView* view = nullptr;

private:
    std::string m_name;
    int m_width, m_height;
    std::vector<int> m_gids;
    std::vector<char> m_hidden;
};

/// A picture the board adds to the map (path, lower-left or centre as the board placed it).
struct MapPicture {
    std::string path;
    double x = 0, y = 0;
    float z = 0;
    bool flipX = false, flipY = false;
};

class BoardTiles {
public:
    BoardTiles(int width, int height, double tileWidth, double tileHeight);

    int getMapWidth() const { return m_width; }
    int getMapHeight() const { return m_height; }
    double getTileWidth() const { return m_tileW; }
    double getTileHeight() const { return m_tileH; }
    double getContentWidth() const { return m_width * m_tileW; }
    double getContentHeight() const { return m_height * m_tileH; }

    TileLayer& addLayer(const std::string& name);
    /// nullptr when the map has no such layer.
    TileLayer* getLayer(const std::string& name);
    const TileLayer* getLayer(const std::string& name) const;
    ObjectGroup& addObjectGroup(const std::string& name);
    const ObjectGroup* getObjectGroup(const std::string& name) const;
    std::vector<Tileset> tilesets;

    /// Named pictures (plates are found and renamed by name).
    void addNamedPicture(const std::string& name, MapPicture pic);
    bool hasNamedPicture(const std::string& name) const { return m_named.count(name) != 0; }
    MapPicture* getNamedPicture(const std::string& name);
    void renameNamedPicture(const std::string& from, const std::string& to);
    void removeNamedPicture(const std::string& name) { m_named.erase(name); }
    const std::map<std::string, MapPicture>& namedPictures() const { return m_named; }
    /// Unnamed decoration (hide covers, portal marks).
    void addPicture(MapPicture pic) { m_pictures.push_back(std::move(pic)); }
    const std::vector<MapPicture>& pictures() const { return m_pictures; }

    void bindView(TileMapView* view);
    TileMapView* view() const { return m_view; }
    /// The same map with no view bound: what a copy of the level state changes.
    std::unique_ptr<BoardTiles> modelCopy() const;

private:
    int m_width, m_height;
    double m_tileW, m_tileH;
    std::vector<std::unique_ptr<TileLayer>> m_layers;
    std::vector<ObjectGroup> m_groups;
    std::map<std::string, MapPicture> m_named;
    std::vector<MapPicture> m_pictures;
    TileMapView* m_view = nullptr;
};

/// The on-screen side of the level map (the platform's TileMap node, bound by the board view).
class TileMapView {
public:
    virtual ~TileMapView() = default;
    virtual void onTileGid(const std::string& layer, int tx, int ty, int gid) = 0;
    virtual void onTileVisible(const std::string& layer, int tx, int ty, bool visible) = 0;
};

} // namespace board
