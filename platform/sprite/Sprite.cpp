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

SpriteFramePtr Sprite::resolveFrame(std::string_view frameOrPath)
{
    if (frameOrPath.empty())
        return nullptr;
    if (auto frame = SpriteFrameCache::getInstance().getSpriteFrame(frameOrPath))
        return frame;
    if (!Files::fileExists(frameOrPath))
        return nullptr;
    const auto size = Files::imageSize(frameOrPath);
    if (!size)
        return nullptr;
    auto texture = std::make_shared<Texture>();
    texture->path = std::string(frameOrPath);
    texture->size = Size(static_cast<float>(size->width), static_cast<float>(size->height));
    auto frame = std::make_shared<SpriteFrame>();
    frame->name = texture->path;
    frame->rect = Rect({0, 0}, texture->size);
    frame->originalSize = texture->size;
    frame->texture = std::move(texture);
    return frame;
}

namespace {

// A file that exists but is no picture was already logged by Files::imageSize.
void logUnresolved(std::string_view frameOrPath)
{
    if (frameOrPath.empty() || !Files::fileExists(frameOrPath))
        logError("sprite: no frame or picture \"" + std::string(frameOrPath) + "\"");
}

} // namespace

std::shared_ptr<Sprite> Sprite::create(std::string_view frameOrPath)
{
    auto frame = resolveFrame(frameOrPath);
    if (!frame) {
        logUnresolved(frameOrPath);
        return nullptr;
    }
    return createWithFrame(std::move(frame));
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
    frame->name = texture ? texture->path : std::string();
    frame->texture = std::move(texture);
    frame->rect = rect;
    frame->originalSize = rect.size;
    return createWithFrame(std::move(frame));
}

bool Sprite::setSpriteFrame(std::string_view frameOrPath)
{
    auto frame = resolveFrame(frameOrPath);
    if (!frame) {
        logUnresolved(frameOrPath);
        return false;
    }
    setSpriteFrame(std::move(frame));
    return true;
}

void Sprite::setSpriteFrame(SpriteFramePtr frame)
{
    m_frame = std::move(frame);
    setContentSize(m_frame ? m_frame->originalSize : Size{});
}

const std::string& Sprite::getTexturePath() const
{
    static const std::string none;
    return m_frame && m_frame->texture ? m_frame->texture->path : none;
}

} // namespace platform
