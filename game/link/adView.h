#pragma once
// The glue over the advertising service (`qz.G_ad`): plays a reward video for a placement,
// calls the caller's reward function when the service reports the reward, and reports every
// outcome of the video to the native host. With no service (the desktop build) the reward is
// given at once and nothing is reported.
#include <functional>
#include <memory>
#include <string>

#include "platform/services/RequestToken.h"
#include "game/shell/Singleton.h"

namespace game {

class adView : public KeptInstance<adView> {
public:
    using RewardFn = std::function<void()>;


    /// Starts the service; called whenever the player's record arrives.
    void adInit();
    /// Plays a reward video; `func` (may be empty) runs when the reward is given. No result.
    void adPlay(const std::string& cpadid, const std::string& roleName, RewardFn func = {});

    /// The report text of a service event ("Did_Show" ...; "unkown" for any other).
    static std::string outcomeText(int event);

private:
    platform::services::RequestToken m_start;
    platform::services::RequestToken m_load;
    platform::services::RequestToken m_show;
};

} // namespace game
