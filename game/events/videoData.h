#pragma once
// Reward videos watched today, as the server counts them. This is its start: the count request;
// the video layer builds on it.
#include <optional>

#include "game/shell/Singleton.h"
#include "game/shell/ValueFwd.h"

namespace game {

class videoData : public KeptInstance<videoData> {
public:
    static constexpr int kDailyVideos = 5;

    /// Sends Proto.adVideo.watchVideoFre (245).
    void initServerData();

    /// Videos watched today; absent until a reply came.
    std::optional<int> watched;
};

/// The watched count in a 245 reply's retResult: `main` minus 1, or 0 when `main` is 0.
/// Absent for a failed reply.
std::optional<int> readVideoFre(const Value& reply);

} // namespace game
