/*
 * Runs the world boss layer: it builds the panel once, counts the event's time down and opens the
 * rules and ranking panels over an inner mask. showEvent stores the activity's entry first, since
 * build, update and start read from it. A one-second update writes the time left and moves the
 * boss's state forward, at most once for each threshold, until alrEnd stops it for good. Attempts
 * and ranking data are kept in worldBossData; the layer passes it the stage list and rewrites the
 * count afterwards.
 */
#include "game/events/worldBossView.h"

#include "game/events/LayerKit.h"
#include "game/events/Reply.h"
#include "game/events/activityMgr.h"
#include "game/events/worldBossData.h"
#include "game/events/worldBossRankNode.h"
#include "game/shell/Constants.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/ui/LayoutUt.h"
#include "game/shell/ui/UiKit.h"
#include "platform/scene/Director.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
constexpr platform::Color3B kStateColour{174, 238, 83};


std::string tx(const Value& idOrKey) { return getUITx(idOrKey).value_or(""); }

// A wrapped 16-point text hung from its top-left corner at the placeholder.
void placeText(platform::Node* place, const std::string& text, float width, std::optional<float> height)
{
    if (!place)
        return;
    auto label = ui::ttfLabel(16, text);
    label->setTextColor({106, 58, 16, 255});
    label->setAnchorPoint({0.0f, 1.0f});
    place->addChild(label);
    ui::textAutoLf(label.get(), 0.0f, width);
    if (height)
        ui::textScale(label.get(), *height, false);
}
} // namespace

// Accepts text of two parts whose first is 1: "1:0.3" gives 0.3. Other text, or a value that is
// not text, gives nothing, and update then never enters that state.
std::optional<double> worldBossView::stateFraction(const Value& state)
{
    if (!state.is_string())
        return std::nullopt;
    const auto parts = splitText(state.get<std::string>(), ':');
    if (parts.size() != 2 || readInteger(Value(parts[0])) != 1)
        return std::nullopt;
    return readNumber(std::string_view(parts[1]));
}

void worldBossView::init_ctor()
{
    isNeedAction = true;
    std::weak_ptr<worldBossView> weak = std::static_pointer_cast<worldBossView>(shared_from_this());
    // The listener can be called when the layer is gone, not yet built or hidden, and it closes
    // the layer in none of these cases.
    if (G_event)
        G_event->add("worldBossAcTimeEnd", [weak](const EventArgs&) {
            auto self = weak.lock();
            if (self && self->m_built && self->isVisible())
                self->toClose();
        });
}

