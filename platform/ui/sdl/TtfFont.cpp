/*
 * Opens font files and measures UTF-8 text through SDL_ttf. openTtfFont starts the library on
 * first use, then wraps the opened handle in a TtfFont, which owns it and closes it on
 * destruction.
 */
#include "platform/ui/sdl/TtfFont.h"

#include <SDL_ttf.h>

#include <mutex>
#include <string>

namespace platform::ui::sdl {
namespace {

bool ensureTtf(std::string& error)
{
    static std::once_flag once;
    static bool ok = false;
    // Threads racing for the first font wait here for the one TTF_Init. Its result is kept, so a
    // failed start is not tried again.
    std::call_once(once, [] { ok = TTF_Init() == 0; });
    if (!ok)
        error = TTF_GetError();
    return ok;
}

class TtfFont final : public Font {
public:
    TtfFont(TTF_Font* font, int size) : m_font(font), m_size(size), m_height(float(TTF_FontHeight(font))) {}
    ~TtfFont() override { TTF_CloseFont(m_font); }
    // A copy would close the same handle twice.
    TtfFont(const TtfFont&) = delete;
    TtfFont& operator=(const TtfFont&) = delete;

    float lineWidth(std::string_view utf8) const override
    {
        if (utf8.empty())
            return 0.0f;
        // SDL_ttf wants a terminated string; texts are short, so a copy is cheap.
        const std::string line(utf8);
        int w = 0;
        int h = 0;
        // A text that cannot be measured counts as zero wide, like an empty one; no error reaches
        // the caller.
        if (TTF_SizeUTF8(m_font, line.c_str(), &w, &h) != 0)
            return 0.0f;
        return float(w);
    }
    float lineHeight() const override { return m_height; }
    int pixelSize() const override { return m_size; }

private:
    TTF_Font* m_font;
    int m_size;
    float m_height;
};

} // namespace

std::unique_ptr<Font> openTtfFont(const std::string& file, int size, std::string& error)
{
    if (!ensureTtf(error))
        return nullptr;
    TTF_Font* font = TTF_OpenFont(file.c_str(), size);
    if (!font) {
        error = TTF_GetError();
        return nullptr;
    }
    return std::make_unique<TtfFont>(font, size);
}

} // namespace platform::ui::sdl
