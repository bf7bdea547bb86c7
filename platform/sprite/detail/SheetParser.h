#pragma once
// Reads a sprite sheet's plist (the XML property list that texture-packing tools write; formats
// 0 to 3, see docs/sprite-sheets.md) into plain frame records. Pure: no files, no cache.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

struct SheetFrame {
    std::string name;
    /// The frame's pixels in the texture, top-left origin; width/height as it appears on screen
    /// (a rotated frame occupies height x width in the texture).
    float x = 0, y = 0, width = 0, height = 0;
    bool rotated = false;
    /// Centre of the trimmed pixels relative to the centre of the untrimmed picture, y up.
    float offsetX = 0, offsetY = 0;
    /// The untrimmed picture's size: what a sprite of this frame measures.
    float sourceWidth = 0, sourceHeight = 0;
};

struct Sheet {
    /// Game path of the texture, resolved beside the plist.
    std::string texture;
    std::vector<SheetFrame> frames;
};

struct SheetParseResult {
    std::optional<Sheet> sheet;
    std::string error;
};

SheetParseResult parseSheet(std::string_view xml, std::string_view plistPath);

} // namespace platform::detail
