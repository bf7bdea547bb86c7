#pragma once
// The SDL2 back end of Renderer. It draws what each node type shows: sprites and sheet frames,
// the widgets' pictures (nine-slice, bars, radial fans, sliders, check boxes), panels' colours,
// labels (outline, shadow, wrap, per-letter colour) and placeholders for missing pictures, and
// clips the children of clipping widgets (scroll views) to their rectangle. Every quad goes
// through SDL_RenderGeometry, so rotation, scale, flips, colour and opacity need no special
// paths, and the software renderer (screenshots, benchmarks) draws the same picture.
//
// It does not own the SDL_Renderer: the window host (or a test's surface) does, and must keep
// it alive for as long as this renderer. Textures are cached by path until clearCaches().
// World space is design units with the origin lower left; the frame scale maps it to pixels.
#include "platform/core/Color.h"
#include "platform/render/Renderer.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace platform {
struct SpriteFrame;
}

namespace platform::sdl {

namespace detail {
class TextureCache;
class TextCache;
struct LoadedTexture;
} // namespace detail

class SdlRenderer : public Renderer {
public:
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void beginFrame(Size frame, float scale) override;
    void drawNode(const Node& node, const DrawState& state) override;
    void beginSubtree(const Node& node, const DrawState& state) override;
    void endSubtree(const Node& node, const DrawState& state) override;
    void endFrame() override;

    /// What beginFrame clears to.
    void setClearColor(Color4B color) { m_clear = color; }
    /// Writes the current target's pixels to a PNG; false and a log line on failure.
    bool savePng(const std::string& file) const;

    /// Geometry calls of the last frame.
    std::size_t getDrawCalls() const { return m_drawCalls; }
    /// Paths of pictures that failed to load (each logged once).
    std::vector<std::string> getMissingTextures() const;
    void clearCaches();

    SDL_Renderer* getSdlRenderer() const { return m_renderer; }

private:
    struct Tint {
        std::uint8_t r, g, b, a;
    };
    struct Quad {
        Vec2 local[4]; ///< node space: lower left, lower right, upper right, upper left
        Vec2 uv[4];    ///< texture pixels, top-left origin
    };

    Tint tint(const DrawState& state, Color4B extra = {255, 255, 255, 255}) const;
    Vec2 toPixel(const Affine& world, Vec2 local) const;
    void drawQuad(const detail::LoadedTexture* tex, const Quad& quad, const Affine& world, Tint tint);
    void drawFan(const detail::LoadedTexture& tex, const std::vector<Vec2>& local, const std::vector<Vec2>& uv,
                 const Affine& world, Tint tint);
    /// The part `pic` (untrimmed picture pixels, origin lower left) of a frame, laid over `dst`
    /// in node space, trims and rotation undone. A frame whose texture is missing draws the
    /// placeholder over dst.
    void drawFramePart(const SpriteFrame& frame, Rect pic, Rect dst, const Affine& world, Tint tint, bool grey,
                       bool flipX = false, bool flipY = false, Size flipBox = {});
    /// A whole picture stretched over dst, or nine-sliced when `nine` is set.
    void drawPicture(const SpriteFrame* frame, const std::string& path, bool nine, Rect center, Rect dst,
                     const Affine& world, Tint tint, bool grey);
    void drawPlaceholder(Rect dst, const Affine& world, Tint tint);
    void fillRect(Rect dst, const Affine& world, Tint tint);
    const detail::LoadedTexture* textureOf(const SpriteFrame& frame, bool grey);

    void drawSprite(const Node& node, const DrawState& state);
    void drawText(const Node& node, const DrawState& state);
    bool drawWidget(const Node& node, const DrawState& state);

    SDL_Renderer* m_renderer;
    std::unique_ptr<detail::TextureCache> m_textures;
    std::unique_ptr<detail::TextCache> m_texts;
    Color4B m_clear{0, 0, 0, 255};
    Size m_frame;
    float m_scale = 1.0f;
    bool m_linear = true;
    std::size_t m_drawCalls = 0;

    struct Clip {
        const Node* node;
        int x, y, w, h;
    };
    std::vector<Clip> m_clips;
    std::vector<SDL_Vertex> m_vertices; // scratch for drawQuad, kept to spare allocations
    std::vector<int> m_indices;
    std::set<std::string, std::less<>> m_missingSlots;
};

} // namespace platform::sdl
