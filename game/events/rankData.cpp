#include "game/events/rankData.h"

#include "game/events/Reply.h"
#include "game/link/Proto.h"
#include "game/shell/EventMgr.h"

namespace game {

void rankData::initServerData()
{
    std::weak_ptr<rankData> weak = getInstance();
    events::request(Proto::rank::stage, [weak](const Value& reply, const std::string&) {
        if (auto self = weak.lock(); self && events::isSuccess(reply))
            self->stageRank = events::result(reply);
    });
    events::request(Proto::rank::mon, [weak](const Value& reply, const std::string&) {
        if (auto self = weak.lock(); self && events::isSuccess(reply))
            self->monRank = events::result(reply);
    });
    events::request(Proto::rank::worshipInfo, [weak](const Value& reply, const std::string&) {
        auto self = weak.lock();
        if (!self)
            return;
        const Value& r = events::result(reply);
        if (events::isSuccess(reply) && r.is_array())
            self->worshipped = r;
        if (G_event)
            G_event->send("setRankTips", self->worshipped.size() < kWorshipPlaces);
    });
}

} // namespace game
