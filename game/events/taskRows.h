#pragma once
// The rows the task and carnival layers share: one row per task of a list, copied from the
// layout's template, drawn by state (claimable, in progress, locked, claimed), sorted by it and
// stacked top down. A claimable row claims its task; an in-progress row closes the layer and
// sends the player where the task advances.
#include <functional>
#include <memory>
#include <vector>

#include "game/events/taskData.h"
#include "game/layers/base_layer.h"

namespace game {

/// What a task's go-to opens beyond the stage panel: the hub's turntable, set by the hub.
void setTurntableOpener(std::function<void()> open);

class taskRows {
public:
    enum class State { claimed = 1, locked = 2, inProgress = 3, claimable = 4 };

    struct Style {
        int buttonTextSize = 30;
        platform::Color3B receiveColour{21, 146, 9};
        bool progressOnClaimable = true;
        bool bar = true;
    };

    struct Row {
        std::shared_ptr<platform::ui::Widget> node;
        int index = 0; ///< the task's place in its list, from 1
        State state = State::inProgress;
    };

    /// The state of a task in its list.
    static State stateOf(const taskData::Task& task, bool othersDone);
    /// Every task but type 11 has reached its target.
    static bool othersDone(const std::vector<taskData::Task>& list);
    /// The go-to of an in-progress row: the layer closes, then the type's screen opens.
    static void goTo(base_layer& layer, long long taskType);

    /// Makes a row per task from the template into the scroll view.
    void build(base_layer& layer, platform::ui::ScrollView& scroll, platform::ui::Widget& templ, taskData::Kind kind, Style style);
    /// Draws every row by its state, sorts and stacks them again.
    void updateView();

    std::vector<Row> rows;
    /// Runs after a row's claim has redrawn the rows.
    std::function<void()> afterClaim;

private:
    const std::vector<taskData::Task>& list() const;
    void draw(Row& row, bool others);

    std::weak_ptr<base_layer> m_layer;
    platform::ui::ScrollView* m_scroll = nullptr;
    taskData::Kind m_kind = taskData::Kind::dayTask;
    Style m_style;
};

} // namespace game
