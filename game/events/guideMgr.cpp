#include "game/events/guideMgr.h"

#include "game/events/Reply.h"
#include "game/link/Proto.h"
#include "game/link/SDK.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Log.h"
#include "game/shell/WireNumber.h"

namespace game {

namespace {
std::weak_ptr<GuideHost>& hostSlot()
{
    static std::weak_ptr<GuideHost> host;
    return host;
}

constexpr long long kGuideDone = -1;

std::string field(const Value& row, const char* name)
{
    if (!row.is_object() || !row.contains(name))
        return {};
    return toText(row[name]);
}
} // namespace

void guideMgr::setHost(std::weak_ptr<GuideHost> host) { hostSlot() = std::move(host); }

std::shared_ptr<GuideHost> guideMgr::host() const { return hostSlot().lock(); }

void guideMgr::initServerData()
{
    events::request(Proto::service::guideProgress, [weak = std::weak_ptr(getInstance())](const Value& reply, const std::string&) {
        auto self = weak.lock();
        if (!self)
            return;
        self->applyProgress(reply);
        // The hub's start step waits for this answer, whatever it said.
        if (G_event)
            G_event->send("guideProgressEnd");
    });
}

void guideMgr::applyProgress(const Value& reply)
{
    const Value& r = events::result(reply);
    const auto val = events::isSuccess(reply) && r.is_object() ? wire::field<int>(r, "val") : std::nullopt;
    if (!val || *val == kGuideDone) {
        endGuide(false);
        return;
    }
    const Value& row = cfg.getInfoByIn(cfg.fileName.guideConfig, "typeID", Value(*val));
    if (row.empty())
        return;
    m_step = row;
    qz.isGuide = true;
    // No tutorial view yet lifts the mask, so a new guest's hub is left uncovered.
}

void guideMgr::endGuide(bool report)
{
    m_running = false;
    m_step = Value();
    qz.isGuide = false;
    if (auto h = host())
        h->guideEnd();
    if (report)
        SDK::setData(Value{{"act", "guide"}, {"step", "end"}});
}

void guideMgr::startGide()
{
    if (m_step.is_null() || m_step.empty()) {
        endGuide(true);
        return;
    }
    m_running = true;
    Log::i("新手引导开始%s", field(m_step, "Id"));
}

void guideMgr::nextStep()
{
    const std::string next = field(m_step, "Next");
    const Value& row = next.empty() ? cfg.emptyRecord() : cfg.getInfoById(cfg.fileName.guideConfig, Value(next));
    if (row.empty()) {
        endGuide(true);
        return;
    }
    m_step = row;
}

void guideMgr::triggerChgEvent(std::string_view name)
{
    if (m_running && !name.empty() && field(m_step, "TriggerEvent") == name)
        nextStep();
}

void guideMgr::click_button()
{
    if (!m_running || !field(m_step, "TriggerEvent").empty())
        return;
    nextStep();
}

void guideMgr::click_fail_button()
{
    if (m_running)
        Log::i("guide: a missed tap keeps step %s", field(m_step, "Id"));
}

void guideMgr::clickEvent(platform::Vec2 location)
{
    (void)location;
    // Steps of type 1 advance on any touch of the mask.
    if (m_running && field(m_step, "Type") == "1" && field(m_step, "TriggerEvent").empty())
        nextStep();
}

void guideMgr::skipGuide()
{
    if (!m_running || field(m_step, "Canskip") != "1") {
        Log::i("不可跳过");
        return;
    }
    while (m_running && field(m_step, "Canskip") == "1")
        nextStep();
}

} // namespace game
