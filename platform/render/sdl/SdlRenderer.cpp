/*
 * Draws a scene through SDL's geometry calls. drawNode() picks a path by the node's type;
 * pictures, fills and text end in drawQuad(), radial progress in drawFan(). Nodes use design units
 * with y up, the window uses pixels with y down, and toPixel() converts between them with the
 * scale and height that beginFrame() stored. beginSubtree() and endSubtree() keep a stack of clips
 * whose top both drawing methods check. Textures come from two caches, and a picture that is
 * missing is logged once and shown as a placeholder.
 */
#include "platform/render/sdl/SdlRenderer.h"

#include "platform/core/Log.h"
#include "platform/render/sdl/detail/TextCache.h"
#include "platform/render/sdl/detail/TextureCache.h"
#include "platform/sprite/Sprite.h"
#include "platform/tilemap/TileLayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LoadingBar.h"
#include "platform/ui/NineSlice.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadialProgress.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Utf8.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace platform::sdl {
namespace {

// Multiplies two channels as fractions of 255, rounded to the nearest: 255 leaves the other value
// as it is, and 128 times 128 gives 64.
std::uint8_t mul(std::uint8_t a, std::uint8_t b) { return std::uint8_t((unsigned(a) * b + 127) / 255); }

// Where a frame's trimmed pixels sit in its untrimmed picture (origin lower left).
Rect trimmedRect(const SpriteFrame& frame, Size shown)
{
    // The offset runs between the two centres. An original of 100 x 80 with 60 x 40 shown and
    // offset (5, -10) gives a rectangle at (25, 10). A frame without an original size counts as
    // untrimmed.
    Size orig = frame.originalSize;
    if (orig.width <= 0.0f || orig.height <= 0.0f)
        orig = shown;
    return {(orig.width - shown.width) / 2.0f + frame.offset.x, (orig.height - shown.height) / 2.0f + frame.offset.y,
            shown.width, shown.height};
}

// Texture pixel (top-left origin) of a point of the untrimmed picture.
Vec2 textureUv(const SpriteFrame& frame, Rect trimmed, Rect inTexture, Vec2 pic)
{
    const float tx = pic.x - trimmed.origin.x;
    const float ty = pic.y - trimmed.origin.y;
    // Moving right in the picture moves down in the texture, and moving up moves right. A 60 x 40
    // picture fills 40 x 60 in the sheet, with its lower left corner at the top left there.
    if (frame.rotated) // stored turned clockwise: the picture's left edge is the texture's top
        return {inTexture.origin.x + ty, inTexture.origin.y + tx};
    // Texture rows run downwards, so the height is turned over: the picture's bottom edge lands on
    // the last row.
    return {inTexture.origin.x + tx, inTexture.origin.y + (trimmed.size.height - ty)};
}

Size pictureSize(const SpriteFrame& frame, Size shown)
{
    return frame.originalSize.width > 0.0f && frame.originalSize.height > 0.0f ? frame.originalSize : shown;
}

} // namespace

// The SDL renderer is only borrowed: the destructor does not destroy it, and it must stay valid
// while this object draws.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer)
    : m_renderer(renderer),
      m_textures(std::make_unique<detail::TextureCache>(renderer)),
      m_texts(std::make_unique<detail::TextCache>(renderer))
{
}

// Defined here, where both cache types are complete, as unique_ptr needs them to be when it
// deletes.
SdlRenderer::~SdlRenderer() = default;

void SdlRenderer::beginFrame(Size frame, float scale)
{
    m_frame = frame;
    // The scale must not be 0, because drawPicture() divides by it.
    m_scale = scale > 0.0f ? scale : 1.0f;
    m_drawCalls = 0;
    m_clips.clear();
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_renderer, m_clear.r, m_clear.g, m_clear.b, m_clear.a);
    SDL_RenderClear(m_renderer);
}

void SdlRenderer::endFrame()
{
    m_clips.clear();
    SDL_RenderSetClipRect(m_renderer, nullptr);
    m_texts->endFrame();
}

