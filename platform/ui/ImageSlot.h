#pragma once
// One picture a widget shows: a resource path, resolved to a sheet frame when one of that name
// is cached, else to the file. Widgets keep their pictures as slots rather than child sprites,
// so a picture can be swapped at run time without touching the tree; the renderer draws a
// slot's frame over the widget's rectangle (nine-slice when cap insets are set).
#include "platform/core/Geometry.h"
#include "platform/sprite/SpriteFrame.h"

#include <string>
#include <string_view>

namespace platform::ui {

struct ImageSlot {
    std::string path;
    bool fromSheet = false;
    SpriteFramePtr frame; ///< null when the path is empty or names nothing

    /// Resolves now; a path that names no frame and no file logs one line and leaves no frame.
    void load(std::string_view newPath, bool sheet);
    void clear();
    bool empty() const { return path.empty(); }
    /// The picture's untrimmed size; zero without a frame.
    Size size() const;
};

/// Cap insets: the centre rectangle of the picture, pixels from its lower-left corner. A zero
/// rectangle means the middle third each way.
struct CapInsets {
    Rect center;
    bool enabled = false;
};

} // namespace platform::ui