void worldBossView::build()
{
    // Leaving here keeps m_built false, so the next showEvent tries the build again.
    if (!events::buildPanel(*this, kLayout))
        return;
    auto data = worldBossData::getInstance();
    events::bindButtons(*this, {"exp_bt", "rank_bt", "exit_bt"}, true);
    std::weak_ptr<worldBossView> weak = std::static_pointer_cast<worldBossView>(shared_from_this());
    // The start button is bound to its own callback, which is why buttonClickEvent has no branch
    // for it.
    ui::click_event_button_delaypoint(events::find<platform::ui::Widget>(nodeAr_, "start_bt"), [weak](platform::ui::Widget&) {
        if (auto self = weak.lock())
            self->start();
    }, true);
    // A second mask over the layer, behind the rules and the ranking panels.
    innerMask = ui::craeteMask();
    if (innerMask) {
        addChild(innerMask, 3.0f, "inner_mask");
        if (auto* shade = innerMask->getChildByName<platform::ui::Widget>("mask")) {
            // The shade comes with the name "mask", which buttonClickEvent takes as a press to
            // close the whole layer. The new name makes a press on it close just the inner panel.
            shade->setName("inner_mask_panel");
            clickEvent(shade, std::dynamic_pointer_cast<ButtonEventHandler>(shared_from_this()), false);
        }
        innerMask->setVisible(false);
    }
    // Pictures by the entry's Display.
    const Value& info = curActiInfo.value("info", Value());
    const Value display = info.is_object() ? info.value("Display", Value()) : Value();
    std::string icon;
    // The loop runs through the whole table, so if several rows share the number the last one
    // gives the picture. Without a match icon stays empty and the layout's pictures remain.
    if (const Value* rows = cfg.getAllData(cfg.fileName.elemResCfg))
        for (const Value& r : *rows)
            if (r.is_object() && readInteger(r.value("IdNumber", Value())) == readInteger(display))
                icon = events::textOf(r.value("Icon", Value()));
    if (!icon.empty()) {
        if (auto* img = events::find<platform::ui::ImageView>(nodeAr_, "boss_icon"))
            img->loadTexture("tex/common/world_boss_mode/" + icon + ".png");
        if (auto* big = events::find<platform::ui::ImageView>(nodeAr_, "boss_big"))
            big->loadTexture("tex/common/world_boss_mode/" + icon + "_b.png");
    }
    events::setText(events::find<platform::ui::Text>(nodeAr_, "title"), tx("worldBossTips"));
    events::setText(events::find<platform::ui::Text>(nodeAr_, "tips_tx"), tx("urgent"));
    events::setText(events::find<platform::ui::Text>(nodeAr_, "exp_tx_1"), tx("enemyInfo"));
    events::setText(events::find<platform::ui::Text>(nodeAr_, "surp_tx"), tx("surplus"));
    for (auto [button, key] : {std::pair{"start_bt", "help"}, std::pair{"rank_bt", "rankName"}})
        if (auto* b = events::find(nodeAr_, button))
            events::setText(b->getChildByName<platform::ui::Text>("text"), tx(key));
    events::setText(events::find<platform::ui::Text>(nodeAr_, "name_tx"), tx(curActiInfo.value("name", Value())));
    placeText(events::find(nodeAr_, "desc_pos"), tx(info.is_object() ? info.value("Describe", Value()) : Value()), 260.0f, 150.0f);
    placeText(events::find(nodeAr_, "day_pos"), data->getWorldBossDesc(), 180.0f, std::nullopt);
    // The layer begins in the first state. The update that showEvent runs straight after the build
    // can already replace it when the event is well advanced.
    setState("irritable");
    const Value& row = data->getBossInfo();
    // Both thresholds are fractions of the event's time already gone, while update works with the
    // share still left.
    timeState1 = stateFraction(row.value("State1", Value()));
    timeState2 = stateFraction(row.value("State2", Value()));
    // Starts the one-second tick. It belongs to the build, so showing the layer again does not
    // start a second one.
    startUpdate(this, 1.0);
    m_built = true;
}

void worldBossView::setState(const char* word)
{
    stateWord = word;
    auto* label = events::find<platform::ui::Text>(nodeAr_, "state_tx");
    if (!label)
        return;
    const std::string part = tx(word);
    label->setString(fillText(tx("curBossState"), {Value(part)}));
    // The whole line is first set to white and then the state word alone is coloured. In the other
    // order the white would cover the coloured word.
    recLabelColor(label, platform::Color3B{255, 255, 255});
    setLabelColor(label, part, kStateColour);
    ui::textScale(label, 120.0, true);
}

void worldBossView::showEvent(const Value& arg)
{
    // An argument that is not a number falls back to the world boss activity.
    const int id = static_cast<int>(readInteger(arg).value_or(C_::activityType::worldBoss));
    curActiInfo = qz.G_activity ? qz.G_activity->getInfoById(id) : Value();
    if (!curActiInfo.is_object())
        curActiInfo = Value::object();
    if (!m_built)
        build();
    events::setText(events::find<platform::ui::Text>(nodeAr_, "surp_num"), worldBossData::getInstance()->getSupBattleNumTx());
    // Draws the time at once; otherwise the text would keep its old content until the first tick.
    update(0.0f);
}

void worldBossView::update(float)
{
    if (alrEnd)
        return;
    const long long end = readInteger(curActiInfo.value("time", Value())).value_or(0);
    // The entry's end time is in seconds and the clock in milliseconds, hence the division. A
    // missing time counts as 0 and so ends the countdown at once.
    const long long left = end - get_curtimes() / 1000;
    auto* time = events::find<platform::ui::Text>(nodeAr_, "time_tx");
    if (left <= 0) {
        events::setText(time, "");
        closeUpdate(this);
        alrEnd = true;
        return;
    }
    events::setText(time, get_counttime(static_cast<double>(left)));
    const double share = static_cast<double>(left) / C_::gameParameter::worldBossTime;
    // The later state is tested first and sets both flags. A layer opened late goes straight to
    // "weak" and cannot fall back to "notPower" on the next tick. With State1 at 0.3, the first
    // change comes when the share left is at most 0.7.
    if (timeState2 && !alrChgState2 && share <= 1.0 - *timeState2) {
        alrChgState2 = true;
        alrChgState1 = true;
        setState("weak");
    } else if (timeState1 && !alrChgState1 && share <= 1.0 - *timeState1) {
        alrChgState1 = true;
        setState("notPower");
    }
}

