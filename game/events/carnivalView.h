#pragma once
// The carnival layer ("carnival"): the carnival's tasks as rows with the day's badge, its
// countdown (from the first build until the carnival ends, shown or not), the progress bar of
// claimed tasks and up to six milestone buttons, and a rules panel.
#include "game/events/taskRows.h"
#include "game/layers/base_layer.h"

namespace game {

class carnivalView : public base_layer {
public:
    static constexpr const char* kLayout = "lyt/carnival/carnival_layer.lyt";
    static constexpr int kMaxMilestones = 6;

    void init_ctor() override { isNeedAction = true; }
    void showEvent(const Value& arg) override;
    void buttonClickEvent(platform::ui::Widget& button) override;
    void updateView();
    /// Bar, and each milestone grey and disabled below its count, else wobbling until claimed.
    void updateMilestones();

    const taskRows& rows() const { return m_rows; }

private:
    void build();
    void showRules(bool shown);

    bool m_built = false;
    taskRows m_rows;
    std::shared_ptr<platform::Node> m_rulesMask;
};

} // namespace game
