#include "game/events/videoData.h"

#include <limits>

#include "game/events/Reply.h"
#include "game/link/Proto.h"
#include "game/shell/WireNumber.h"

namespace game {

std::optional<int> readVideoFre(const Value& reply)
{
    if (!events::isSuccess(reply))
        return std::nullopt;
    const Value& r = events::result(reply);
    if (!r.is_object())
        return std::nullopt;
    // A count: one below the int range has no count before it.
    const auto main = wire::integerField(r, "main", std::numeric_limits<int>::min() + 1LL, std::numeric_limits<int>::max());
    if (!main)
        return std::nullopt;
    return *main == 0 ? 0 : static_cast<int>(*main - 1);
}

void videoData::initServerData()
{
    events::request(Proto::adVideo::watchVideoFre, [weak = std::weak_ptr(getInstance())](const Value& reply, const std::string&) {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto n = readVideoFre(reply))
            self->watched = n;
    });
}

} // namespace game
