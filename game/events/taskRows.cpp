/*
 * Turns a task list into clickable rows and keeps their look and order in line with the task data.
 * build clones the template once per task and binds its button; updateView then derives each row's
 * state from the current list, draws it, sorts the rows and stacks them. A row stores its place in
 * the list rather than a task, so redraws and clicks look the task up afresh. A click acts on the
 * state last drawn, which means updateView has to follow build and any later change of the data.
 */
#include "game/events/taskRows.h"
#include "game/shell/Value.h"


#include <algorithm>

#include "game/events/Awards.h"
#include "game/events/LayerKit.h"
#include "game/layers/layerSkip.h"
#include "game/shell/Constants.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/ListSort.h"
#include "game/shell/ui/UiKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LoadingBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
constexpr platform::Color3B kGoToColour{191, 106, 7};
constexpr float kRowGap = 10.0f;
constexpr float kAwardGap = 56.0f; // room for the count beside each icon
constexpr float kIconSide = 25.0f;

// A function-local static gives one opener for the whole program, created on first use, so it can
// be set at any time before or after rows exist.
std::function<void()>& turntableOpener()
{
    static std::function<void()> open;
    return open;
}

// Accepts null, so a layout lacking one of the optional nodes can still be drawn.
void show(platform::Node* n, bool visible)
{
    if (n)
        n->setVisible(visible);
}
} // namespace

void setTurntableOpener(std::function<void()> open) { turntableOpener() = std::move(open); }

// Type 11 is passed over because it waits for the others and would otherwise hold itself back. An
// empty list counts as done.
bool taskRows::othersDone(const std::vector<taskData::Task>& list)
{
    return std::all_of(list.begin(), list.end(), [](const taskData::Task& t) {
        return taskData::type(t) == taskData::kAllDoneType || t.num >= taskData::targetNum(t);
    });
}

// The order of the tests matters: the lock wins over progress, and isDr is looked at only once the
// target is reached. With the others done, a type 11 task at 0/1 is in progress, at 1/1 claimable,
// and claimed once isDr is set.
taskRows::State taskRows::stateOf(const taskData::Task& t, bool others)
{
    if (taskData::type(t) == taskData::kAllDoneType && !others)
        return State::locked;
    if (t.num < taskData::targetNum(t))
        return State::inProgress;
    return t.isDr ? State::claimed : State::claimable;
}

void taskRows::goTo(base_layer& layer, long long taskType)
{
    // Closing comes first for every type; types 5, 6, 7 and 13 then open nothing further.
    layer.toClose();
    switch (taskType) {
    case 8: case 9:
        if (turntableOpener())
            turntableOpener()();
        break;
    case 5: case 6: case 7: case 13:
        break;
    default: // 4 and every other type
        layerSkip(C_::layerName::stage, true);
        break;
    }
}

const std::vector<taskData::Task>& taskRows::list() const
{
    auto data = taskData::getInstance();
    return m_kind == taskData::Kind::dayTask ? data->dayTask : data->carnivalTask;
}

// Appends to rows without clearing them, so it must run once per instance. The button handlers
// capture this, so the object must stay in place and live as long as the layer they check.
void taskRows::build(base_layer& layer, platform::ui::ScrollView& scroll, platform::ui::Widget& templ, taskData::Kind kind, Style style)
{
    // shared_from_this needs a layer already owned by a shared_ptr, so this can't be called from
    // the layer's constructor.
    m_layer = std::static_pointer_cast<base_layer>(layer.shared_from_this());
    m_scroll = &scroll;
    m_kind = kind;
    m_style = style;
    templ.setVisible(false);
    const auto& tasks = list();
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const auto& task = tasks[i];
        Row row;
        // Counted from 1 to match receiveTask and the ByIndex getters.
        row.index = static_cast<int>(i + 1);
        row.node = templ.clone();
        row.node->setVisible(true);
        auto& n = *row.node;
        events::setText(n.getChildByName<platform::ui::Text>("center_tx"), getUITx(task.info.value("Test", Value())).value_or(""));
        const auto awards = events::parseAward(task.info.value("Awards", Value()));
        auto* first = n.getChildByName<platform::ui::Widget>("award_bg");
        for (std::size_t a = 0; a < awards.size() && first; ++a) {
            platform::ui::Widget* slot = events::awardSlot(*first, a, kAwardGap);
            if (auto* icon = slot->getChildByName<platform::ui::ImageView>("award_icon")) {
                const auto image = ui::getIconFilePath(Value(awards[a].id));
                icon->loadTexture(image.path, image.fromSheet);
                const auto size = icon->getContentSize();
                // Each axis is scaled on its own to 25: a 50 by 100 icon gets 0.5 and 0.25. The
                // test keeps an empty image from dividing by zero.
                if (size.width > 0 && size.height > 0)
                    icon->setScale(kIconSide / size.width, kIconSide / size.height);
            }
            events::setText(slot->getChildByName<platform::ui::Text>("award_num"), std::to_string(awards[a].num));
        }
        const int index = row.index;
        std::weak_ptr<base_layer> weakLayer = m_layer;
        // Captures the index, not a Row or its position, because updateView reorders rows after
        // the handler is bound.
        buttonClick(n.getChildByName<platform::ui::Widget>("draw_bt"), [this, weakLayer, index](platform::ui::Widget&) {
            // Holding the layer for the whole click keeps it, and the rows it owns, alive while
            // goTo closes it.
            auto owner = weakLayer.lock();
            if (!owner)
                return;
            auto it = std::find_if(rows.begin(), rows.end(), [index](const Row& r) { return r.index == index; });
            if (it == rows.end())
                return;
            if (it->state == State::claimable) {
                taskData::getInstance()->receiveTask(index, m_kind);
                // The claim has changed isDr, and perhaps a type 11 row's lock, so every row is
                // redrawn before afterClaim looks at them.
                updateView();
                if (afterClaim)
                    afterClaim();
            } else if (it->state == State::inProgress) {
                const auto* task = m_kind == taskData::Kind::dayTask ? taskData::getInstance()->getTaskInfoByIndex(index)
                                                                     : taskData::getInstance()->getCarnivalTaskInfoByIndex(index);
                if (task)
                    goTo(*owner, taskData::type(*task));
            }
        }, true);
        scroll.addChild(row.node);
        rows.push_back(std::move(row));
    }
}

