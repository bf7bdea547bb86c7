#include "game/events/signInData.h"

#include "game/events/Reply.h"
#include "game/link/Proto.h"
#include "game/shell/EventMgr.h"

namespace game {

void signInData::initServerData()
{
    std::weak_ptr<signInData> weak = getInstance();
    events::request(Proto::SignIn::signInInfo, [weak](const Value& reply, const std::string&) {
        auto self = weak.lock();
        if (self && events::isSuccess(reply))
            self->signInfo = events::result(reply);
    });
    events::request(Proto::SignIn::isSignIn, [weak](const Value& reply, const std::string&) {
        auto self = weak.lock();
        if (!self)
            return;
        const Value& r = events::result(reply);
        const bool signedToday = events::isSuccess(reply) && r.is_string() && r.get<std::string>() == "true";
        if (signedToday) {
            self->m_alrSignIn = true;
        } else if (G_event) {
            G_event->send("setSignInTips", true);
        }
    });
}

} // namespace game