void SdlRenderer::beginSubtree(const Node& node, const DrawState& state)
{
    const auto* widget = dynamic_cast<const ui::Widget*>(&node);
    // Only clipping widgets push an entry, so endSubtree() has to find out whether its node did.
    if (!widget || !widget->isClippingEnabled())
        return;
    const Size s = node.getContentSize();
    const Rect world = state.world.apply(Rect(0.0f, 0.0f, s.width, s.height));
    // Rounds outwards, so pixels the widget covers in part stay visible. The y axis turns over: in
    // a 600-pixel-high frame at scale 2, world heights 50 to 100 become rows 400 to 500.
    int x0 = int(std::floor(world.getMinX() * m_scale));
    int x1 = int(std::ceil(world.getMaxX() * m_scale));
    int y0 = int(std::floor(m_frame.height - world.getMaxY() * m_scale));
    int y1 = int(std::ceil(m_frame.height - world.getMinY() * m_scale));
    if (!m_clips.empty()) {
        // The top entry is already cut to all clips around it, so meeting that one alone is
        // enough.
        const Clip& outer = m_clips.back();
        x0 = std::max(x0, outer.x);
        y0 = std::max(y0, outer.y);
        x1 = std::min(x1, outer.x + outer.w);
        y1 = std::min(y1, outer.y + outer.h);
    }
    // Clips that do not meet give a negative width, stored as 0: 150 to 200 inside 0 to 100 leaves
    // x0 = 150 and x1 = 100.
    const Clip clip{&node, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    m_clips.push_back(clip);
    // SDL reads an empty rectangle as "no clipping"; an empty clip is kept by skipping draws.
    if (clip.w > 0 && clip.h > 0) {
        const SDL_Rect r{clip.x, clip.y, clip.w, clip.h};
        SDL_RenderSetClipRect(m_renderer, &r);
    }
}

void SdlRenderer::endSubtree(const Node& node, const DrawState&)
{
    // This runs for unclipped nodes too. Without the comparison, a plain child would remove the
    // clip of its parent while siblings are still to be drawn.
    if (m_clips.empty() || m_clips.back().node != &node)
        return;
    m_clips.pop_back();
    // SDL cannot hold an empty outer clip, so its clipping is switched off and the checks in
    // drawQuad() and drawFan() hide the nodes instead.
    if (m_clips.empty() || m_clips.back().w <= 0 || m_clips.back().h <= 0) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
    } else {
        const Clip& c = m_clips.back();
        const SDL_Rect r{c.x, c.y, c.w, c.h};
        SDL_RenderSetClipRect(m_renderer, &r);
    }
}

SdlRenderer::Tint SdlRenderer::tint(const DrawState& state, Color4B extra) const
{
    return {mul(state.color.r, extra.r), mul(state.color.g, extra.g), mul(state.color.b, extra.b),
            mul(state.opacity, extra.a)};
}

Vec2 SdlRenderer::toPixel(const Affine& world, Vec2 local) const
{
    const Vec2 w = world.apply(local);
    // World heights grow upwards and rows downwards: at scale 2 in a 600-pixel-high frame, (10,
    // 50) becomes (20, 500).
    return {w.x * m_scale, m_frame.height - w.y * m_scale};
}

