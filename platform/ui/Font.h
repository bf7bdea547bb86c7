#pragma once
// A TrueType font at one pixel size, and the library that opens fonts by resource path.
// Metrics come from the font file through SDL_ttf, headless and in the window alike, so
// label sizes (and every layout built on them) are the same numbers in tests and in play.
// Fonts are opened on first use and kept until FontLibrary::clear().
#include <memory>
#include <string>
#include <string_view>

namespace platform::ui {

class Font {
public:
    virtual ~Font() = default;
    /// Width in pixels of one line of UTF-8 text (no line breaks inside).
    virtual float lineWidth(std::string_view utf8) const = 0;
    /// Height in pixels of one line; lines stack at this pitch.
    virtual float lineHeight() const = 0;
    virtual int pixelSize() const = 0;
};

class FontLibrary {
public:
    /// Where the game's font is looked for when the resource tree has no copy of it.
    static constexpr const char* kSystemFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

    /// The font at a resource path ("fnt/label.ttf") and pixel size. A file that is missing
    /// from the resource root falls back to kSystemFont; when no font opens at all, one error is
    /// logged and an estimating font is returned (never null) so play goes on.
    static std::shared_ptr<const Font> get(std::string_view path, int size);

    /// Absolute file a resource font path opens from, or empty when none exists.
    static std::string resolve(std::string_view path);

    /// Closes every cached font (tests; shutdown).
    static void clear();
};

} // namespace platform::ui
