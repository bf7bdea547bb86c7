#pragma once
// Rendered lines of text: white glyphs (tinted when drawn), one texture per font, size, outline
// and text. Lines not drawn for a while are dropped at the end of a frame, so a changing score
// does not pile up textures. Fonts open by resource path as the widgets measure them
// (FontLibrary::resolve), so drawn and measured text agree.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace platform::sdl::detail {

struct LineTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    std::uint64_t lastUsed = 0;
};

class TextCache {
public:
    /// Frames a line may go undrawn before its texture is dropped.
    static constexpr std::uint64_t kKeepFrames = 120;

    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// Null for an empty line or a font that does not open (logged once per font).
    const LineTexture* line(std::string_view font, int size, int outline, std::string_view text);
    /// Width in pixels of a run of text, as the glyph pass lays it out (letter by letter colour).
    float advance(std::string_view font, int size, std::string_view text);

    void endFrame();
    std::size_t size() const { return m_lines.size(); }
    void clear();

private:
    TTF_Font* font(std::string_view path, int size);

    using LineKey = std::tuple<std::string, int, int, std::string>;
    SDL_Renderer* m_renderer;
    std::map<std::pair<std::string, int>, TTF_Font*> m_fonts;
    std::set<std::string, std::less<>> m_badFonts;
    std::map<LineKey, LineTexture> m_lines;
    std::uint64_t m_frame = 0;
    bool m_ttfReady = false;
};

} // namespace platform::sdl::detail