void SdlRenderer::drawQuad(const detail::LoadedTexture* tex, const Quad& quad, const Affine& world, Tint t)
{
    // This is the check that beginSubtree() counts on when a clip is empty.
    if (t.a == 0 || (!m_clips.empty() && (m_clips.back().w <= 0 || m_clips.back().h <= 0)))
        return;
    // Quads carry texture coordinates in pixels and SDL wants fractions of the size. The fallback
    // of 1 avoids a division by zero and serves quads without a texture.
    const float tw = tex && tex->width > 0 ? float(tex->width) : 1.0f;
    const float th = tex && tex->height > 0 ? float(tex->height) : 1.0f;
    Vec2 corner[4];
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (int i = 0; i < 4; ++i) {
        corner[i] = toPixel(world, quad.local[i]);
        minX = std::min(minX, corner[i].x);
        maxX = std::max(maxX, corner[i].x);
        minY = std::min(minY, corner[i].y);
        maxY = std::max(maxY, corner[i].y);
    }
    // SDL 2.26's software rasteriser can crash on single triangles spanning most of a large
    // frame; a grid of pieces no wider than kMaxSpan pixels draws the same picture safely.
    constexpr float kMaxSpan = 384.0f;
    // A quad 1000 pixels wide and 200 high gets 1000 / 384 rounded up, so n = 3 and a 3 x 3 grid.
    // The upper bound of 16 keeps the grid to 289 points; past 6144 pixels the pieces grow wider
    // than kMaxSpan.
    const int n = std::clamp(int(std::ceil(std::max(maxX - minX, maxY - minY) / kMaxSpan)), 1, 16);
    m_vertices.clear();
    m_indices.clear();
    for (int j = 0; j <= n; ++j) {
        const float fy = float(j) / float(n);
        for (int i = 0; i <= n; ++i) {
            const float fx = float(i) / float(n);
            // Bilinear over the corners: lower left, lower right, upper right, upper left.
            auto mix = [&](Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
                const Vec2 bottom = a + (b - a) * fx;
                const Vec2 top = d + (c - d) * fx;
                return bottom + (top - bottom) * fy;
            };
            Vec2 p = mix(corner[0], corner[1], corner[2], corner[3]);
            if (n > 1 && i > 0 && i < n)
                p.x = std::round(p.x); // inner seams on whole pixels: the blits of neighbouring
            if (n > 1 && j > 0 && j < n) // pieces then meet without a gap
                p.y = std::round(p.y);
            // Texture coordinates follow the same grid but are not rounded.
            const Vec2 uv = mix(quad.uv[0], quad.uv[1], quad.uv[2], quad.uv[3]);
            SDL_Vertex v;
            v.position = SDL_FPoint{p.x, p.y};
            v.color = SDL_Color{t.r, t.g, t.b, t.a};
            v.tex_coord = SDL_FPoint{uv.x / tw, uv.y / th};
            m_vertices.push_back(v);
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Points lie row by row, n + 1 to a row. For n = 3, j = 1 and i = 2 the corners are bl
            // 6, br 7, tl 10 and tr 11. The two triangles share the edge from tl to br.
            const int bl = j * (n + 1) + i;
            const int br = bl + 1;
            const int tl = bl + n + 1;
            const int tr = tl + 1;
            m_indices.insert(m_indices.end(), {tl, tr, br, tl, br, bl});
        }
    }
    SDL_Texture* texture = tex ? tex->texture : nullptr;
    if (texture)
        SDL_SetTextureScaleMode(texture, m_linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    // The software renderer also turns each pair of triangles forming a rectangle into a blit,
    // which cannot show a picture turned on the screen or in its sheet: such quads go one
    // triangle at a time.
    auto flat = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    // Comparing the bottom and left edges is enough to find a turn. A frame stored turned fails on
    // its texture coordinates even when the node itself is upright, while a mirrored one passes.
    const bool upright = flat(corner[0].y, corner[1].y) && flat(corner[0].x, corner[3].x) &&
                         flat(quad.uv[0].y, quad.uv[1].y) && flat(quad.uv[0].x, quad.uv[3].x);
    const int vertexCount = int(m_vertices.size());
    if (upright || !texture) {
        SDL_RenderGeometry(m_renderer, texture, m_vertices.data(), vertexCount, m_indices.data(), int(m_indices.size()));
        ++m_drawCalls;
        return;
    }
    // Each step takes the three indices of one triangle, so a 3 x 3 grid costs 18 draw calls
    // instead of one.
    for (std::size_t k = 0; k < m_indices.size(); k += 3) {
        SDL_RenderGeometry(m_renderer, texture, m_vertices.data(), vertexCount, m_indices.data() + k, 3);
        ++m_drawCalls;
    }
}

// Draws a polygon as triangles that all start at the first point, which must therefore see the
// whole outline. uv must have an entry for each point of local, in pixels of the texture.
void SdlRenderer::drawFan(const detail::LoadedTexture& tex, const std::vector<Vec2>& local,
                          const std::vector<Vec2>& uv, const Affine& world, Tint t)
{
    if (local.size() < 3 || t.a == 0 || (!m_clips.empty() && (m_clips.back().w <= 0 || m_clips.back().h <= 0)))
        return;
    std::vector<SDL_Vertex> v(local.size());
    const float tw = tex.width > 0 ? float(tex.width) : 1.0f;
    const float th = tex.height > 0 ? float(tex.height) : 1.0f;
    for (std::size_t i = 0; i < local.size(); ++i) {
        const Vec2 p = toPixel(world, local[i]);
        v[i].position = SDL_FPoint{p.x, p.y};
        v[i].color = SDL_Color{t.r, t.g, t.b, t.a};
        v[i].tex_coord = SDL_FPoint{uv[i].x / tw, uv[i].y / th};
    }
    std::vector<int> indices;
    // Five points give the triangles (0, 1, 2), (0, 2, 3) and (0, 3, 4).
    for (std::size_t i = 1; i + 1 < local.size(); ++i) {
        indices.push_back(0);
        indices.push_back(int(i));
        indices.push_back(int(i + 1));
    }
    SDL_SetTextureScaleMode(tex.texture, m_linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_RenderGeometry(m_renderer, tex.texture, v.data(), int(v.size()), indices.data(), int(indices.size()));
    ++m_drawCalls;
}

const detail::LoadedTexture* SdlRenderer::textureOf(const SpriteFrame& frame, bool grey)
{
    if (!frame.texture || frame.texture->path.empty()) {
        const std::string key = "(no picture) " + frame.name;
        // insert() reports true only the first time, so a frame drawn again and again is logged
        // once. The prefix in the key sets these entries apart from picture paths in the same set.
        if (m_missingSlots.insert(key).second)
            logError("frame " + (frame.name.empty() ? std::string("without a name") : frame.name) +
                     ": names no picture; drawing a placeholder");
        // Null tells the caller to draw the placeholder.
        return nullptr;
    }
    return m_textures->get(frame.texture->path, grey);
}

void SdlRenderer::drawPlaceholder(Rect dst, const Affine& world, Tint t)
{
    // A missing picture often leaves its node without a size. The placeholder then becomes a 40 x
    // 40 square around the origin: at (100, 50) it starts at (80, 30).
    if (dst.size.width <= 0.0f || dst.size.height <= 0.0f)
        dst = Rect(dst.origin.x - 20.0f, dst.origin.y - 20.0f, 40.0f, 40.0f);
    const detail::LoadedTexture& tex = m_textures->placeholder();
    if (!tex.texture)
        return;
    const float x0 = dst.getMinX(), x1 = dst.getMaxX(), y0 = dst.getMinY(), y1 = dst.getMaxY();
    const float side = float(tex.width);
    // The lower corners take the texture's last row and the upper ones its first, because the two
    // y axes run opposite ways.
    const Quad q{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {{0, side}, {side, side}, {side, 0}, {0, 0}}};
    // drawQuad() reads the filter from m_linear. The old value is put back because the caller may
    // itself have switched smoothing off.
    const bool linear = m_linear;
    m_linear = false;
    // Only the opacity is passed on: the placeholder fades with its node but is not coloured by
    // it.
    drawQuad(&tex, q, world, Tint{255, 255, 255, t.a});
    m_linear = linear;
}

void SdlRenderer::fillRect(Rect dst, const Affine& world, Tint t)
{
    const float x0 = dst.getMinX(), x1 = dst.getMaxX(), y0 = dst.getMinY(), y1 = dst.getMaxY();
    const Quad q{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {}};
    drawQuad(nullptr, q, world, t);
}

// Draws the part pic of the untrimmed picture, measured from its lower left corner, into dst in
// the node's own coordinates. flipBox is the area to mirror within and matters only when a flip is
// asked for.
void SdlRenderer::drawFramePart(const SpriteFrame& frame, Rect pic, Rect dst, const Affine& world, Tint t, bool grey,
                                bool flipX, bool flipY, Size flipBox)
{
    if (pic.size.width <= 0.0f || pic.size.height <= 0.0f || dst.size.width <= 0.0f || dst.size.height <= 0.0f)
        return;
    const detail::LoadedTexture* tex = textureOf(frame, grey);
    if (!tex) {
        drawPlaceholder(dst, world, t);
        return;
    }
    Rect inTexture = frame.rect;
    // A frame without a rectangle stands for the whole texture.
    if (inTexture.size.width <= 0.0f || inTexture.size.height <= 0.0f)
        inTexture = Rect(0.0f, 0.0f, float(tex->width), float(tex->height));
    const Size shown = frame.rotated ? Size(inTexture.size.height, inTexture.size.width) : inTexture.size;
    const Rect trimmed = trimmedRect(frame, frame.rect.size.width > 0.0f ? frame.rect.size : shown);
    // Only the part of `pic` that has pixels: trimmed-away margins draw nothing.
    const float ix0 = std::max(pic.getMinX(), trimmed.getMinX());
    const float ix1 = std::min(pic.getMaxX(), trimmed.getMaxX());
    const float iy0 = std::max(pic.getMinY(), trimmed.getMinY());
    const float iy1 = std::min(pic.getMaxY(), trimmed.getMaxY());
    // Happens when the part lies wholly in a trimmed margin, as an outer patch of a nine-slice
    // can.
    if (ix1 <= ix0 || iy1 <= iy0)
        return;
    // Cutting the part also cuts its target, so the margins keep their space. A picture 100 wide
    // drawn 200 wide has kx = 2, and pixels from 25 to 85 land at 50 to 170.
    const float kx = dst.size.width / pic.size.width;
    const float ky = dst.size.height / pic.size.height;
    const float dx0 = dst.origin.x + (ix0 - pic.origin.x) * kx;
    const float dx1 = dst.origin.x + (ix1 - pic.origin.x) * kx;
    const float dy0 = dst.origin.y + (iy0 - pic.origin.y) * ky;
    const float dy1 = dst.origin.y + (iy1 - pic.origin.y) * ky;
    Quad q{{{dx0, dy0}, {dx1, dy0}, {dx1, dy1}, {dx0, dy1}},
           {textureUv(frame, trimmed, inTexture, {ix0, iy0}), textureUv(frame, trimmed, inTexture, {ix1, iy0}),
            textureUv(frame, trimmed, inTexture, {ix1, iy1}), textureUv(frame, trimmed, inTexture, {ix0, iy1})}};
    // Only the positions are mirrored; each corner keeps its texture point, which turns the
    // picture over together with its margins. In a box 100 wide, edges at 25 and 85 go to 75 and
    // 15.
    for (Vec2& p : q.local) {
        if (flipX)
            p.x = flipBox.width - p.x;
        if (flipY)
            p.y = flipBox.height - p.y;
    }
    drawQuad(tex, q, world, t);
}

void SdlRenderer::drawPicture(const SpriteFrame* frame, const std::string& path, bool nine, Rect center, Rect dst,
                              const Affine& world, Tint t, bool grey)
{
    // A path without a frame is a picture that failed to load. With neither, the slot is simply
    // unused and nothing is drawn.
    if (!frame) {
        if (!path.empty())
            drawPlaceholder(dst, world, t);
        return;
    }
    const Size picture = pictureSize(*frame, frame->rect.size);
    if (!nine) {
        drawFramePart(*frame, Rect(0.0f, 0.0f, picture.width, picture.height), dst, world, t, grey);
        return;
    }
    // Under a scale the patch edges fall between pixels, and the software renderer blits each
    // upright patch to a rectangle whose position and size it rounds apart: two neighbours could
    // leave a pixel column between them. On an upright transform every edge goes to a whole
    // pixel, so each patch starts exactly where its neighbour ends.
    const bool upright = std::fabs(world.b) < 1e-6f && std::fabs(world.c) < 1e-6f && world.a != 0.0f && world.d != 0.0f;
    auto snap = [&](float local, float k, float offset) {
        if (!upright)
            return local;
        // Goes to window pixels, rounds, and comes back to local units. With k = 1, offset 0.3 and
        // scale 1.5, local 10 lies at pixel 15.45 and returns as 9.7, which is pixel 15. The
        // division by k is why upright demands a non-zero world.a and world.d.
        return (std::round((k * local + offset) * m_scale) / m_scale - offset) / k;
    };
    for (const ui::NineSlicePatch& patch : ui::nineSlice(picture, center, dst.size)) {
        const float x0 = snap(dst.origin.x + patch.target.getMinX(), world.a, world.tx);
        const float x1 = snap(dst.origin.x + patch.target.getMaxX(), world.a, world.tx);
        const float y0 = snap(dst.origin.y + patch.target.getMinY(), world.d, world.ty);
        const float y1 = snap(dst.origin.y + patch.target.getMaxY(), world.d, world.ty);
        // A patch thinner than a pixel may round to no width at all; drawFramePart() then leaves
        // it out.
        const Rect target(std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0));
        drawFramePart(*frame, patch.source, target, world, t, grey);
    }
}

void SdlRenderer::drawSprite(const Node& node, const DrawState& state)
{
    // The cast relies on drawNode() having tested the type.
    const auto& sprite = static_cast<const Sprite&>(node);
    const SpriteFramePtr& frame = sprite.getSpriteFrame();
    if (!frame)
        return;
    const Size s = node.getContentSize();
    const Size picture = pictureSize(*frame, frame->rect.size);
    // Tiles sit on whole pixels and stay crisp unless their layer asks for smoothing.
    const auto* layer = dynamic_cast<const TileLayer*>(node.getParent());
    m_linear = !layer || layer->isLinearFiltering();
    drawFramePart(*frame, Rect(0.0f, 0.0f, picture.width, picture.height), Rect(0.0f, 0.0f, s.width, s.height),
                  state.world, tint(state), sprite.getRenderMode() == SpriteRenderMode::Grey, sprite.isFlippedX(),
                  sprite.isFlippedY(), s);
    // Later nodes share this setting, so a crisp tile must not leave it switched off for them.
    m_linear = true;
}

void SdlRenderer::drawText(const Node& node, const DrawState& state)
{
    const auto& text = static_cast<const ui::Text&>(node);
    const auto& lines = text.getLines();
    if (lines.empty())
        return;
    const Size box = node.getContentSize();
    const float outline = float(text.getOutlineSize());
    const float pitch = text.getLineHeight();
    const Color4B color = text.getTextColor();
    const Color3B plain(color.r, color.g, color.b);
    // Becomes true once a letter has a colour other than the text's own. Only then are lines drawn
    // letter by letter, which takes a quad for each letter.
    bool lettered = false;
    for (std::size_t i = 0; i < text.getLetterCount() && !lettered; ++i)
        lettered = text.getLetterColor(i).value_or(plain) != plain;

    const std::string& font = text.getFontName();
    const int size = text.getFontSize();
    const std::string& whole = text.getString();
    std::size_t cursor = 0; // bytes of the whole text consumed by earlier lines
    std::size_t letter = 0; // letters before the cursor
    // Places a line's texture with its lower left corner at (x, y). Wrapping it as a LoadedTexture
    // sends text through the same clipping and splitting as pictures.
    auto put = [&](const detail::LineTexture& tex, float x, float y, Tint t) {
        const float w = float(tex.width), h = float(tex.height);
        const Quad q{{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, {{0, h}, {w, h}, {w, 0}, {0, 0}}};
        detail::LoadedTexture lt{tex.texture, tex.width, tex.height};
        drawQuad(&lt, q, state.world, t);
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        // Left and right alignment keep room for the outline. In a box 200 wide with outline 2, a
        // line of 120 starts at 2, at 40 when centred, or at 78 on the right.
        float x = outline;
        if (text.getTextHorizontalAlignment() == ui::TextHAlignment::Center)
            x = (box.width - line.width) / 2.0f;
        else if (text.getTextHorizontalAlignment() == ui::TextHAlignment::Right)
            x = box.width - outline - line.width;
        // Lines are counted down from the top of the box. With height 100, outline 2 and pitch 30,
        // the third line's top is at 38.
        const float top = box.height - outline - float(i) * pitch;
        const detail::LineTexture* fill = m_texts->line(font, size, 0, line.text);
        // The cursor stays where it is, so the next line found in the text counts the skipped
        // letters as part of its gap.
        if (!fill)
            continue;
        const float y = top - float(fill->height);
        // Shadow, outline and letters are drawn in this order because each covers the one before.
        if (text.isShadowEnabled()) {
            const Vec2 off = text.getShadowOffset();
            put(*fill, x + off.x, y + off.y, tint(state, text.getShadowColor()));
        }
        if (outline > 0.0f) {
            // The ring starts an outline's width further left and lower than the letters it
            // surrounds.
            if (const auto* ring = m_texts->line(font, size, text.getOutlineSize(), line.text))
                put(*ring, x - outline, y - outline, tint(state, text.getOutlineColor()));
        }
        // Letters between lines (a break's space or newline) are skipped to keep the indices.
        const std::size_t at = whole.find(line.text, cursor);
        // A line that does not occur in the text as it stands has no known letter indices, so it
        // is drawn in the plain colour.
        if (!lettered || at == std::string::npos) {
            put(*fill, x, y, tint(state, color));
            continue;
        }
        // For "ab cd" broken into "ab" and "cd", the first line leaves the cursor and the letter
        // count at 2. The second is found at 3, the gap holds one letter, and so 'c' gets index 3.
        letter += ui::utf8Length(std::string_view(whole).substr(cursor, at - cursor));
        std::size_t prefix = 0;
        for (std::string_view ch : ui::utf8Chars(line.text)) {
            const Color3B c = text.getLetterColor(letter).value_or(plain);
            if (const auto* glyph = m_texts->line(font, size, 0, ch)) {
                // The position comes from measuring all the text before the letter, so a letter
                // without a texture still leaves its space.
                const float gx = x + m_texts->advance(font, size, std::string_view(line.text).substr(0, prefix));
                put(*glyph, gx, y, tint(state, Color4B(c, color.a)));
            }
            // The prefix counts bytes and the index counts letters: a two-byte UTF-8 character
            // moves them by 2 and by 1.
            prefix += ch.size();
            ++letter;
        }
        cursor = at + line.text.size();
    }
}

// Returns false only for a node that is no widget. A widget that draws nothing still gives true,
// which keeps drawNode() from trying it as a sprite.
bool SdlRenderer::drawWidget(const Node& node, const DrawState& state)
{
    const auto* widget = dynamic_cast<const ui::Widget*>(&node);
    if (!widget)
        return false;
    const Size s = node.getContentSize();
    const Rect box(0.0f, 0.0f, s.width, s.height);
    const bool grey = widget->getRenderMode() == SpriteRenderMode::Grey;
    const Tint t = tint(state);
    auto picture = [&](const ui::ImageSlot& slot, bool nine, Rect center, Rect dst) {
        // The set remembers each reported path, so a missing picture does not fill the log frame
        // after frame.
        if (!slot.frame && !slot.path.empty() && m_missingSlots.insert(slot.path).second)
            logError("picture " + slot.path + ": not loaded; drawing a placeholder");
        drawPicture(slot.frame.get(), slot.path, nine, center, dst, state.world, t, grey);
    };
    // Draws a slot at its own size around a point, for parts that must not stretch with the
    // widget.
    auto centred = [&](const ui::ImageSlot& slot, Vec2 at) {
        const Size p = slot.size();
        picture(slot, false, {}, Rect(at.x - p.width / 2.0f, at.y - p.height / 2.0f, p.width, p.height));
    };

    // The first type that matches wins, so a class derived from another one in this chain has to
    // be tested before its base.
    if (dynamic_cast<const ui::Text*>(widget)) {
        drawText(node, state);
    } else if (const auto* button = dynamic_cast<const ui::Button*>(widget)) {
        picture(button->getCurrentImage(), button->isScale9Enabled(), button->getCapInsets(), box);
    } else if (const auto* check = dynamic_cast<const ui::CheckBox*>(widget)) {
        const bool enabled = check->isEnabled();
        // Disabled wins over highlighted, and a state without a picture of its own falls back to
        // the normal one.
        const ui::ImageSlot* back = &check->getBackgroundImage();
        if (!enabled && !check->getBackgroundDisabledImage().empty())
            back = &check->getBackgroundDisabledImage();
        else if (check->isHighlighted() && !check->getBackgroundSelectedImage().empty())
            back = &check->getBackgroundSelectedImage();
        picture(*back, false, {}, box);
        if (check->isSelected()) {
            const bool off = !enabled && !check->getCrossDisabledImage().empty();
            centred(off ? check->getCrossDisabledImage() : check->getCrossImage(), {s.width / 2.0f, s.height / 2.0f});
        }
    } else if (const auto* slider = dynamic_cast<const ui::Slider*>(widget)) {
        picture(slider->getBarImage(), false, {}, box);
        // The same share is cut from the picture and from the box, so the fill is revealed rather
        // than squeezed: at 30 of 100 the left 30 percent of the picture covers the left 30
        // percent of the bar.
        const float f = float(slider->getPercent()) / float(slider->getMaxPercent());
        const ui::ImageSlot& fill = slider->getProgressBarImage();
        if (fill.frame && f > 0.0f) {
            const Size p = pictureSize(*fill.frame, fill.frame->rect.size);
            drawFramePart(*fill.frame, Rect(0.0f, 0.0f, p.width * f, p.height), Rect(0.0f, 0.0f, s.width * f, s.height),
                          state.world, t, grey);
        }
        const ui::ImageSlot* ball = &slider->getBallImage();
        if (!slider->isEnabled() && !slider->getBallDisabledImage().empty())
            ball = &slider->getBallDisabledImage();
        else if (slider->isHighlighted() && !slider->getBallPressedImage().empty())
            ball = &slider->getBallPressedImage();
        // Drawn last, so the ball lies over both the bar and the fill.
        centred(*ball, slider->getBallPosition());
    } else if (const auto* bar = dynamic_cast<const ui::LoadingBar*>(widget)) {
        const ui::ImageSlot& slot = bar->getImage();
        const Rect fill = bar->getFillRect();
        if (!slot.frame) {
            // Without a frame the placeholder covers the whole bar, whatever its fill.
            picture(slot, false, {}, box);
        } else if (bar->getCapInsets().enabled) {
            // With caps the whole picture is fitted to the filled part, so its ends keep their
            // shape. Without them the picture is cropped below.
            picture(slot, true, bar->getCapInsets().center, fill);
        } else if (fill.size.width > 0.0f) {
            const Size p = pictureSize(*slot.frame, slot.frame->rect.size);
            const float f = fill.size.width / std::max(1e-6f, s.width);
            // A bar that fills from the right shows the right end of its picture: with a width of
            // 200 and f = 0.25, the part from 150 to 200.
            const float px = bar->getDirection() == ui::LoadingBar::Direction::Left ? 0.0f : p.width * (1.0f - f);
            drawFramePart(*slot.frame, Rect(px, 0.0f, p.width * f, p.height), fill, state.world, t, grey);
        }
    } else if (const auto* radial = dynamic_cast<const ui::RadialProgress*>(widget)) {
        const ui::ImageSlot& slot = radial->getImage();
        const std::vector<Vec2> fan = radial->getFillPolygon();
        // The texture is fetched here because drawFan() needs it directly. Null covers both a slot
        // without a frame and a picture that did not load.
        const detail::LoadedTexture* tex = slot.frame ? textureOf(*slot.frame, grey) : nullptr;
        if (!tex) {
            picture(slot, false, {}, box);
        } else if (!fan.empty() && s.width > 0.0f && s.height > 0.0f) {
            const SpriteFrame& frame = *slot.frame;
            Rect inTexture = frame.rect;
            if (inTexture.size.width <= 0.0f)
                inTexture = Rect(0.0f, 0.0f, float(tex->width), float(tex->height));
            const Size shown = frame.rotated ? Size(inTexture.size.height, inTexture.size.width) : inTexture.size;
            const Rect trimmed = trimmedRect(frame, shown);
            const Size p = pictureSize(frame, shown);
            std::vector<Vec2> uv;
            // The polygon is in the node's units and the lookup wants the picture's: on a node 50
            // wide with a picture 100 wide, x = 25 reads the picture at 50.
            for (const Vec2& v : fan)
                uv.push_back(textureUv(frame, trimmed, inTexture, {v.x / s.width * p.width, v.y / s.height * p.height}));
            drawFan(*tex, fan, uv, state.world, t);
        }
    } else if (const auto* panel = dynamic_cast<const ui::Panel*>(widget)) {
        // The colour is drawn first, so it lies under the background picture and shows through its
        // clear parts.
        if (panel->getBackGroundColorType() == ui::BackGroundColorType::Solid)
            fillRect(box, state.world, tint(state, Color4B(panel->getBackGroundColor(), panel->getBackGroundColorOpacity())));
        const ui::ImageSlot& bg = panel->getBackGroundImage();
        if (!bg.empty())
            picture(bg, panel->getBackGroundImageCapInsets().enabled, panel->getBackGroundImageCapInsets().center, box);
    } else if (const auto* image = dynamic_cast<const ui::ImageView*>(widget)) {
        picture(image->getImage(), image->isScale9Enabled(), image->getCapInsets(), box);
    }
    // A text field shows itself through its label child; a plain widget draws nothing.
    return true;
}

void SdlRenderer::drawNode(const Node& node, const DrawState& state)
{
    // Leaving here also means that an invisible node does not look up its textures or log missing
    // ones.
    if (state.opacity == 0)
        return;
    if (drawWidget(node, state))
        return;
    if (dynamic_cast<const Sprite*>(&node))
        drawSprite(node, state);
}

// Reads back what has been drawn so far, so it must run before the frame is presented; SDL does
// not promise the back buffer's content afterwards.
bool SdlRenderer::savePng(const std::string& file) const
{
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(m_renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        logError("screenshot " + file + ": no frame to read (" + SDL_GetError() + ")");
        return false;
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!shot) {
        logError("screenshot " + file + ": " + SDL_GetError());
        return false;
    }
    // The surface has the format asked for here, so the rows fit its pixels and pitch exactly.
    // From this point a failure only clears ok, and the surface is freed on every path.
    bool ok = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0;
    if (!ok)
        logError("screenshot " + file + ": cannot read the frame (" + SDL_GetError() + ")");
    if (ok && IMG_SavePNG(shot, file.c_str()) != 0) {
        logError("screenshot " + file + ": cannot write (" + IMG_GetError() + ")");
        ok = false;
    }
    SDL_FreeSurface(shot);
    return ok;
}

std::vector<std::string> SdlRenderer::getMissingTextures() const
{
    // Joins the paths the texture cache could not supply with the slots and frames noted while
    // drawing. A path known to both is listed once.
    std::vector<std::string> out(m_textures->getMissing().begin(), m_textures->getMissing().end());
    for (const std::string& path : m_missingSlots)
        if (!m_textures->getMissing().contains(path))
            out.push_back(path);
    std::sort(out.begin(), out.end());
    return out;
}

void SdlRenderer::clearCaches()
{
    m_textures->clear();
    m_texts->clear();
    // Forgetting the reports lets a picture that is still missing be logged again on its next
    // draw.
    m_missingSlots.clear();
}

} // namespace platform::sdl
