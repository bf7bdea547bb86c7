#pragma once
// A node that shows one picture: a sheet frame, a file, or a rectangle of a texture (a tile).
// Its content size is the picture's untrimmed size, read from the frame or the file header; no
// pixels are loaded here. It holds its frame (and so the texture) for as long as it shows it,
// whatever the frame cache does meanwhile. Flips and the render mode are drawing flags only:
// they change neither the content size nor hit tests.
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/Node.h"
#include "platform/sprite/SpriteFrame.h"

namespace platform {

/// Grey draws a cached grey copy of the texture (same alpha); Plain draws it as it is.
enum class SpriteRenderMode { Plain, Grey };

class Sprite : public Node {
public:
    /// Anchor (0.5, 0.5), no picture.
    Sprite();

    static std::shared_ptr<Sprite> create();
    /// The cached sheet frame of that name, else the picture file at that game path. Null and
    /// one log line when it is neither.
    static std::shared_ptr<Sprite> create(std::string_view frameOrPath);
    static std::shared_ptr<Sprite> createWithFrame(SpriteFramePtr frame);
    /// A rectangle (pixels, top-left origin) of a texture; reads no file.
    static std::shared_ptr<Sprite> createWithTexture(TexturePtr texture, Rect rect);

    /// As create(): false and a log line (picture unchanged) when it is neither.
    bool setSpriteFrame(std::string_view frameOrPath);
    /// Takes the frame's original size as content size. A null frame clears the picture.
    void setSpriteFrame(SpriteFramePtr frame);
    const SpriteFramePtr& getSpriteFrame() const { return m_frame; }
    /// Empty without a picture.
    const std::string& getTexturePath() const;
    TexturePtr getTexture() const { return m_frame ? m_frame->texture : nullptr; }
    Rect getTextureRect() const { return m_frame ? m_frame->rect : Rect{}; }

    bool isFlippedX() const { return m_flippedX; }
    void setFlippedX(bool flipped) { m_flippedX = flipped; }
    bool isFlippedY() const { return m_flippedY; }
    void setFlippedY(bool flipped) { m_flippedY = flipped; }

    SpriteRenderMode getRenderMode() const { return m_renderMode; }
    void setRenderMode(SpriteRenderMode mode) { m_renderMode = mode; }

    /// The frame a name resolves to, as create() resolves it; null (no log) when none.
    static SpriteFramePtr resolveFrame(std::string_view frameOrPath);

private:
    SpriteFramePtr m_frame;
    bool m_flippedX = false;
    bool m_flippedY = false;
    SpriteRenderMode m_renderMode = SpriteRenderMode::Plain;
};

using SpritePtr = std::shared_ptr<Sprite>;

} // namespace platform
