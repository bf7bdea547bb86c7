/*
 * Keeps the level map as flat arrays, one pair of GIDs and hidden marks per layer, and passes tile
 * changes on to a view when one is bound. A setter changes the model before it calls the view, so
 * a view that reads back finds the new state. Layers carry their own copy of the view pointer,
 * which addLayer and bindView keep in step with m_view.
 */
#include "game/board/BoardTiles.h"

#include <utility>

namespace board {

TileLayer::TileLayer(std::string name, int width, int height)
    : m_name(std::move(name)), m_width(width), m_height(height), m_gids(size_t(width) * height, 0),
      m_hidden(size_t(width) * height, 0)
{
}

// Slots run row by row: in a layer 9 tiles wide, tile (2, 3) is slot 3 * 9 + 2 = 29.
int TileLayer::getGid(int tx, int ty) const { return contains(tx, ty) ? m_gids[size_t(ty) * m_width + tx] : 0; }

void TileLayer::setGid(int tx, int ty, int gid)
{
    if (!contains(tx, ty))
        return;
    m_gids[size_t(ty) * m_width + tx] = gid;
    // A tile written anew is shown again, even if it was hidden before; the view hears of this
    // through onTileGid alone.
    m_hidden[size_t(ty) * m_width + tx] = 0;
    if (view)
        view->onTileGid(m_name, tx, ty, gid);
}

void TileLayer::setTileVisible(int tx, int ty, bool visible)
{
    if (!contains(tx, ty))
        return;
    m_hidden[size_t(ty) * m_width + tx] = visible ? 0 : 1;
    if (view)
        view->onTileVisible(m_name, tx, ty, visible);
}

bool TileLayer::isTileVisible(int tx, int ty) const { return contains(tx, ty) && !m_hidden[size_t(ty) * m_width + tx]; }

BoardTiles::BoardTiles(int width, int height, double tileWidth, double tileHeight)
    : m_width(width), m_height(height), m_tileW(tileWidth), m_tileH(tileHeight)
{
}

TileLayer& BoardTiles::addLayer(const std::string& name)
{
    m_layers.push_back(std::make_unique<TileLayer>(name, m_width, m_height));
    m_layers.back()->view = m_view;
    return *m_layers.back();
}

TileLayer* BoardTiles::getLayer(const std::string& name)
{
    for (auto& l : m_layers)
        if (l->getName() == name)
            return l.get();
    return nullptr;
}

const TileLayer* BoardTiles::getLayer(const std::string& name) const
{
    for (auto& l : m_layers)
        if (l->getName() == name)
            return l.get();
    return nullptr;
}

ObjectGroup& BoardTiles::addObjectGroup(const std::string& name)
{
    // The groups live in a plain vector, so the returned reference holds only until the next group
    // is added. Layers sit behind pointers and do not move.
    m_groups.push_back(ObjectGroup{name, {}});
    return m_groups.back();
}

const ObjectGroup* BoardTiles::getObjectGroup(const std::string& name) const
{
    for (auto& g : m_groups)
        if (g.name == name)
            return &g;
    return nullptr;
}

void BoardTiles::addNamedPicture(const std::string& name, MapPicture pic) { m_named[name] = std::move(pic); }

MapPicture* BoardTiles::getNamedPicture(const std::string& name)
{
    auto it = m_named.find(name);
    return it == m_named.end() ? nullptr : &it->second;
}

void BoardTiles::renameNamedPicture(const std::string& from, const std::string& to)
{
    auto it = m_named.find(from);
    if (it == m_named.end() || from == to)
        return;
    // The picture is moved out before erase destroys its entry. A picture already stored under the
    // new name is replaced.
    MapPicture pic = std::move(it->second);
    m_named.erase(it);
    m_named[to] = std::move(pic);
}

std::unique_ptr<BoardTiles> BoardTiles::modelCopy() const
{
    auto c = std::make_unique<BoardTiles>(m_width, m_height, m_tileW, m_tileH);
    c->tilesets = tilesets;
    for (const auto& l : m_layers) {
        c->m_layers.push_back(std::make_unique<TileLayer>(*l));
        // Copying a layer copies its view pointer too; left set, changes to the copy would appear
        // on the source's screen.
        c->m_layers.back()->view = nullptr;
    }
    c->m_groups = m_groups;
    c->m_named = m_named;
    c->m_pictures = m_pictures;
    return c;
}

void BoardTiles::bindView(TileMapView* view)
{
    // Nothing is replayed: the view hears only of changes made after this call. A null pointer
    // unbinds it.
    m_view = view;
    for (auto& l : m_layers)
        l->view = view;
}

} // namespace board
