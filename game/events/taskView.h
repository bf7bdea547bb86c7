#pragma once
// The daily task layer ("task"): a row per daily task with its reward, progress text and bar,
// and a button that claims it or leads to where it advances. Rows are made at the first show
// and redrawn at every show.
#include "game/events/taskRows.h"
#include "game/layers/base_layer.h"

namespace game {

class taskView : public base_layer {
public:
    static constexpr const char* kLayout = "lyt/task/task.lyt";

    void init_ctor() override { isNeedAction = true; }
    void showEvent(const Value& arg) override;
    void buttonClickEvent(platform::ui::Widget& button) override;
    void updateView() { m_rows.updateView(); }

    const taskRows& rows() const { return m_rows; }

private:
    bool m_built = false;
    taskRows m_rows;
};

} // namespace game
