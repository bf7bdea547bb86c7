#include "game/link/LoginBody.h"

#include "game/shell/Value.h"

#include <cstdint>
#include <cstdio>
#include <random>

#include "game/link/SDK.h"

namespace game {

const std::string& loginRunId()
{
    // Not from the game's seeded streams: two runs with the same seed must still differ.
    static const std::string id = [] {
        std::random_device device;
        const std::uint64_t bits = (std::uint64_t(device()) << 32) ^ device();
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
        return std::string(text);
    }();
    return id;
}

Value guestLoginBody(const std::string& account, const std::string& password)
{
    return Value{{"piAccount", account}, {"piPassword", password}, {"piRun", loginRunId()}};
}

Value socialLoginBody()
{
    return Value{{"piThreeId", SDK::getFacebookUserId()}, {"piToken", SDK::getFacebookToken()}, {"piRun", loginRunId()}};
}

} // namespace game
