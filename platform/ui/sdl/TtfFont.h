#pragma once
// SDL_ttf back end of Font. SDL_ttf needs no video subsystem, so this serves headless runs too.
#include "platform/ui/Font.h"

#include <memory>
#include <string>

namespace platform::ui::sdl {

/// Opens a font file at a pixel size; null (with SDL_ttf's reason in error) on failure.
std::unique_ptr<Font> openTtfFont(const std::string& file, int size, std::string& error);

} // namespace platform::ui::sdl
