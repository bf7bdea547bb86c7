#pragma once
// ui: the game's widget and icon factories, text and colour helpers and small actions, so every
// screen builds the same pieces the same way. Sizes and positions are design units. Pictures
// that are missing log one line (the platform's loaders) and show nothing; factories that can
// only answer with a picture (sprite) then give null. The pop-ups are in Popups.h.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/shell/ValueFwd.h"
#include "game/shell/ui/ButtonBinding.h"
#include "game/shell/ui/ProgressionServices.h"
#include "platform/core/Color.h"
#include "platform/core/Geometry.h"
#include "platform/scene/Action.h"
#include "platform/sprite/Animation.h"
#include "platform/sprite/Sprite.h"

namespace platform {
class Armature;
namespace ui {
class Button;
class ImageView;
class RadialProgress;
class Text;
class Widget;
} // namespace ui
} // namespace platform

namespace game::ui {

// --- widgets -------------------------------------------------------------------------------
std::shared_ptr<platform::ui::Button> button(std::string_view normal, std::string_view pressed = {},
                                             std::string_view disabled = {});
/// The sheet frame of that path when `fromSheet` and cached, else the file; null when neither.
platform::SpritePtr sprite(std::string_view path, bool fromSheet = false);
/// A nine-slice picture (centre rectangle in picture pixels), resized when a size is given.
std::shared_ptr<platform::ui::ImageView> sprite9Sacle(std::string_view path, platform::Rect center,
                                                      std::optional<platform::Size> size = std::nullopt,
                                                      bool fromSheet = false);
/// A label in "fnt/label.ttf"; with an outline colour, an outline of that colour 2 wide.
std::shared_ptr<platform::ui::Text> ttfLabel(int size = 20, std::optional<std::string> text = std::nullopt,
                                             std::optional<platform::Vec2> anchor = std::nullopt,
                                             std::optional<platform::Color3B> outline = std::nullopt);
/// The root widget of a layout file under lyt/; null (logged) when missing or malformed.
std::shared_ptr<platform::ui::Widget> loadLyt(std::string_view path);
/// A skeletal animation by path without extension, in our armature format (the path's
/// .arm.json), at scale 1; never null (a missing one plays a stand-in, logged).
std::shared_ptr<platform::Armature> loadSpine(std::string_view path);
/// A new armature of that name from anim/animation/<folder>; never null (a missing one plays a
/// stand-in, logged).
std::shared_ptr<platform::Armature> loadDB(std::string_view folder, std::string_view name);
/// A radial progress over the picture, at 0 per cent.
std::shared_ptr<platform::ui::RadialProgress> create_count_down_round(std::string_view path, bool fromSheet = false);
/// The mask layout with its panel "mask" fitted to the visible area, solid, at the screen's
/// centre; null when the layout is missing.
std::shared_ptr<platform::ui::Widget> craeteMask();

// --- icons ---------------------------------------------------------------------------------
/// Ids above 300000: the board's element image. Others: "tex/common/icon/item/<Icon>.png" from
/// the resource table, icon 201001 for an id without a row or an Icon.
ElementImage getIconFilePath(const Value& id);
/// A button showing the icon, no press zoom. With showsTip, a tap opens the item bubble with
/// the item's description above the icon.
std::shared_ptr<platform::ui::Button> createClickIcon(const Value& id, bool showsTip);
/// A player's head picture in its frame.
platform::SpritePtr createHeadNode(const Value& headId);
/// The medal of ranks 1..3, "notUpRank" for 0, "rankOut" with 999 above 999, else the number.
platform::NodePtr getRankNode(int rank);

// --- texts and colours ---------------------------------------------------------------------
/// Fits a label into maxSize by width (byWidth true) or height: the base scale, or
/// (maxSize - 10) / size when the size at the base scale exceeds maxSize. Absent label, size or
/// direction: logs "字体缩放异常" and does nothing.
void textScale(platform::ui::Text* label, std::optional<double> maxSize, std::optional<bool> byWidth,
               double baseScale = 1.0);
/// Wraps a label wider than maxWidth at maxWidth, anchored top-left where its top was.
void textAutoLf(platform::ui::Text* label, float x, float maxWidth);
/// Colours the letters of the first occurrence of part (from the first letter when it does not
/// occur); letters the label lacks are skipped.
void setLabelColor(platform::ui::Text* label, std::optional<std::string> part, std::optional<platform::Color3B> color);
/// Colours every letter.
void recLabelColor(platform::ui::Text* label, std::optional<platform::Color3B> color);
/// Six hex digits, with or without "#", any case; black for anything else (logged).
platform::Color3B toColor(std::string_view text);
/// The toast for a currency the player lacks (diamond, cola can, coin); other ids show nothing.
void item_tips_supr(int itemId);

// --- animations and actions ----------------------------------------------------------------
/// A sprite that can play its frame animation once, then a callback.
class AnimSprite : public platform::Sprite {
public:
    void runActionAndFun(std::function<void()> callback = {});
    platform::AnimationPtr animation;
};
/// Frames prefix + separator + i + suffix for i = 1..count over `duration` seconds, the last
/// frame kept. Null (logging "文件不存在" and the path) when any frame is missing. With loop it
/// runs for ever at once.
std::shared_ptr<AnimSprite> animateSprite(float duration, std::string_view prefix, int count, bool loop,
                                          std::string_view suffix = ").png", std::string_view separator = "(");
/// Visible at scale 0, grown to 1 in 0.1 s.
void scaleAcOut(platform::Node& node);
/// Shrunk to 0 in 0.1 s, then hidden, and removed from its parent when `remove`.
void scaleAcIn(platform::Node& node, bool remove);
/// A cubic Bezier move ending at `to` with `from` and `control` as its control points, with a
/// rotation by `spin` degrees over the same time when given. Not run.
platform::IntervalActionPtr parabola_action(platform::Vec2 from, platform::Vec2 to, platform::Vec2 control,
                                            float duration, std::optional<float> spin = std::nullopt);

// --- input ---------------------------------------------------------------------------------
/// A tap that cannot come twice in a row: the button is disabled for 1 s from each tap (then
/// enabled again if it still exists), without a click sound. A button its own tap removes is
/// simply not enabled again.
void click_event_button_delaypoint(platform::ui::Widget* button, ButtonFn onTap, bool pressZoom = false);
/// Every named descendant of the node, by name (a later one of a name wins).
NodeMap getAllChild(const platform::Node& node);

} // namespace game::ui

namespace game {

/// A button with an empty centred label "text" of the font size (20 when absent).
std::shared_ptr<platform::ui::Button> createButtonAndText(std::string_view path, std::optional<int> fontSize = std::nullopt);
/// Degrees of the direction from one point to the other, -180..180; 0 when either is absent.
double getAngleByPos(std::optional<platform::Vec2> from, std::optional<platform::Vec2> to);
using ui::recLabelColor;
using ui::setLabelColor;

} // namespace game
