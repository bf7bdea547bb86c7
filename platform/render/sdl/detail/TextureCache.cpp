/*
 * Loads pictures into SDL textures once and serves them from two maps, one for plain and one for
 * grey copies. get() looks in the map first, then in the set of failed paths, and only then lets
 * load() decode the file, convert it, grey it if asked and upload it. Both looks share the set of
 * failed paths. Surfaces are temporary and are freed here on each path, while textures stay until
 * clear().
 */
#include "platform/render/sdl/detail/TextureCache.h"

#include "platform/core/Log.h"
#include "platform/files/Files.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>

namespace platform::sdl::detail {
namespace {

// Leaves the surface to the caller to free. On failure the result has a null texture and zero
// size, which both callers can test.
LoadedTexture upload(SDL_Renderer* renderer, SDL_Surface* surface)
{
    LoadedTexture out;
    out.texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (out.texture) {
        SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
        out.width = surface->w;
        out.height = surface->h;
    }
    return out;
}

// Luminance in place, alpha kept: the grey look of a disabled button or a locked item.
void makeGrey(SDL_Surface* rgba)
{
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        auto* row = static_cast<std::uint8_t*>(rgba->pixels) + std::ptrdiff_t(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            // The weights add up to 1000 and the 500 rounds to nearest, so the result stays within
            // a byte: pure red gives (299 * 255 + 500) / 1000 = 76, and white stays 255.
            std::uint8_t* p = row + 4 * x;
            // SDL_PIXELFORMAT_RGBA32 is R, G, B, A in memory on every host.
            const unsigned lum = (299u * p[0] + 587u * p[1] + 114u * p[2] + 500u) / 1000u;
            p[0] = p[1] = p[2] = std::uint8_t(lum);
        }
    }
    SDL_UnlockSurface(rgba);
}

} // namespace

TextureCache::TextureCache(SDL_Renderer* renderer) : m_renderer(renderer)
{
    static bool imageReady = false;
    if (!imageReady) {
        // IMG_Init returns the formats that are ready; only PNG decides the flag. After a failure
        // the next cache built tries again.
        imageReady = (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) & IMG_INIT_PNG) != 0;
        if (!imageReady)
            logError(std::string("SDL_image: cannot start PNG support (") + IMG_GetError() + ")");
    }
}

TextureCache::~TextureCache() { clear(); }

const LoadedTexture* TextureCache::get(std::string_view path, bool grey)
{
    auto& map = grey ? m_grey : m_plain;
    if (auto it = map.find(path); it != map.end())
        return &it->second;
    if (m_missing.contains(path))
        return nullptr;
    return load(path, grey);
}

const LoadedTexture* TextureCache::load(std::string_view path, bool grey)
{
    const std::string name(path);
    auto fail = [&](const std::string& why) -> const LoadedTexture* {
        m_missing.insert(name);
        logError("texture " + name + ": " + why + "; drawing a placeholder");
        return nullptr;
    };
    const auto file = Files::resolve(path);
    if (!file)
        return fail("not a resource path");
    SDL_Surface* loaded = IMG_Load(file->c_str());
    if (!loaded)
        return fail(std::string("cannot load (") + IMG_GetError() + ")");
    // One fixed layout of four bytes per pixel is what makeGrey() relies on when it steps through
    // a row.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba)
        return fail(std::string("cannot convert (") + SDL_GetError() + ")");
    if (grey)
        makeGrey(rgba);
    LoadedTexture tex = upload(m_renderer, rgba);
    SDL_FreeSurface(rgba);
    if (!tex.texture)
        return fail(std::string("cannot make a texture (") + SDL_GetError() + ")");
    auto& map = grey ? m_grey : m_plain;
    // Map nodes do not move when others are added, so the pointer stays good until clear().
    return &map.emplace(name, tex).first->second;
}

const LoadedTexture& TextureCache::placeholder()
{
    // Built on first use. If that fails the texture stays null, and the next call tries again.
    if (m_placeholder.texture)
        return m_placeholder;
    constexpr int kSide = 16;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s)
        return m_placeholder;
    SDL_LockSurface(s);
    for (int y = 0; y < kSide; ++y) {
        auto* row = static_cast<std::uint32_t*>(static_cast<void*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch));
        for (int x = 0; x < kSide; ++x) {
            // Squares of 4 pixels: (5, 0) gives 1 + 0, odd, so black; (5, 4) gives 1 + 1, even, so
            // magenta.
            const bool magenta = ((x / 4) + (y / 4)) % 2 == 0;
            row[x] = magenta ? SDL_MapRGBA(s->format, 255, 0, 255, 255) : SDL_MapRGBA(s->format, 0, 0, 0, 255);
        }
    }
    SDL_UnlockSurface(s);
    m_placeholder = upload(m_renderer, s);
    SDL_FreeSurface(s);
    return m_placeholder;
}

void TextureCache::clear()
{
    for (auto* map : {&m_plain, &m_grey}) {
        for (auto& [path, tex] : *map)
            SDL_DestroyTexture(tex.texture);
        map->clear();
    }
    if (m_placeholder.texture)
        SDL_DestroyTexture(m_placeholder.texture);
    // Forgetting the handle makes placeholder() build a new one, and emptying m_missing lets
    // failed paths be tried again.
    m_placeholder = {};
    m_missing.clear();
}

} // namespace platform::sdl::detail
