/*
 * Turns strings into white SDL textures, one per combination of font path, size, outline and text,
 * and measures text widths with the same fonts. Both line() and advance() get their fonts through
 * font(), which opens each path and size once and keeps it open until clear(). endFrame() advances
 * the frame counter that dates each line's last use and drops stale lines, so a pointer from
 * line() should not be kept past it.
 */
#include "platform/render/sdl/detail/TextCache.h"

#include "platform/core/Log.h"
#include "platform/ui/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace platform::sdl::detail {

TextCache::TextCache(SDL_Renderer* renderer) : m_renderer(renderer)
{
    // TTF_Init counts its callers; the widgets' metrics hold their own reference.
    m_ttfReady = TTF_Init() == 0;
    if (!m_ttfReady)
        logError(std::string("SDL_ttf: cannot start (") + TTF_GetError() + "); no text is drawn");
}

TextCache::~TextCache()
{
    // Fonts must be closed while SDL_ttf is still running, so this comes before TTF_Quit.
    clear();
    if (m_ttfReady)
        TTF_Quit();
}

TTF_Font* TextCache::font(std::string_view path, int size)
{
    if (!m_ttfReady)
        return nullptr;
    std::pair<std::string, int> key{std::string(path), size};
    if (auto it = m_fonts.find(key); it != m_fonts.end())
        return it->second;
    const std::string file = ui::FontLibrary::resolve(path);
    TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), size);
    if (!f) {
        // The set holds paths without sizes: a font failing at sizes 12 and 20 is logged once,
        // though each call tries to open it again.
        if (m_badFonts.insert(key.first).second)
            logError("font " + key.first + ": cannot open for drawing; its text is not drawn");
        return nullptr;
    }
    m_fonts.emplace(std::move(key), f);
    return f;
}

const LineTexture* TextCache::line(std::string_view fontPath, int size, int outline, std::string_view text)
{
    if (text.empty())
        return nullptr;
    LineKey key{std::string(fontPath), size, outline, std::string(text)};
    if (auto it = m_lines.find(key); it != m_lines.end()) {
        it->second.lastUsed = m_frame;
        return &it->second;
    }
    TTF_Font* f = font(fontPath, size);
    if (!f)
        return nullptr;
    // The outline is state of the shared font, so it goes back to 0 after rendering; otherwise
    // advance() would measure outlined widths.
    TTF_SetFontOutline(f, outline);
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, std::get<3>(key).c_str(), SDL_Color{255, 255, 255, 255});
    TTF_SetFontOutline(f, 0);
    if (!s)
        return nullptr;
    LineTexture tex;
    tex.texture = SDL_CreateTextureFromSurface(m_renderer, s);
    tex.width = s->w;
    tex.height = s->h;
    tex.lastUsed = m_frame;
    SDL_FreeSurface(s);
    if (!tex.texture)
        return nullptr;
    SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex.texture, SDL_ScaleModeLinear);
    return &m_lines.emplace(std::move(key), tex).first->second;
}

float TextCache::advance(std::string_view fontPath, int size, std::string_view text)
{
    TTF_Font* f = font(fontPath, size);
    if (!f || text.empty())
        return 0.0f;
    const std::string copy(text);
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(f, copy.c_str(), &w, &h) != 0)
        return 0.0f;
    return float(w);
}

void TextCache::endFrame()
{
    ++m_frame;
    if (m_frame % 60 != 0)
        return;
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        // With the sweep on multiples of 60, a line last used in frame 10 goes at the first
        // multiple above 10 + kKeepFrames.
        if (m_frame - it->second.lastUsed > kKeepFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = m_lines.erase(it);
        } else {
            ++it;
        }
    }
}

void TextCache::clear()
{
    for (auto& [key, tex] : m_lines)
        SDL_DestroyTexture(tex.texture);
    m_lines.clear();
    for (auto& [key, f] : m_fonts)
        TTF_CloseFont(f);
    m_fonts.clear();
    m_badFonts.clear();
}

} // namespace platform::sdl::detail
