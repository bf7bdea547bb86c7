/*
 * Walks the player through the newcomer script one row at a time. A progress reply picks the row
 * to resume from and has the hub lay its mask; startGide then either parks the row until its event
 * arrives or builds a guideView for it. Taps, presses and the view itself come back through next,
 * which closes the view, runs the row's trigger and starts the row named by Next. Two flags,
 * qz.isGuide and m_ended, decide whether input counts, and a non-empty curWaitEvent marks a row
 * that is still waiting.
 */
#include "game/events/guideMgr.h"

#include "game/events/Reply.h"
#include "game/events/guideRows.h"
#include "game/layers/layerSkip.h"
#include "game/link/Proto.h"
#include "game/link/SDK.h"
#include "game/shell/Constants.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "platform/scene/Director.h"
#include "platform/storage/Storage.h"

namespace game {

namespace {
// A function-local static, so the hub can register itself before any guideMgr exists. It is weak:
// each use locks it and does nothing once the hub has gone.
std::weak_ptr<GuideHost>& hostSlot()
{
    static std::weak_ptr<GuideHost> host;
    return host;
}

constexpr long long kGuideDone = -1;
constexpr float kMaskUnderLayers = C_::tiers::showLayer - 1;

platform::Node* onRunningScene(std::string_view name)
{
    auto* scene = platform::Director::getInstance().getRunningScene();
    return scene ? scene->getChildByName(name) : nullptr;
}
} // namespace

guideMgr::guideMgr() : m_rows(guideRows::getInstance()) {}

guideMgr::~guideMgr() { guideView::finish(curView); }

void guideMgr::setHost(std::weak_ptr<GuideHost> host) { hostSlot() = std::move(host); }

Value* guideMgr::currentRow() const { return curGuideId && m_rows ? m_rows->row(*curGuideId) : nullptr; }

void guideMgr::initServerData()
{
    // The instance is looked up when the reply arrives instead of being captured, since the
    // manager may have been destroyed while the request was under way.
    events::request(Proto::service::guideProgress, [](const Value& reply, const std::string&) {
        if (auto self = peekInstance())
            self->applyProgress(reply);
        // The hub's start waits for this answer, whatever it said.
        if (G_event)
            G_event->send("guideProgressEnd");
    });
}

void guideMgr::applyProgress(const Value& reply)
{
    const Value& r = events::result(reply);
    std::optional<long long> val;
    // A failed reply leaves val empty, which value_or below turns into -1, finished. The names in
    // funcGuidePr are then kept, as this method replaces them only on success.
    if (events::isSuccess(reply) && r.is_object()) {
        val = r.contains("val") ? readInteger(r["val"]) : std::nullopt;
        if (!val)
            Log::e("tutorial: the progress reply has no whole-number val; taken as finished");
        funcGuidePr.clear();
        if (const auto it = r.find("funs"); it != r.end() && it->is_array())
            for (const Value& name : *it)
                if (name.is_string())
                    funcGuidePr.push_back(name.get<std::string>());
    }
    serverGuideId = val.value_or(kGuideDone);
    if (serverGuideId == kGuideDone) {
        guideEnd(true);
        return;
    }
    curGuideId.reset();
    // Several rows may share a typeID; the first in table order is where the step begins. With
    // rows 10, 11 and 12 of typeID 3, 3 and 4, progress 3 resumes at row 10.
    for (long long id : m_rows->order())
        if (readInteger((*m_rows->row(id))["typeID"]) == serverGuideId) {
            curGuideId = id;
            break;
        }
    if (!curGuideId) {
        Log::i("tutorial: progress %d has no row; the tutorial stays off", serverGuideId);
        qz.isGuide = false;
        return;
    }
    // m_ended is cleared nowhere else, so a tutorial that has ended stays deaf to input until a
    // reply gets this far.
    m_ended = false;
    qz.isGuide = true;
    if (auto host = hostSlot().lock())
        host->createGuideMask();
}

void guideMgr::startGide()
{
    _isStart = true;
    Value* r = currentRow();
    if (!r) {
        guideEnd(false);
        return;
    }
    (*r)["Type"] = readInteger((*r)["Type"]).value_or(0);
    // A waiting row returns before any view is made or step reported. triggerChgEvent blanks
    // ExecCondition and calls startGide again, and that second pass gets beyond this test.
    const std::string wait = guideField(*r, "ExecCondition");
    if (!wait.empty()) {
        curWaitEvent = wait;
        hideSkipBt();
        return;
    }
    if (skippable(*r))
        showSkipBt();
    else
        hideSkipBt();
    const long long id = *curGuideId;
    Log::i("guide row %d", id);
    guideView::finish(curView);
    curView = guideView::create(std::weak_ptr<GuideOwner>(shared_from_this()), m_rows);
    curView->show(id);
    // A step that could not be drawn has ended the tutorial; it is neither reported nor saved.
    if (!m_ended && curGuideId == id)
        isRecord();
}

void guideMgr::isRecord()
{
    Value* r = currentRow();
    if (!r)
        return;
    const Value step = r->value("NextTypeID", Value());
    Log::i("guide report %s", toText(step));
    SDK::setData(Value{{"act", "guide"}, {"step", step}});
    if (readInteger(r->value("IsRecord", Value())) == 1) {
        const auto value = readInteger(step);
        if (!value) {
            Log::e("tutorial: row %d saves a NextTypeID that is not a whole number", *curGuideId);
            return;
        }
        platform::Storage::getInstance().setString("guide", std::to_string(*value));
        events::request(Proto::service::upGuidePro, Value{{"pid", *value}});
    }
}

void guideMgr::disRecord(long long value)
{
    if (!qz.isGuide)
        return;
    platform::Storage::getInstance().setString("guide", std::to_string(value));
    events::request(Proto::service::upGuidePro, Value{{"pid", value}});
}

// The view on screen is left alone, so a next() that follows reads Next from the new row, not from
// the one being shown.
void guideMgr::changeGuideId(long long id) { curGuideId = id; }

void guideMgr::next()
{
    if (m_ended)
        return;
    guideView::finish(curView);
    Value* r = currentRow();
    if (!r || guideEndsAfter(*r)) {
        guideEnd(false);
        return;
    }
    // Both are read before the trigger runs, so nothing it sets off can change them. Absent, empty
    // and -1 values of Next have already left above, so no number here means malformed text.
    const std::string trigger = guideField(*r, "TriggerEvent");
    const auto nextId = readInteger(Value(guideField(*r, "Next")));
    if (!trigger.empty())
        runTrigger(trigger);
    if (!nextId) {
        Log::e("tutorial: row %d has a Next that is not a row id", *curGuideId);
        guideEnd(false);
        return;
    }
    curGuideId = *nextId;
    startGide();
}

// The mask is dropped below the layer tier before the layer opens, so the player can reach it;
// triggerChgEvent lifts it again on name_selected or choose_role.
void guideMgr::runTrigger(const std::string& trigger)
{
    if (trigger == "setName") {
        setMaskZ(kMaskUnderLayers);
        layerSkip(C_::layerName::set, true, Value{{"type", "setName_guide"}});
    } else if (trigger == "chooseRole") {
        setMaskZ(kMaskUnderLayers);
        layerSkip(C_::layerName::choseRole, true);
    } else {
        Log::e("tutorial: unknown TriggerEvent \"%s\" is not run", trigger);
    }
}

void guideMgr::setMaskZ(float z)
{
    if (auto* mask = onRunningScene("guideMask"))
        mask->setLocalZOrder(z);
}

void guideMgr::setMaskVisible()
{
    if (auto* mask = onRunningScene("guideMask"))
        mask->setVisible(true);
}

void guideMgr::triggerChgEvent(std::string_view name)
{
    // The empty-name test matters: with no row waiting curWaitEvent is empty too, and the two
    // would compare equal.
    if (!qz.isGuide || m_ended || name.empty() || name != curWaitEvent)
        return;
    if (name == "name_selected" || name == "choose_role")
        setMaskZ(C_::tiers::guide);
    if (Value* r = currentRow())
        (*r)["ExecCondition"] = "";
    curWaitEvent.clear();
    startGide();
}

void guideMgr::clickEvent(platform::Vec2 location)
{
    if (!qz.isGuide || m_ended || !_isStart || !curWaitEvent.empty())
        return;
    Value* r = currentRow();
    if (!r)
        return;
    if (readInteger((*r)["Type"]) == 2) {
        // A highlight lets a tap on the mask advance only if found() recorded the control and its
        // style was "1"; for other styles the control itself must be pressed.
        if (!r->contains("x") || !r->value("disHide", false))
            return;
        // Its press advances the step once, through the control's own handler.
        if (curView && curView->touchesLiftedControl(location))
            return;
        next();
        return;
    }
    if (!guideField(*r, "onNotSkip").empty())
        return;
    next();
}

void guideMgr::click_button()
{
    if (!qz.isGuide || m_ended || !curWaitEvent.empty())
        return;
    setMaskVisible();
    next();
}

void guideMgr::click_fail_button() { setMaskVisible(); }

// A row with a TriggerEvent is held back because skipGuide runs no triggers, and passing over it
// would lose the layer it opens.
bool guideMgr::skippable(const Value& row)
{
    return readInteger(row.value("Canskip", Value())) == 1 && guideField(row, "TriggerEvent").empty();
}

void guideMgr::skipGuide()
{
    if (m_ended || !qz.isGuide)
        return;
    Value* r = currentRow();
    if (!r || !skippable(*r)) {
        Log::i("不可跳过");
        return;
    }
    guideView::finish(curView);
    // Skipped rows are neither reported nor saved; the row landed on reports itself.
    for (Value* at = r;;) {
        // Follows Next until it meets a row that cannot be skipped. From 5, with 6 and 7 skippable
        // and 8 not, the player lands on 8; if 7 were the last row, the tutorial would end
        // instead.
        const auto nextId = guideEndsAfter(*at) ? std::nullopt : readInteger(Value(guideField(*at, "Next")));
        Value* following = nextId ? m_rows->row(*nextId) : nullptr;
        if (!following || (skippable(*following) && guideEndsAfter(*following))) {
            Log::i("guide skip to end");
            guideEnd(false);
            return;
        }
        if (!skippable(*following)) {
            Log::i("guide skip to %d", *nextId);
            curGuideId = *nextId;
            startGide();
            return;
        }
        at = following;
    }
}

void guideMgr::showSkipBt()
{
    if (auto* bt = onRunningScene("skipGuideBt")) {
        bt->setVisible(true);
        bt->setOpacity(0);
    }
    if (auto* tx = onRunningScene("SkipGuideTx"))
        tx->setVisible(true);
}

void guideMgr::hideSkipBt()
{
    if (auto* bt = onRunningScene("skipGuideBt"))
        bt->setVisible(false);
    if (auto* tx = onRunningScene("SkipGuideTx"))
        tx->setVisible(false);
}

void guideMgr::guideEnd(bool silent)
{
    // The flags go first, so that anything called back during the view's clean-up or by the host
    // finds the tutorial already over.
    qz.isGuide = false;
    m_ended = true;
    curWaitEvent.clear();
    guideView::finish(curView);
    if (auto host = hostSlot().lock())
        host->guideEnd();
    if (!silent) {
        Log::i("guide report end");
        SDK::setData(Value{{"act", "guide"}, {"step", "end"}});
    }
}

bool guideMgr::judgeIsCanFuncGuide(const std::string& name) const
{
    for (const auto& done : funcGuidePr)
        if (done == name)
            return false;
    return true;
}

void guideMgr::addFuncName(std::string name) { funcGuidePr.push_back(std::move(name)); }

} // namespace game
