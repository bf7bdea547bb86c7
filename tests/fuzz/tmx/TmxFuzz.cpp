// Feeds arbitrary bytes to the TMX reader. Any external tileset resolves to one small valid
// .tsx, so the reader's tileset path is reached as well; a refusal is a normal outcome.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/tilemap/detail/TmxParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const auto readFile = [](const std::string& path) -> std::optional<std::string> {
        if (path.ends_with(".tsx"))
            return std::string(R"(<tileset name="t" tilewidth="8" tileheight="8" tilecount="4" columns="2"><image source="t.png" width="16" height="16"/></tileset>)");
        return std::nullopt;
    };
    const auto result = platform::detail::parseTmx(xml, "fuzz/map.tmx", readFile);
    if (result.map) {
        for (const auto& layer : result.map->layers) {
            for (const auto gid : layer.gids)
                (void)result.map->tilesetFor(gid);
        }
    }
    return 0;
}
