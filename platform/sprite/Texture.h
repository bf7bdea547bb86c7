#pragma once
// A picture a sprite draws from, by game path. Headless it is only the path and its pixel size;
// the renderer loads (and greys) the pixels behind it, keyed by path. Shared: a sheet's frames
// and every sprite showing them hold it, so a texture lives as long as anything shows it.
#include <memory>
#include <string>

#include "platform/core/Geometry.h"

namespace platform {

struct Texture {
    std::string path;
    /// Pixels; zero when unknown (a tileset picture that is not shipped yet).
    Size size;
};

using TexturePtr = std::shared_ptr<const Texture>;

} // namespace platform
