#pragma once
// Pixels behind the platform's textures: pictures loaded by game path (SDL2_image), their grey
// copies, and the placeholder a missing picture draws. Owns every SDL texture it hands out;
// they live until clear() or the cache goes. A path that fails to load is logged once and
// answers null from then on, without touching the disk again.
#include <map>
#include <set>
#include <string>
#include <string_view>

struct SDL_Renderer;
struct SDL_Texture;

namespace platform::sdl::detail {

struct LoadedTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
};

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// Null when the picture cannot be loaded (logged once per path).
    const LoadedTexture* get(std::string_view path, bool grey);
    /// A magenta and black check: loud on screen, so a missing picture is seen.
    const LoadedTexture& placeholder();
    /// Paths that failed to load, for tests and the log.
    const std::set<std::string, std::less<>>& getMissing() const { return m_missing; }
    std::size_t size() const { return m_plain.size() + m_grey.size(); }
    void clear();

private:
    const LoadedTexture* load(std::string_view path, bool grey);

    SDL_Renderer* m_renderer;
    std::map<std::string, LoadedTexture, std::less<>> m_plain;
    std::map<std::string, LoadedTexture, std::less<>> m_grey;
    std::set<std::string, std::less<>> m_missing;
    LoadedTexture m_placeholder;
};

} // namespace platform::sdl::detail
