#pragma once
// The three panels of the settings layer: avatar chooser, nickname and feedback. Each is a plain
// node the layer makes when it opens and removes when it closes, so it always starts from the
// current player record. A panel knows its layer as parentClass; closing one shows the layer's
// main node again.
#include <memory>
#include <string>

#include "game/shell/Value.h"
#include "game/shell/ui/ButtonBinding.h"
#include "platform/scene/Node.h"

namespace game {

class setView;

class setPanel : public platform::Node, public ButtonEventHandler {
public:
    std::weak_ptr<setView> parentClass;
    NodeMap nodes;

    virtual void init_ctor() = 0;
    virtual void showEvent() {}
    /// exit closes the panel (onExitTap), ok_btn confirms it.
    void buttonClickEvent(platform::ui::Widget& button) override;
    virtual void onExitTap() { closePanel(); }
    virtual void confirm() = 0;
    /// Shows the layer's main node again and removes the panel.
    void closePanel();

protected:
    /// Loads the panel's layout at z 2; false when it is missing.
    bool loadPanel(const char* path);
    std::shared_ptr<ButtonEventHandler> handler();
};

class setHeadView : public setPanel {
public:
    static constexpr const char* kLayout = "lyt/set/set_head.lyt";
    void init_ctor() override;
    void confirm() override;
    void pick(platform::Node& copy);

    /// The chosen HeadConfig Id; starts as the player's.
    Value selection;
    platform::Node* selected = nullptr;
};

class setNickNameView : public setPanel {
public:
    static constexpr const char* kLayout = "lyt/set/set_nickname.lyt";
    void init_ctor() override;
    void onExitTap() override;
    void confirm() override;
    /// The forced mode of the tutorial: no way out but a name.
    bool forced = false;
};

class setServiceView : public setPanel {
public:
    static constexpr const char* kLayout = "lyt/set/set_service.lyt";
    void init_ctor() override;
    void confirm() override;
};

/// The text with blanks (spaces, tabs, line breaks) removed at both ends.
std::string trimBlanks(const std::string& text);

} // namespace game
