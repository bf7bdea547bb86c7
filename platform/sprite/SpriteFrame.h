#pragma once
// One picture inside a texture: a sheet frame, a tile of a tileset, or a whole file.
#include <memory>
#include <string>

#include "platform/core/Geometry.h"
#include "platform/sprite/Texture.h"

namespace platform {

struct SpriteFrame {
    /// The name it is found by: the sheet's key, or the file's game path.
    std::string name;
    TexturePtr texture;
    /// Pixels in the texture, top-left origin; the size as shown (a rotated frame occupies
    /// height x width in the texture).
    Rect rect;
    /// Stored turned 90 degrees clockwise in the texture.
    bool rotated = false;
    /// Centre of the trimmed pixels relative to the centre of the untrimmed picture, y up.
    Vec2 offset;
    /// The untrimmed picture's size: a sprite showing the frame measures this.
    Size originalSize;
};

using SpriteFramePtr = std::shared_ptr<const SpriteFrame>;

} // namespace platform
