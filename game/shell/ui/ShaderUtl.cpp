/*
 * Switches pictures between the grey and the plain look by setting a render mode. Widget calls
 * share one helper that sets the widget first and then its child sprites, while sprite calls set
 * the mode directly.
 */
#include "game/shell/ui/ShaderUtl.h"

#include "platform/sprite/Sprite.h"
#include "platform/ui/Widget.h"

namespace game {
namespace {

void setMode(platform::ui::Widget& widget, platform::SpriteRenderMode mode)
{
    widget.setRenderMode(mode);
    for (const auto& child : widget.getChildren()) {
        // Only direct sprite children change: a sprite inside a child panel keeps its mode.
        if (auto* sprite = dynamic_cast<platform::Sprite*>(child.get()))
            sprite->setRenderMode(mode);
    }
}

} // namespace

ShaderUtl& ShaderUtl::getInstance()
{
    static ShaderUtl instance;
    return instance;
}

void ShaderUtl::setGray(platform::ui::Widget& widget)
{
    setMode(widget, platform::SpriteRenderMode::Grey);
}

void ShaderUtl::setOriginal(platform::ui::Widget& widget)
{
    setMode(widget, platform::SpriteRenderMode::Plain);
}

void ShaderUtl::setGraySprite(platform::Sprite& sprite)
{
    sprite.setRenderMode(platform::SpriteRenderMode::Grey);
}

void ShaderUtl::setOriginalSprite(platform::Sprite& sprite)
{
    sprite.setRenderMode(platform::SpriteRenderMode::Plain);
}

} // namespace game
