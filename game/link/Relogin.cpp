#include "game/link/Relogin.h"

#include "game/shell/Value.h"

#include <list>
#include <memory>
#include <utility>

#include "game/link/GuestAccount.h"
#include "game/link/LinkLog.h"
#include "game/link/LinkTimer.h"
#include "game/link/LoginBody.h"
#include "game/link/Proto.h"
#include "game/link/SDK.h"
#include "game/link/ServerDataMgr.h"
#include "platform/storage/Storage.h"

namespace game {

void sendRelogin(ReplyCallback callback)
{
    // Not kept for resend: a re-login lost with its link is sent anew on the next one.
    auto net = ServerDataMgr::getInstance();
    const auto loginType = platform::Storage::getInstance().getString("loginType");
    if (loginType == "2" && !SDK::getFacebookUserId().empty()) {
        net->send(Proto::login::facebook, socialLoginBody(), std::move(callback), true, false);
        return;
    }
    if (const auto stored = guest::load()) {
        net->send(Proto::login::login, guestLoginBody(stored->account, stored->password), std::move(callback), true, false);
        return;
    }
    // Nothing to log in with: fail on a later frame, as a refused login would.
    linklog::e("re-login: no stored account for login type " + (loginType.empty() ? std::string("none") : loginType));
    static std::list<LinkTimer> waits;
    waits.remove_if([](const LinkTimer& t) { return !t.isRunning(); });
    waits.emplace_back().startOnce(0.0f, [callback = std::move(callback)] {
        if (callback)
            callback(Value{{"retStatus", 0}}, threeDigits(Proto::login::login));
    });
}

} // namespace game
