#include "game/events/videoData.h"

#include <limits>

#include "game/events/Reply.h"
#include "game/link/Proto.h"
#include "game/shell/WireNumber.h"

namespace game {

namespace {
std::optional<int> watchedOf(const Value& fre)
{
    if (!fre.is_object())
        return std::nullopt;
    // A count: one below the int range has no count before it.
    const auto main = wire::integerField(fre, "main", std::numeric_limits<int>::min() + 1LL, std::numeric_limits<int>::max());
    if (!main)
        return std::nullopt;
    return *main == 0 ? 0 : static_cast<int>(*main - 1);
}
} // namespace

std::optional<int> readVideoFre(const Value& reply)
{
    if (!events::isSuccess(reply))
        return std::nullopt;
    return watchedOf(events::result(reply));
}

std::optional<int> videoData::watchedToday() const { return watchedOf(videoFre); }

void videoData::initServerData()
{
    events::request(Proto::adVideo::watchVideoFre, [weak = std::weak_ptr(getInstance())](const Value& reply, const std::string&) {
        auto self = weak.lock();
        // A reply whose count is refused leaves the count as it was.
        if (self && readVideoFre(reply))
            self->videoFre = events::result(reply);
    });
}

} // namespace game
