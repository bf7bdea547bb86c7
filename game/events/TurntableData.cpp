#include "game/events/TurntableData.h"

#include "game/events/Reply.h"
#include "game/link/Proto.h"

namespace game {

void TurntableData::initServerData()
{
    events::request(Proto::Turntable::allData, [weak = std::weak_ptr(getInstance())](const Value& reply, const std::string&) {
        auto self = weak.lock();
        if (self && events::isNotFailure(reply))
            self->allData = events::result(reply);
    });
}

} // namespace game
