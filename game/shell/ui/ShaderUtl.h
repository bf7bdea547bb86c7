#pragma once
// ShaderUtl (global shaderMgr): switches sprites and widgets between the grey look (buttons that
// cannot be used yet) and the plain one. Greying is only a look: whether the widget still takes
// taps is its caller's business. Switching is idempotent and cheap: the platform draws greyed
// pictures from one cached grey copy of each texture, made once and shared by every user.
#include <memory>

namespace platform {
class Sprite;
namespace ui {
class Widget;
}
} // namespace platform

namespace game {

class ShaderUtl {
public:
    static ShaderUtl& getInstance();

    /// A widget's own pictures (a button's, an image view's) and its plain sprite children.
    void setGray(platform::ui::Widget& widget);
    void setOriginal(platform::ui::Widget& widget);
    void setGraySprite(platform::Sprite& sprite);
    void setOriginalSprite(platform::Sprite& sprite);

private:
    ShaderUtl() = default;
};

/// The one instance, made on first use.
inline ShaderUtl& shaderMgr() { return ShaderUtl::getInstance(); }

} // namespace game
