#include "game/events/mailData.h"

#include "game/events/Reply.h"
#include "game/link/Proto.h"
#include "game/shell/EventMgr.h"

namespace game {

void mailData::initServerData()
{
    events::request(Proto::Mail::info, [weak = std::weak_ptr(getInstance())](const Value& reply, const std::string&) {
        auto self = weak.lock();
        if (!self)
            return;
        const Value& r = events::result(reply);
        if (events::isSuccess(reply) && r.is_array())
            self->mails = r;
        if (G_event)
            G_event->send("setMailTips", !self->mails.empty());
    });
}

} // namespace game
