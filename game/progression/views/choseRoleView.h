#pragma once
// choseRoleView: the first-hero choice ("choseRole"), opened only by the tutorial. Two fixed
// heroes side by side; a choice goes to the hero record (which shows the new-hero pop-up) and
// closes the layer. The background only reminds the player to choose: it cannot be left.
#include "game/layers/base_layer.h"

namespace game {

class choseRoleView : public base_layer {
public:
    static constexpr const char* kLayout = "lyt/choseRole/choseRole.lyt";
    static constexpr long long kLeftHero = 3001001;
    static constexpr long long kRightHero = 3001006;

    void showEvent(const Value& arg) override;
    void buttonClickEvent(platform::ui::Widget& button) override;
    void choserole(long long heroId);

    NodeMap nodes;
};

} // namespace game
