/*
 * Shows the settings layer and switches between its main node and one panel at a time. The first
 * showEvent builds the main node from the layout and the player record; later openings reuse it
 * and refresh just the stage number, since the panels pass a new avatar or name in through setHead
 * and setNickname. openPanel hides the main node, and a panel shows it again on leaving. curSpType
 * holds the mode: while it equals kForced, exit taps are ignored and openNickname makes a forced
 * panel.
 */
#include "game/progression/views/setView.h"

#include "game/progression/player.h"
#include "game/progression/stageData.h"
#include "game/progression/views/ViewKit.h"
#include "game/progression/views/setPanels.h"
#include "game/layers/layerSkip.h"
#include "game/shell/DesignTables.h"
#include "game/shell/Registry.h"
#include "game/shell/ui/MusicMgr.h"
#include "game/shell/ui/Popups.h"
#include "platform/scene/Director.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"

namespace game {

std::string setView::headPicture(const Value& headId)
{
    const Value& head = cfg.getInfoById(cfg.fileName.headConfig, headId);
    // ResourcePath is tried first as an index of elemResCfg and, when that gives no object, as an
    // IdNumber. An Icon of "h3" ends as tex/common/icon/item/h3.png.
    const Value* res = cfg.getInfoByIndex(cfg.fileName.elemResCfg, head.value("ResourcePath", Value()));
    if (!res || !res->is_object())
        res = &cfg.getInfoByIn(cfg.fileName.elemResCfg, "IdNumber", head.value("ResourcePath", Value()));
    const Value icon = res->value("Icon", Value());
    if (icon.is_null() || toText(icon).empty())
        return {};
    return "tex/common/icon/item/" + toText(icon) + ".png";
}

void setView::build()
{
    auto handler = std::dynamic_pointer_cast<ButtonEventHandler>(shared_from_this());
    if (!views::loadLayerLayout(*this, kLayout, nodes))
        return;
    node->setName("set");
    views::bind(nodes, {"exit"}, handler, true);
    views::bind(nodes, {"music_bg", "eff_bg", "push_bg", "kefu_bt", "set_name_bt", "head_bg"}, handler, false);
    for (auto name : {"music_bg", "eff_bg", "push_bg"})
        if (auto* w = views::widget(nodes, name))
            w->setTouchEnabled(true);
    drawSwitches();
    auto p = player::getInstance();
    views::setLabel(views::label(nodes, "stage"), std::to_string(stageData::getInstance()->getCurStage()));
    views::setLabel(views::label(nodes, "id"), "ID:" + toText(p->id));
    setHead(p->headIcon);
    const std::string name = toText(p->name);
    // A null, empty or "0" name counts as not chosen yet and shows as "www".
    setNickname(p->name.is_null() || name.empty() || name == "0" ? "www" : name);
    views::setLabel(views::labelIn(views::find(nodes, "kefu_bt"), "kefu_tx"), views::tx("kefu"));
    views::setLabel(views::labelIn(views::find(nodes, "name_bg"), "text"), views::tx("name"));
    views::setLabel(views::label(nodes, "stage_title"), views::tx("stageProg"));
    views::setLabel(views::label(nodes, "music_tx"), views::tx("music"));
    views::setLabel(views::label(nodes, "eff_tx"), views::tx("muEff"));
    views::setLabel(views::label(nodes, "push_tx"), views::tx("push"));
    views::setLabel(views::label(nodes, "version"), views::tx("curVersion") + std::to_string(p->curVersion));
}

void setView::drawSwitches()
{
    // Without an audio object, music and effects show as on. Push is fixed to off, and its tap
    // only brings up a notice.
    const bool music = qz.G_audio ? qz.G_audio->getMusicState() : true;
    const bool effects = qz.G_audio ? qz.G_audio->getEffState() : true;
    const std::pair<const char*, bool> switches[] = {{"music_bg", music}, {"eff_bg", effects}, {"push_bg", false}};
    for (const auto& [name, on] : switches) {
        auto* sw = views::find(nodes, name);
        if (!sw)
            continue;
        views::show(sw->getChildByName("on_panel"), on);
        views::show(sw->getChildByName("off_panel"), !on);
    }
}

void setView::showEvent(const Value& arg)
{
    if (!node)
        build();
    if (!node)
        return;
    // The argument need not be an object, so that is tested before its "type" is read.
    const bool forced = arg.is_object() && arg.value("type", Value()) == kForced;
    if (forced) {
        curSpType = kForced;
        node->setVisible(false);
        auto nick = std::make_shared<setNickNameView>();
        // Has to be set before openPanel, because that runs init_ctor, which hides the exit button
        // by this flag.
        nick->forced = true;
        openPanel(nick);
        return;
    }
    curSpType.clear();
    node->setVisible(true);
    views::setLabel(views::label(nodes, "stage"), std::to_string(stageData::getInstance()->getCurStage()));
}

void setView::setHead(const Value& headId)
{
    const std::string picture = headPicture(headId);
    if (picture.empty())
        return;
    if (auto* img = dynamic_cast<platform::ui::ImageView*>(views::find(nodes, "head_img")))
        img->loadTexture(picture);
}

void setView::setNickname(const std::string& name) { views::setLabel(views::label(nodes, "name"), name); }

void setView::openPanel(const std::shared_ptr<setPanel>& opened)
{
    // The scene tree owns the open panel and this member only refers to it weakly. An earlier
    // panel that is still there goes first, so two never stack up under the same name.
    if (auto old = panel.lock())
        old->removeFromParent();
    if (node)
        node->setVisible(false);
    const auto visible = platform::Director::getInstance().getVisibleSize();
    opened->setAnchorPoint({0.5f, 0.5f});
    // The size, parentClass and the place in the tree come before init_ctor: loadPanel centres its
    // layout by the size, and the panel's callbacks reach the layer through parentClass.
    opened->setContentSize(visible);
    opened->setPosition(visible.width / 2, visible.height / 2);
    opened->parentClass = std::static_pointer_cast<setView>(shared_from_this());
    addChild(opened, 20.0f, "panel");
    panel = opened;
    opened->init_ctor();
    opened->showEvent();
}

std::shared_ptr<setPanel> setView::openHead()
{
    auto p = std::make_shared<setHeadView>();
    openPanel(p);
    return p;
}

std::shared_ptr<setPanel> setView::openNickname()
{
    auto p = std::make_shared<setNickNameView>();
    p->forced = isForced();
    openPanel(p);
    return p;
}

std::shared_ptr<setPanel> setView::openService()
{
    auto p = std::make_shared<setServiceView>();
    openPanel(p);
    return p;
}

void setView::buttonClickEvent(platform::ui::Widget& button)
{
    const std::string name = button.getName();
    if (name == "mask" || name == "exit") {
        // In forced mode the tap does nothing; the way out is an accepted name, whose callback
        // closes the layer and clears the mode.
        if (!isForced())
            layerSkip(C_::layerName::set, false);
    } else if (name == "music_bg") {
        if (qz.G_audio)
            qz.G_audio->switchMusic();
        // Reads the state back from the audio object, so the switch shows what is really set.
        // Without audio it stays on.
        drawSwitches();
    } else if (name == "eff_bg") {
        if (qz.G_audio)
            qz.G_audio->switchEffect();
        drawSwitches();
    } else if (name == "push_bg") {
        ui::tipsBan(views::tx("COMING_SOON"));
    } else if (name == "kefu_bt") {
        openService();
    } else if (name == "head_bg") {
        openHead();
    } else if (name == "set_name_bt") {
        openNickname();
    }
}

} // namespace game
