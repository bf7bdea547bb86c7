/*
 * Runs the feature tutorials: one configured trigger starts a chain of guide rows, each shown as a
 * step until the last one ends the run. judgeTrigger picks the first row and lays the mask,
 * startGide shows the current row or waits for its event, and next moves on to the row's
 * successor. Taps come in through clickEvent and click_button, awaited events through
 * triggerChgEvent. All paths finish in guideEnd, which clears the screen and records the feature.
 * Waiting is marked by a non-empty curWaitEvent, which blocks both tap paths.
 */
#include "game/events/guideFunMgr.h"

#include "game/events/Reply.h"
#include "game/events/guideMgr.h"
#include "game/events/guideRows.h"
#include "game/layers/layerSkip.h"
#include "game/link/Proto.h"
#include "game/shell/Constants.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "game/shell/ui/UiKit.h"
#include "platform/scene/Director.h"
#include "platform/scene/Touch.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Widget.h"

namespace game {

namespace {
constexpr float kListenerZ = C_::tiers::guide + 10;
constexpr float kMaskUnderLayers = C_::tiers::showLayer - 1;
} // namespace

guideFunMgr::guideFunMgr() : m_rows(guideRows::getInstance()) {}

// The view and the mask hang in the scene, not on the manager, so they have to be taken down here.
// No end event is sent and nothing is recorded.
guideFunMgr::~guideFunMgr()
{
    guideView::finish(curView);
    removeMask();
}

// Null when no run is set, or when the id has no row. The pointer is writable because startGide
// and triggerChgEvent change the row in place.
Value* guideFunMgr::currentRow() const { return curGuideId && m_rows ? m_rows->row(*curGuideId) : nullptr; }

// Returns true when an entry matches, even if its run ends at once. With Index 12 and a row 12,
// the run is set up and waits for startGide; with Index -1 it ends here and still returns true.
// The first match in table order wins.
bool guideFunMgr::judgeTrigger(long long value, const std::string& type)
{
    const Value* entries = cfg.getAllData(cfg.fileName.guideFuncConfig);
    if (!entries || !entries->is_array())
        return false;
    const Value* hit = nullptr;
    for (const Value& e : *entries)
        if (e.is_object() && guideField(e, "Type") == type && readInteger(e.value("Value", Value())) == value) {
            hit = &e;
            break;
        }
    if (!hit)
        return false;
    // This must come before the new state is set: guideEnd clears _isOnGuide and reads curGuideId
    // to record the old run.
    if (_isOnGuide) {
        // Only one run at a time: the one on ends cleanly, its view and mask with it.
        guideEnd();
    }
    _isOnGuide = true;
    _isStart = false;
    curWaitEvent.clear();
    layMask();
    const auto index = readInteger(hit->value("Index", Value()));
    serverGuideId = index.value_or(-1);
    if (!index || *index == -1 || !m_rows->row(*index)) {
        // No run to show: it ends at once, leaving no current row to start or record.
        curGuideId.reset();
        guideEnd();
        return true;
    }
    curGuideId = *index;
    return true;
}

void guideFunMgr::layMask()
{
    auto* scene = platform::Director::getInstance().getRunningScene();
    if (!scene)
        return;
    // Clears an earlier mask and listener, so that a second call leaves no pair behind.
    removeMask();
    if (auto mask = ui::craeteMask()) {
        if (auto* panel = mask->findByName<platform::ui::Panel>("mask"))
            panel->setBackGroundColorOpacity(0);
        scene->addChild(mask, C_::tiers::guide, "guideFunMask");
        m_mask = mask;
    }
    auto holder = platform::Node::create();
    scene->addChild(holder, kListenerZ, "guideFunListener");
    m_listenerNode = holder;
    m_listener = std::make_shared<platform::TouchReceiver>();
    // The receiver accepts touches anywhere but does not swallow them, so it can advance the guide
    // while the controls beneath still get the same press.
    m_listener->swallow = false;
    m_listener->hitTest = [](platform::Vec2) { return true; };
    m_listener->onBegan = [](const platform::Touch& touch) {
        if (auto self = peekInstance())
            self->clickEvent(touch.location);
        return true;
    };
    platform::Director::getInstance().getTouchDispatcher().addReceiver(*holder, m_listener);
}

void guideFunMgr::removeMask()
{
    // The scene owns both nodes and they are held weakly here; if the scene has gone, the locks
    // fail and only the pointers are reset.
    if (auto mask = m_mask.lock())
        mask->removeFromParent();
    m_mask.reset();
    if (m_listener) {
        platform::Director::getInstance().getTouchDispatcher().removeReceiver(*m_listener);
        m_listener.reset();
    }
    if (auto holder = m_listenerNode.lock())
        holder->removeFromParent();
    m_listenerNode.reset();
}

void guideFunMgr::startGide()
{
    _isStart = true;
    // Type is written back as a number, with 0 for one that cannot be read, so clickEvent can
    // compare it directly.
    Value* r = currentRow();
    if (!r) {
        guideEnd();
        return;
    }
    (*r)["Type"] = readInteger((*r)["Type"]).value_or(0);
    const std::string wait = guideField(*r, "ExecCondition");
    // The step is parked without a view. triggerChgEvent calls back into this method once the
    // named event arrives.
    if (!wait.empty()) {
        curWaitEvent = wait;
        return;
    }
    const long long id = *curGuideId;
    Log::i("feature guide row %d", id);
    guideView::finish(curView);
    curView = guideView::create(std::weak_ptr<GuideOwner>(shared_from_this()), m_rows);
    curView->show(id);
}

void guideFunMgr::next()
{
    guideView::finish(curView);
    Value* r = currentRow();
    if (!r || guideEndsAfter(*r)) {
        guideEnd();
        return;
    }
    const std::string trigger = guideField(*r, "TriggerEvent");
    const auto nextId = readInteger(Value(guideField(*r, "Next")));
    if (trigger == "setName" || trigger == "chooseRole") {
        // The mask drops one below the showLayer tier, so that it does not cover the layer opened
        // next.
        if (auto m = m_mask.lock())
            m->setLocalZOrder(kMaskUnderLayers);
        if (trigger == "setName")
            layerSkip(C_::layerName::set, true, Value{{"type", "setName_guide"}});
        else
            layerSkip(C_::layerName::choseRole, true);
    }
    // curGuideId still names this row, so guideEnd can record it. A numeric Next without a row,
    // say 99, passes here and ends in startGide, where nothing is recorded.
    if (!nextId) {
        Log::e("feature tutorial: row %d has a Next that is not a row id", *curGuideId);
        guideEnd();
        return;
    }
    curGuideId = *nextId;
    startGide();
}

void guideFunMgr::clickEvent(platform::Vec2 location)
{
    if (!_isOnGuide || !_isStart || !curWaitEvent.empty())
        return;
    Value* r = currentRow();
    if (!r)
        return;
    const auto type = readInteger((*r)["Type"]);
    if (type == 4 || type == 5)
        return; // the card closes by its button, the swap by the board
    // A type 2 step takes taps only if it has an "x" and disHide is true. Other types, apart from
    // 4 and 5, advance on a tap anywhere.
    if (type == 2) {
        if (!r->contains("x") || !r->value("disHide", false))
            return;
        // Its press advances the step once, through the control's own handler.
        if (curView && curView->touchesLiftedControl(location))
            return;
    }
    next();
}

void guideFunMgr::click_button()
{
    if (!_isOnGuide || !curWaitEvent.empty())
        return;
    // hideMask may have hidden the mask during this step, so it is shown again before the next
    // one.
    showMask();
    next();
}

void guideFunMgr::triggerChgEvent(const std::string& name)
{
    if (!_isOnGuide || name.empty() || name != curWaitEvent)
        return;
    // The condition is blanked in the row itself because startGide reads it again and would
    // otherwise wait for the same event once more.
    if (Value* r = currentRow())
        (*r)["ExecCondition"] = "";
    curWaitEvent.clear();
    startGide();
}

void guideFunMgr::guideEnd()
{
    // Cleared first, so that a "guideFuncEnd" listener calling back into the tap or event methods
    // finds no run.
    _isOnGuide = false;
    // A run ended by its caller (the battle decided or left) takes its step with it.
    guideView::finish(curView);
    removeMask();
    if (G_event)
        G_event->send("guideFuncEnd");
    Value* r = currentRow();
    if (!r)
        return;
    // Only a row with a non-empty IsRecord text is recorded, both on the server and in G_guide, so
    // the two lists stay in step.
    const Value& record = r->value("IsRecord", Value());
    if (record.is_string() && !record.get<std::string>().empty()) {
        const std::string name = record.get<std::string>();
        Log::i("feature guide record %s", name);
        events::request(Proto::service::upGuidePro, Value{{"fid", name}});
        if (qz.G_guide)
            qz.G_guide->addFuncName(name);
    }
}

void guideFunMgr::hideMask()
{
    if (auto m = m_mask.lock())
        m->setVisible(false);
}

void guideFunMgr::showMask()
{
    if (auto m = m_mask.lock())
        m->setVisible(true);
}

} // namespace game
