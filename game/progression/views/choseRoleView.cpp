/*
 * Shows a fixed choice between two heroes and passes the chosen id on. showEvent builds the layer
 * once and fills in the texts; buttonClickEvent turns a button's name into a hero id for
 * choserole, which records the choice and then closes the layer.
 */
#include "game/progression/views/choseRoleView.h"

#include "game/progression/heroData.h"
#include "game/progression/views/ViewKit.h"
#include "game/layers/layerSkip.h"
#include "game/shell/DesignTables.h"
#include "game/shell/ui/Popups.h"
#include "platform/scene/Director.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

namespace game {

void choseRoleView::showEvent(const Value&)
{
    // The texts and positions are fixed, so a layer that is already built needs no redraw.
    if (node)
        return;
    auto handler = std::dynamic_pointer_cast<ButtonEventHandler>(shared_from_this());
    if (!views::loadLayerLayout(*this, kLayout, nodes))
        return;
    views::bind(nodes, {"left", "right"}, handler, true);
    // The two panels stand 20 points either side of the screen's centre.
    const float centre = 1136.0f / 2;
    // The x set here is the panel's left edge, so its own width is subtracted too: a panel 400
    // wide goes to 568 - 20 - 400 = 148.
    if (auto* left = views::find(nodes, "panel_left"))
        left->setPositionX(centre - 20.0f - left->getContentSize().width);
    if (auto* right = views::find(nodes, "panel_right"))
        right->setPositionX(centre + 20.0f);
    // An id with no Name entry falls back to an empty Value.
    auto nameOf = [](long long id) {
        return views::tx(cfg.getInfoById(cfg.fileName.cardConfig, Value(id)).value("Name", Value()));
    };
    views::setLabel(views::label(nodes, "ms_left"), nameOf(kLeftHero));
    views::setLabel(views::label(nodes, "ms_right"), nameOf(kRightHero));
    views::setLabel(views::label(nodes, "Text_5"), views::tx("confirm"));
    views::setLabel(views::label(nodes, "Text_5_0"), views::tx("confirm"));
}

void choseRoleView::choserole(long long heroId)
{
    // The choice is recorded before the layer is closed.
    heroData::getInstance()->chooseCardEvent(heroId);
    layerSkip(C_::layerName::choseRole, false);
}

void choseRoleView::buttonClickEvent(platform::ui::Widget& button)
{
    const std::string& name = button.getName();
    if (name == "left")
        choserole(kLeftHero);
    else if (name == "right")
        choserole(kRightHero);
    else if (name == "mask")
        ui::tipsBan(views::tx("choseRole"));
}

} // namespace game
