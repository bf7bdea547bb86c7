/*
 * Turns a name, a ready frame or a texture rectangle into a SpriteFrame and shows it. Names go
 * through resolve(), which asks the frame cache first and then wraps a picture file in a new frame
 * of its own. The different ways in all end in setSpriteFrame() with a frame, the one place that
 * changes the picture and the content size together.
 */
#include "platform/sprite/Sprite.h"

#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/sprite/SpriteFrameCache.h"

namespace platform {

Sprite::Sprite()
{
    setAnchorPoint({0.5f, 0.5f});
}

std::shared_ptr<Sprite> Sprite::create()
{
    return std::make_shared<Sprite>();
}

namespace {

// `unreadable` tells a file that exists but is no picture: Files::imageSize logged it already.
SpriteFramePtr resolve(std::string_view frameOrPath, bool& unreadable)
{
    unreadable = false;
    if (frameOrPath.empty())
        return nullptr;
    // The cache comes first, so a loaded sheet frame hides a file of the same name.
    if (auto frame = SpriteFrameCache::getInstance().getSpriteFrame(frameOrPath))
        return frame;
    if (!Files::fileExists(frameOrPath))
        return nullptr;
    const auto size = Files::imageSize(frameOrPath);
    if (!size) {
        unreadable = true;
        return nullptr;
    }
    // Each call makes a new Texture, so two sprites of one file share its path but not the object.
    auto texture = std::make_shared<Texture>();
    texture->path = std::string(frameOrPath);
    texture->size = Size(static_cast<float>(size->width), static_cast<float>(size->height));
    auto frame = std::make_shared<SpriteFrame>();
    frame->name = texture->path;
    // A file has no trimming: a 64 x 32 picture gets the rect (0, 0, 64, 32) and the same original
    // size.
    frame->rect = Rect({0, 0}, texture->size);
    frame->originalSize = texture->size;
    // Moved last, because the lines above still read the path and size through it.
    frame->texture = std::move(texture);
    return frame;
}

SpriteFramePtr resolveLogged(std::string_view frameOrPath)
{
    bool unreadable = false;
    auto frame = resolve(frameOrPath, unreadable);
    // An unreadable picture has its log line already, so only a name that leads nowhere is logged
    // here.
    if (!frame && !unreadable)
        logError("sprite: no frame or picture \"" + std::string(frameOrPath) + "\"");
    return frame;
}

} // namespace

SpriteFramePtr Sprite::resolveFrame(std::string_view frameOrPath)
{
    bool unreadable = false;
    return resolve(frameOrPath, unreadable);
}

std::shared_ptr<Sprite> Sprite::create(std::string_view frameOrPath)
{
    auto frame = resolveLogged(frameOrPath);
    return frame ? createWithFrame(std::move(frame)) : nullptr;
}

std::shared_ptr<Sprite> Sprite::createWithFrame(SpriteFramePtr frame)
{
    auto sprite = create();
    sprite->setSpriteFrame(std::move(frame));
    return sprite;
}

std::shared_ptr<Sprite> Sprite::createWithTexture(TexturePtr texture, Rect rect)
{
    auto frame = std::make_shared<SpriteFrame>();
    // The path is read before the next line moves the texture away.
    frame->name = texture ? texture->path : std::string();
    frame->texture = std::move(texture);
    frame->rect = rect;
    frame->originalSize = rect.size;
    return createWithFrame(std::move(frame));
}

bool Sprite::setSpriteFrame(std::string_view frameOrPath)
{
    auto frame = resolveLogged(frameOrPath);
    // Leaving before anything is assigned keeps the old picture and size.
    if (!frame)
        return false;
    setSpriteFrame(std::move(frame));
    return true;
}

void Sprite::setSpriteFrame(SpriteFramePtr frame)
{
    m_frame = std::move(frame);
    // Reads m_frame and not the parameter, which was moved from just above.
    setContentSize(m_frame ? m_frame->originalSize : Size{});
}

const std::string& Sprite::getTexturePath() const
{
    // Static, so the returned reference stays valid when there is no picture.
    static const std::string none;
    return m_frame && m_frame->texture ? m_frame->texture->path : none;
}

} // namespace platform
