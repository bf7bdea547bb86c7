/*
 * Turns TMX text into a node tree in two stages: parsing yields plain data or nothing, and only
 * complete data is made into layers. The create functions all end in createWithInfo, so a refused
 * map never leaves a partly built node behind.
 */
#include "platform/tilemap/TileMap.h"

#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/tilemap/detail/TmxParser.h"

namespace platform {
namespace {

std::optional<TmxMapInfo> parse(std::string_view xml, std::string_view path)
{
    // Lets the parser fetch the external files a map refers to through the game's own file access.
    const auto readFile = [](const std::string& p) { return Files::readText(p); };
    auto result = detail::parseTmx(xml, path, readFile);
    if (!result.map)
        logError("tile map \"" + std::string(path) + "\" refused: " + result.error);
    return std::move(result.map);
}

} // namespace

TileMap::TileMap(TmxMapInfo info)
    : m_info(std::move(info))
{
    setContentSize({static_cast<float>(m_info.width * m_info.tileWidth), static_cast<float>(m_info.height * m_info.tileHeight)});
    // Reads m_info because the info argument has already been moved from.
    for (const auto& layer : m_info.layers)
        m_layers.push_back(TileLayer::create(layer, m_info));
}

std::shared_ptr<TileMap> TileMap::createWithInfo(TmxMapInfo info)
{
    auto map = std::make_shared<TileMap>(std::move(info));
    // m_layers and m_info.layers run in parallel, so one index serves both. Object groups take
    // order numbers too, so z can have gaps: a tile layer, an object group and a tile layer give 0
    // and 2.
    for (std::size_t i = 0; i < map->m_layers.size(); ++i)
        map->addChild(map->m_layers[i], static_cast<float>(map->m_info.layers[i].order));
    return map;
}

std::optional<TmxMapInfo> TileMap::readInfo(std::string_view path)
{
    const auto text = Files::readText(path);
    if (!text)
        return std::nullopt; // Files logged the missing file
    return parse(*text, path);
}

std::shared_ptr<TileMap> TileMap::create(std::string_view path)
{
    auto info = readInfo(path);
    return info ? createWithInfo(std::move(*info)) : nullptr;
}

std::shared_ptr<TileMap> TileMap::createWithXml(std::string_view xml, std::string_view path)
{
    auto info = parse(xml, path);
    return info ? createWithInfo(std::move(*info)) : nullptr;
}

// If names repeat, the first layer in file order wins. The map keeps ownership of the result.
TileLayer* TileMap::getLayer(std::string_view name) const
{
    for (const auto& layer : m_layers) {
        if (layer->getLayerName() == name)
            return layer.get();
    }
    return nullptr;
}

// The pointer refers to data inside this map and must not outlive it. The first of several equal
// names is returned.
const TmxObjectGroup* TileMap::getObjectGroup(std::string_view name) const
{
    for (const auto& group : m_info.objectGroups) {
        if (group.name == name)
            return &group;
    }
    return nullptr;
}

Size TileMap::getTileSize() const
{
    return {static_cast<float>(m_info.tileWidth), static_cast<float>(m_info.tileHeight)};
}

const TmxProperties* TileMap::getProperty(const std::string& name) const
{
    const auto it = m_info.properties.find(name);
    return it == m_info.properties.end() ? nullptr : &*it;
}

} // namespace platform
