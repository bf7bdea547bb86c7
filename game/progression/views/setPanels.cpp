/*
 * Builds the avatar, nickname and feedback panels of the settings layer and sends what the player
 * enters to the server. The layer sizes a panel, sets parentClass and adds it before calling
 * init_ctor, which loads and fills the layout; taps then reach onExitTap or confirm through
 * buttonClickEvent. confirm sends a request whose callback acts only on a successful reply. Avatar
 * and nickname then write the player record, redraw the layer and leave, while feedback empties
 * its fields and stays open.
 */
#include "game/progression/views/setPanels.h"

#include "game/link/Proto.h"
#include "game/progression/ProgressionHooks.h"
#include "game/progression/player.h"
#include "game/progression/views/ViewKit.h"
#include "game/progression/views/setView.h"
#include "game/layers/layerSkip.h"
#include "game/shell/DesignTables.h"
#include "game/shell/ui/ListSort.h"
#include "game/shell/ui/Popups.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

namespace game {

// Only these six ASCII characters count as blanks, and blanks between words stay. In "  Ann \n"
// the first other character is at 2 and the last at 4, so substr(2, 3) gives "Ann".
std::string trimBlanks(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    // Text made of blanks alone ends here; substr with npos as its start would throw.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The cast goes from the Node base across to the ButtonEventHandler base, and the result shares
// ownership with the panel. shared_from_this needs a shared_ptr owner, so this works from
// init_ctor but not from a constructor.
std::shared_ptr<ButtonEventHandler> setPanel::handler()
{
    return std::dynamic_pointer_cast<ButtonEventHandler>(shared_from_this());
}

bool setPanel::loadPanel(const char* path)
{
    auto holder = views::loadFitted(path, nodes);
    if (!holder)
        return false;
    // The centre comes from the panel's own content size, so the panel has to be sized before
    // init_ctor runs.
    holder->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(holder, 2.0f);
    views::bind(nodes, {"exit"}, handler(), true);
    views::bind(nodes, {"ok_btn"}, handler(), false);
    return true;
}

void setPanel::buttonClickEvent(platform::ui::Widget& button)
{
    const std::string& name = button.getName();
    if (name == "exit")
        onExitTap();
    else if (name == "ok_btn")
        confirm();
}

void setPanel::closePanel()
{
    // The parent may hold the last other reference to the panel; keep holds it until this method
    // is done.
    auto keep = shared_from_this();
    if (auto layer = parentClass.lock())
        if (layer->node)
            layer->node->setVisible(true);
    removeFromParent();
}

namespace {
std::string updatedText() { return views::tx("update") + views::tx("success"); }
} // namespace

// --- avatar ----------------------------------------------------------------------------------

void setHeadView::init_ctor()
{
    if (!loadPanel(kLayout))
        return;
    auto p = player::getInstance();
    selection = p->headIcon.is_null() ? Value(1) : p->headIcon;
    auto* templ = dynamic_cast<platform::ui::Widget*>(views::find(nodes, "head_img"));
    auto* list = dynamic_cast<platform::ui::ScrollView*>(views::find(nodes, "ScrollView"));
    if (!templ || !list)
        return;
    templ->setVisible(false);
    list->setScrollBarEnabled(false);
    DoubleSortArgs grid;
    grid.scrov = list;
    grid.widthNum = 3;
    grid.interval_x = 18.0f;
    grid.interval_y = 28.0f;
    grid.startIn_x = 4.0f;
    grid.startIn_y = 4.0f;
    const Value* rows = cfg.getAllData(cfg.fileName.headConfig);
    std::weak_ptr<setHeadView> weak = std::static_pointer_cast<setHeadView>(shared_from_this());
    for (const Value& row : rows ? *rows : Value::array()) {
        const Value id = row.value("Id", Value());
        auto copy = templ->clone();
        copy->setVisible(true);
        // The id travels in the node name, and pick reads it back from there.
        copy->setName("name_" + toText(id));
        auto* btn = copy->findByName<platform::ui::Button>("head_btn");
        if (auto* img = copy->findByName<platform::ui::ImageView>("img")) {
            const std::string picture = setView::headPicture(id);
            if (!picture.empty())
                img->loadTexture(picture);
        }
        if (btn) {
            btn->setPressedActionEnabled(false);
            btn->setSwallowTouches(false);
            // The button lives inside the copy, so a strong reference in its callback would form a
            // cycle and the copy would never be freed.
            std::weak_ptr<platform::Node> weakCopy = copy;
            buttonClick(btn, [weak, weakCopy](platform::ui::Widget&) {
                auto panel = weak.lock();
                auto c = weakCopy.lock();
                if (panel && c)
                    panel->pick(*c);
            });
        }
        // The player's avatar starts in the state pick leaves behind: selected points at it and
        // its button is disabled.
        if (readNumber(id) == readNumber(selection)) {
            selected = copy.get();
            if (btn)
                btn->setEnabled(false);
        }
        list->addChild(copy);
        grid.nodeList.push_back(copy);
    }
    scro_double_sort(grid);
}

// Keeps the chosen avatar's button disabled and enables the previous one again. selected is a
// plain pointer, valid only as long as the list keeps its copies.
void setHeadView::pick(platform::Node& copy)
{
    if (selected)
        if (auto* btn = selected->findByName<platform::ui::Button>("head_btn"))
            btn->setEnabled(true);
    selected = &copy;
    if (auto* btn = copy.findByName<platform::ui::Button>("head_btn"))
        btn->setEnabled(false);
    const std::string name = copy.getName();
    // The prefix "name_" has five characters, so "name_12" leaves "12" and selection becomes 12; a
    // rest that is not a whole number gives 0.
    selection = readInteger(Value(name.substr(5))).value_or(0);
}

void setHeadView::confirm()
{
    // Fixes the choice at the time of sending: picking another avatar before the reply changes
    // selection but not what is stored.
    const Value chosen = selection;
    std::weak_ptr<setHeadView> weak = std::static_pointer_cast<setHeadView>(shared_from_this());
    progression::sendRequest(Proto::login::updateHead, Value(readInteger(chosen).value_or(0)), [weak, chosen](const Value& reply, const std::string&) {
        auto panel = weak.lock();
        if (!panel || !progression::isSuccess(reply))
            return;
        player::getInstance()->headIcon = chosen;
        if (auto layer = panel->parentClass.lock())
            layer->setHead(chosen);
        ui::tipsBan(updatedText());
        panel->closePanel();
    });
}

// --- nickname --------------------------------------------------------------------------------

void setNickNameView::init_ctor()
{
    if (!loadPanel(kLayout))
        return;
    views::setLabel(views::label(nodes, "name_txt"), "Name");
    if (auto* field = dynamic_cast<platform::ui::TextField*>(views::find(nodes, "name_field")))
        field->setPlaceHolder(views::tx("input_name"));
    views::setLabel(views::label(nodes, "ok_txt"), views::tx("ok_space"));
    if (forced)
        views::show(views::find(nodes, "exit"), false);
}

void setNickNameView::onExitTap()
{
    // The button is hidden in forced mode, and this test also refuses an exit that arrives some
    // other way.
    if (!forced)
        closePanel();
}

void setNickNameView::confirm()
{
    auto* field = dynamic_cast<platform::ui::TextField*>(views::find(nodes, "name_field"));
    // A missing field counts as empty text, so it ends in the same notice and no request is sent.
    const std::string nickname = trimBlanks(field ? field->getString() : std::string());
    if (nickname.empty()) {
        ui::tipsBan(views::tx("not_space"));
        return;
    }
    std::weak_ptr<setNickNameView> weak = std::static_pointer_cast<setNickNameView>(shared_from_this());
    progression::sendRequest(Proto::login::updateNickname, Value(nickname), [weak, nickname](const Value& reply, const std::string&) {
        auto panel = weak.lock();
        if (!panel || !progression::isSuccess(reply))
            return;
        player::getInstance()->name = nickname;
        auto layer = panel->parentClass.lock();
        if (layer)
            layer->setNickname(nickname);
        ui::tipsBan(updatedText());
        // Forced mode closes the whole layer, as the tutorial opened it for the name alone;
        // otherwise the player returns to the main node. layer and panel are locked above, so both
        // can still be used after layerSkip.
        if (panel->forced)
            layerSkip(C_::layerName::set, false);
        else if (layer && layer->node)
            layer->node->setVisible(true);
        // isForced reads this string, so clearing it makes the layer's exit button work again.
        if (layer)
            layer->curSpType.clear();
        panel->removeFromParent();
        if (const auto& guide = progression::hubHooks().triggerGuide)
            guide("name_selected");
    });
}

// --- feedback --------------------------------------------------------------------------------

void setServiceView::init_ctor()
{
    if (!loadPanel(kLayout))
        return;
    views::setLabel(views::label(nodes, "name_txt"), views::tx("service_info"));
    if (auto* field = dynamic_cast<platform::ui::TextField*>(views::find(nodes, "name_field")))
        field->setPlaceHolder(views::tx("input_name1"));
    if (auto* field = dynamic_cast<platform::ui::TextField*>(views::find(nodes, "content_field")))
        field->setPlaceHolder(views::tx("input_name2"));
    views::setLabel(views::label(nodes, "ok_txt"), views::tx("ok_space"));
}

void setServiceView::confirm()
{
    auto* titleField = dynamic_cast<platform::ui::TextField*>(views::find(nodes, "name_field"));
    auto* contentField = dynamic_cast<platform::ui::TextField*>(views::find(nodes, "content_field"));
    const std::string title = trimBlanks(titleField ? titleField->getString() : std::string());
    const std::string content = trimBlanks(contentField ? contentField->getString() : std::string());
    if (title.empty() || content.empty()) {
        ui::tipsBan(views::tx("service_tip"));
        return;
    }
    std::weak_ptr<setServiceView> weak = std::static_pointer_cast<setServiceView>(shared_from_this());
    progression::sendRequest(Proto::service::info, Value{{"fbrTitle", title}, {"fbrContent", content}},
        [weak](const Value& reply, const std::string&) {
            auto panel = weak.lock();
            if (!panel || !progression::isSuccess(reply))
                return;
            ui::tipsBan(views::tx("service_tip2"));
            // The panel stays open. With the fields emptied, another tap on ok_btn meets the empty
            // check in confirm and does not send the same message twice.
            for (auto fieldName : {"name_field", "content_field"})
                if (auto* f = dynamic_cast<platform::ui::TextField*>(views::find(panel->nodes, fieldName)))
                    f->setString("");
        });
}

} // namespace game
