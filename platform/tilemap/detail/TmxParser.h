#pragma once
// Reads TMX text into TmxMapInfo. Pure: external tilesets come through the reader callback, so
// the fuzz target and tests run it without files. Anything malformed refuses the whole map with
// one reason; nothing throws out of here. Sizes are capped (1024 tiles a side, 65,536 tiles a
// layer, 2^20 in all): each tile becomes a sprite.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/tilemap/TmxMapInfo.h"

namespace platform::detail {

/// Returns the text of a game path, or nothing when it cannot be read.
using TmxFileReader = std::function<std::optional<std::string>(const std::string& path)>;

struct TmxParseResult {
    std::optional<TmxMapInfo> map;
    /// Why the map was refused; empty on success.
    std::string error;
};

/// mapPath is the game path of the map, used to resolve .tsx and image paths beside it.
TmxParseResult parseTmx(std::string_view xml, std::string_view mapPath, const TmxFileReader& readFile);

/// Game path of `relative` as named from a file at `from` ("maps/a.tmx" + "../t.tsx" -> "t.tsx").
std::string resolveBeside(std::string_view from, std::string_view relative);

/// Tiled's base64 (whitespace ignored); nothing on a bad character or bad padding.
std::optional<std::string> decodeBase64(std::string_view text);

/// zlib or gzip stream inflated to exactly `expected` bytes; nothing otherwise (short, long,
/// corrupt), so a crafted stream cannot inflate past the layer's size.
std::optional<std::string> inflateExactly(std::string_view compressed, bool gzip, std::size_t expected);

} // namespace platform::detail
