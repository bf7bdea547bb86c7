/*
 * Plays a video in two requests to the advertising service, a load and then a show that starts
 * from the load's callback. Each show event is logged and sent to the host, and the reward event
 * also runs the caller's function. The returned tokens are kept in members: the load token is
 * replaced at every play, the show token only once a loaded video turns out to be ready.
 */
#include "game/link/adView.h"

#include "game/link/LinkLog.h"
#include "game/link/SDK.h"
#include "game/shell/Value.h"
#include "platform/services/Adverts.h"
#include "platform/services/Services.h"

namespace game {

std::string adView::outcomeText(int event)
{
    using platform::services::AdvertEvent;
    switch (static_cast<AdvertEvent>(event)) {
    case AdvertEvent::Shown: return "Did_Show";
    case AdvertEvent::Clicked: return "Did_Click";
    case AdvertEvent::Closed: return "Did_Close";
    case AdvertEvent::Rewarded: return "Did_Given_Reward";
    case AdvertEvent::Abandoned: return "Did_Abandon_Reward";
    case AdvertEvent::Other: break;
    }
    return "unkown";
}

void adView::adInit()
{
    auto* ads = platform::services::Services::adverts();
    if (!ads)
        return;
    m_start = ads->start("android", 0, [](bool ok) { linklog::i(ok ? "===> initSDK success" : "===> initSDK fail"); });
}

void adView::adPlay(const std::string& cpadid, const std::string& roleName, RewardFn func)
{
    auto* ads = platform::services::Services::adverts();
    if (!ads) {
        if (func)
            func();
        return;
    }
    // A new play replaces the handlers of the one before, loaded or not.
    m_load = ads->load(cpadid, [this, cpadid, roleName, func](bool loaded, const std::string& message) {
        // A failed load ends here with a log line: func does not run and the host gets no report.
        if (!loaded) {
            linklog::i("video load failed " + cpadid + " " + message);
            return;
        }
        linklog::i("video loaded " + cpadid);
        // This callback can come long after adPlay returned, so the service is looked up again
        // instead of using the captured-time pointer.
        auto* service = platform::services::Services::adverts();
        if (!service || !service->isReady(cpadid)) {
            linklog::i("no video ready " + cpadid);
            return;
        }
        m_show = service->show(cpadid, [cpadid, roleName, func](platform::services::AdvertEvent event, const std::string&) {
            const auto outcome = outcomeText(static_cast<int>(event));
            // The reward runs before the report, and closing or abandoning the video never
            // triggers it.
            if (event == platform::services::AdvertEvent::Rewarded && func)
                func();
            linklog::i("video " + cpadid + " " + outcome);
            SDK::setData(Value{{"act", "adplay"}, {"cpadid", cpadid}, {"event", outcome}, {"roleName", roleName}});
        });
    });
}

} // namespace game
