#pragma once
// Nine-slice geometry: a picture cut by its centre rectangle into corners that keep their size,
// edges that stretch one way and a centre that stretches both, laid over a target size. When the
// target is smaller than the corners, the corners shrink in proportion so nothing overlaps.
#include "platform/core/Geometry.h"

#include <array>

namespace platform::ui {

struct NineSlicePatch {
    Rect source; ///< in picture pixels, origin lower left
    Rect target; ///< in the widget's space, origin lower left
};

/// Row by row from the bottom left. Patches of zero size are kept (drawn as nothing).
std::array<NineSlicePatch, 9> nineSlice(Size picture, Rect center, Size target);

} // namespace platform::ui
