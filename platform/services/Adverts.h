#pragma once
// The advertising service's reward videos, by placement. A video is loaded, then shown when
// ready; a shown video reports its events (shown, clicked, rewarded, closed...) one by one.
// Every answer is delivered on the main thread at a later input step, never inside the call.
// The desktop build injects none: the game then grants a video's reward at once.
#include "platform/services/RequestToken.h"

#include <functional>
#include <string>
#include <string_view>

namespace platform::services {

enum class AdvertEvent { Shown, Clicked, Rewarded, Abandoned, Closed, Other };

class Adverts {
public:
    using Started = std::function<void(bool ok)>;
    using Loaded = std::function<void(bool loaded, const std::string& message)>;
    using Events = std::function<void(AdvertEvent event, const std::string& placement)>;
    virtual ~Adverts() = default;

    /// Starts the service for a customer tag and zone; `done` gets whether it started.
    [[nodiscard]] virtual RequestToken start(std::string_view customerTag, int zone, Started done) = 0;
    /// Loads a video for the placement; `done` runs once, loaded or failed with a reason.
    [[nodiscard]] virtual RequestToken load(std::string_view placement, Loaded done) = 0;
    virtual bool isReady(std::string_view placement) const = 0;
    /// Shows the loaded video; `events` runs for each event of it until the token is cancelled.
    [[nodiscard]] virtual RequestToken show(std::string_view placement, Events events) = 0;
};

} // namespace platform::services