void worldBossView::start()
{
    auto* battles = worldBossBattles();
    // A press does nothing after the end or while a battle runs, so a quick second press during a
    // battle does not spend another attempt.
    if (alrEnd || (battles && battles->isBattleRunning()))
        return;
    worldBossData::getInstance()->startAttempt(curActiInfo.value("stage", Value()), !alrEnd);
    // Rewritten whatever startAttempt returned: the count is unchanged if it refused, and one
    // lower if a battle began.
    events::setText(events::find<platform::ui::Text>(nodeAr_, "surp_num"), worldBossData::getInstance()->getSupBattleNumTx());
}

void worldBossView::openExplain()
{
    if (innerMask)
        innerMask->setVisible(true);
    exNode = ui::loadLyt(kExplainLayout);
    if (!exNode)
        return;
    exNode->setName("exNode");
    const auto visible = platform::Director::getInstance().getVisibleSize();
    exNode->setPosition(visible.width / 2, visible.height / 2);
    layoutUt::getScale(*exNode);
    const char* keys[] = {"worldBossExp1", "worldBossExp2", "worldBossExp3", "worldBossExp4"};
    // The layout numbers its texts from 1 and the keys start at 0, so text_1 takes keys[0].
    for (int i = 0; i < 4; ++i)
        if (auto* t = exNode->findByName<platform::ui::Text>("text_" + std::to_string(i + 1))) {
            t->setString(tx(keys[i]));
            ui::textScale(t, 300.0, true);
        }
    if (auto* exit = exNode->findByName<platform::ui::Widget>("exit_bt")) {
        events::setText(exit->getChildByName<platform::ui::Text>("text"), tx("understand"));
        std::weak_ptr<worldBossView> weak = std::static_pointer_cast<worldBossView>(shared_from_this());
        // The button belongs to exNode, which the layer holds, so a strong pointer to the layer
        // here would form a cycle.
        buttonClick(exit, [weak](platform::ui::Widget&) {
            if (auto self = weak.lock())
                self->closePanels();
        }, true);
    }
    // Order 4 puts the panel above the inner mask at 3, so its button takes presses before the
    // shade does.
    addChild(exNode, 4.0f);
    ui::scaleAcOut(*exNode);
}

void worldBossView::openRank()
{
    std::weak_ptr<worldBossView> weak = std::static_pointer_cast<worldBossView>(shared_from_this());
    // The panel opens from the reply, so it shows fresh rows, and a failed fetch opens nothing.
    // The layer may have been closed during the wait, hence the weak pointer.
    worldBossData::getInstance()->getRankInfo_server([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->innerMask)
            self->innerMask->setVisible(true);
        auto panel = worldBossRankNode::create();
        panel->setName("rankNode");
        self->addChild(panel, 4.0f);
        panel->show(self.get(), worldBossData::getInstance()->getRnakInfo());
        // Kept so that a press on the inner mask can find the panel and close it through
        // closePanels.
        self->rankNode = panel;
    });
}

void worldBossView::closePanels()
{
    if (innerMask)
        innerMask->setVisible(false);
    // The loop takes the addresses of the two members, so the reset empties the members themselves
    // and not copies. One call thus closes whichever panel is open.
    for (auto* panel : {&exNode, &rankNode})
        if (*panel) {
            ui::scaleAcIn(**panel, true);
            panel->reset();
        }
}

void worldBossView::buttonClickEvent(platform::ui::Widget& button)
{
    const std::string name = button.getName();
    if (name == "exp_bt")
        openExplain();
    else if (name == "rank_bt")
        openRank();
    else if (name == "exit_bt" || name == "mask")
        toClose();
    else if (name == "inner_mask_panel")
        closePanels();
}

} // namespace game
