#pragma once
// The UI kit's pop-ups: the toast, the confirm dialog, the reward pop-up, the item bubble and the
// explanation panel. Each is a single instance on the running scene under a fixed tag: a call
// made while a node with that tag is on the running scene does nothing, and nothing is queued.
// A pop-up belongs to the scene it opened on: replacing or popping that scene removes it and
// runs none of its callbacks (an open confirm dialog then never answers).
//
// Every pop-up but the toast is a plain node at the screen's centre holding the full-screen mask
// ("lyt/common/mask.lyt", panel "mask", which takes every touch on it) and then its content;
// positions inside are relative to the screen's centre.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "game/shell/Constants.h"
#include "game/shell/ValueFwd.h"
#include "game/shell/ui/ProgressionServices.h"
#include "platform/core/Geometry.h"

namespace game::ui {

namespace popupTag {
inline constexpr int itemTips = 33333;
inline constexpr int tipsBan = 44444;
inline constexpr int tipsPanle = 55555;
inline constexpr int getAwardPanle = 66666;
inline constexpr int explainPanle = 77777;
} // namespace popupTag

/// A toast near the top for 2 s. Toasts asked for while one shows, or in the 1 s after it went,
/// are dropped (the gate's timers outlive the scene).
void tipsBan(std::optional<std::string> text = std::nullopt);

/// Asks a question; onAnswer (required) hears true after confirm, false after cancel, each time
/// after the dialog is gone. A tap on the mask does nothing. transparentMask: no background.
/// z: the question's tier on the scene (the item-tips tier unless it must stand above another).
void tipsPanle(std::string text, std::function<void(bool)> onAnswer, bool transparentMask = false,
    int z = C_::tiers::itemTips);

/// Shows received items: a list of {id, num} records in order, or an object of such records by
/// item id. It only shows: callers grant the items themselves, shown or not. A tap on the mask
/// closes it. Empty rewards, or one already open: logs "奖励面板显示失败" and shows nothing.
void getAwardPanle(const Value& rewards);

/// An item of the bag (item mode) or a text (text mode).
using ItemTipsSubject = std::variant<std::shared_ptr<BagItem>, std::string>;

/// A bubble next to the anchor (screen coordinates; in item mode absent takes the item node's
/// screen position). forceAbove puts it above; anchorGap (70) is kept clear around the anchor.
/// Usable items get a use button, timed items a running time label bound to the bag.
void itemTips(ItemTipsSubject subject, std::optional<platform::Vec2> anchor = std::nullopt, bool forceAbove = false,
              std::optional<float> anchorGap = std::nullopt);

/// A text in a box with a title on its top edge and a close button; no screen opens it.
void explainPanle(std::string text, std::string title);

/// Test-only: opens the toast gate again and forgets its timers.
void resetPopupsForTest();

} // namespace game::ui