void taskRows::draw(Row& row, bool others)
{
    const auto& tasks = list();
    // The list may have been replaced by a shorter one since build; a row without a task keeps its
    // last look.
    if (row.index < 1 || row.index > static_cast<int>(tasks.size()))
        return;
    const auto& task = tasks[static_cast<std::size_t>(row.index - 1)];
    row.state = stateOf(task, others);
    auto& n = *row.node;
    auto* button = n.getChildByName<platform::ui::Button>("draw_bt");
    auto* progress = n.getChildByName<platform::ui::Text>("time_tx");
    auto* lock = n.getChildByName<platform::ui::Text>("lock");
    auto* barBg = n.getChildByName("loading_bg");
    // The caption and the tick are added anew by each draw, so the old ones go first or they would
    // pile up.
    if (button)
        button->removeChildByName("text");
    n.removeChildByName("tick");
    // Everything that depends on the state starts hidden, and each case below shows just what it
    // needs.
    show(button, false);
    show(progress, false);
    show(lock, false);
    show(barBg, false);
    const long long target = taskData::targetNum(task);
    events::setText(progress, std::to_string(task.num) + "/" + std::to_string(target));
    // 5 of 20 fills 25 per cent, 30 of 20 is held at 100, and a target of 0 counts as full rather
    // than dividing by zero.
    if (auto* bar = barBg ? barBg->getChildByName<platform::ui::LoadingBar>("loading") : nullptr)
        bar->setPercent(target > 0 ? std::min(100.0f, 100.0f * static_cast<float>(task.num) / static_cast<float>(target)) : 100.0f);
    auto caption = [&](const char* key, platform::Color3B colour) {
        if (!button)
            return;
        auto label = ui::ttfLabel(m_style.buttonTextSize, getUITx(key).value_or(""));
        label->setTextColor({colour.r, colour.g, colour.b, 255});
        label->setPosition(button->getContentSize().width / 2, button->getContentSize().height / 2);
        button->addChild(label, 1.0f, "text");
    };
    switch (row.state) {
    case State::claimable:
        show(button, true);
        if (button)
            button->loadTextureNormal("tex/common/button/button_22.png");
        caption("receive", m_style.receiveColour);
        show(progress, m_style.progressOnClaimable);
        show(barBg, m_style.bar);
        break;
    case State::inProgress:
        show(button, true);
        if (button)
            button->loadTextureNormal("tex/common/button/button_33.png");
        caption("gotoT", kGoToColour);
        show(progress, true);
        show(barBg, m_style.bar);
        break;
    case State::locked:
        show(lock, true);
        events::setText(lock, getUITx("unLock").value_or(""));
        break;
    case State::claimed:
        if (auto tick = ui::sprite("tex/common/Tick.png")) {
            // The tick hangs on the row, not on the button, as a hidden button would hide its
            // children; it only borrows the button's position.
            tick->setPosition(button ? button->getPosition() : platform::Vec2{});
            n.addChild(tick, 5.0f, "tick");
        }
        break;
    }
}

void taskRows::updateView()
{
    // Worked out once for the whole list before drawing, since a type 11 row depends on all the
    // other tasks.
    const bool others = othersDone(list());
    for (Row& row : rows)
        draw(row, others);
    // Sorting needs the states draw has just set. Higher values come first, so states 1, 4, 3, 4
    // in rows 1 to 4 give the order 2, 4, 3, 1; equal states keep the order they had.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.state > b.state; });
    if (!m_scroll)
        return;
    NodeList nodes;
    for (const Row& row : rows)
        nodes.push_back(row.node);
    scro_vertical_sort(m_scroll, kRowGap, nodes, 1.0f, std::nullopt, kRowGap);
}

} // namespace game
