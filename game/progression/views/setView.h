#pragma once
// setView: the settings layer ("set"): avatar, name, id, stage reached and version, the music,
// effect and push switches, and the three panels. Opened with {type = "setName_guide"} it is the
// tutorial's forced nickname mode: only the nickname panel shows, and nothing closes the layer
// until a name is accepted.
#include <memory>
#include <string>

#include "game/layers/base_layer.h"

namespace game {

class setPanel;

class setView : public base_layer {
public:
    static constexpr const char* kLayout = "lyt/set/set_node.lyt";
    static constexpr const char* kForced = "setName_guide";

    void showEvent(const Value& arg) override;
    void buttonClickEvent(platform::ui::Widget& button) override;

    /// Redraws the avatar of a HeadConfig id; an id whose picture is unknown changes nothing.
    void setHead(const Value& headId);
    void setNickname(const std::string& name);
    void drawSwitches();
    bool isForced() const { return curSpType == kForced; }

    /// Hides the main node and opens the panel at z 20.
    void openPanel(const std::shared_ptr<setPanel>& panel);
    /// Panel kinds, for tests and the tutorial.
    std::shared_ptr<setPanel> openHead();
    std::shared_ptr<setPanel> openNickname();
    std::shared_ptr<setPanel> openService();

    /// The avatar picture of a HeadConfig id; empty when its rows give none.
    static std::string headPicture(const Value& headId);

    NodeMap nodes;
    std::string curSpType;
    std::weak_ptr<setPanel> panel;

private:
    void build();
};

} // namespace game
