#pragma once
// The world-boss layer ("worldBoss"): the open boss's pictures, name and descriptions, its
// state as its time runs out, the time left, the attempts left, and the start, rules and
// ranking buttons. Built at its first show and kept; its once-a-second update stops for good
// when the time is up. The hub opens it from its activity column with the activity id and
// closes it on "worldBossAcTimeEnd".
//
// Start takes one tap a second and none while a battle is pushed: one tap, one attempt.
#include <memory>
#include <optional>

#include "game/layers/base_layer.h"
#include "game/shell/Value.h"
#include "game/shell/ui/Schedule.h"

namespace platform::ui {
class Text;
}

namespace game {

class worldBossView : public base_layer, public Updatable {
public:
    static constexpr const char* kLayout = "lyt/world_boss/world_boss_show.lyt";
    static constexpr const char* kExplainLayout = "lyt/world_boss/world_explain_node.lyt";

    void init_ctor() override;
    void showEvent(const Value& arg) override;
    void buttonClickEvent(platform::ui::Widget& button) override;
    /// The time left and the boss state, once a second.
    void update(float dt) override;

    /// A State1/State2 text ("flag:fraction"): the fraction when the flag is 1.
    static std::optional<double> stateFraction(const Value& state);

    Value curActiInfo;
    std::optional<double> timeState1;
    std::optional<double> timeState2;
    bool alrChgState1 = false;
    bool alrChgState2 = false;
    bool alrEnd = false;
    /// The word the state label shows now (a text key).
    std::string stateWord = "irritable";

    std::shared_ptr<platform::Node> exNode;
    std::shared_ptr<platform::Node> rankNode;
    std::shared_ptr<platform::Node> innerMask;

private:
    void build();
    void setState(const char* word);
    void start();
    void openExplain();
    void openRank();
    void closePanels();

    bool m_built = false;
};

} // namespace game
