#pragma once
// Reward videos watched today, as the server counts them: the count request's answer, read
// once at login. The reward-video layer counts on from it.
#include <algorithm>
#include <optional>

#include "game/shell/Singleton.h"
#include "game/shell/Value.h"

namespace game {

class videoData : public KeptInstance<videoData> {
public:
    static constexpr int kDailyVideos = 5;

    /// Sends Proto.adVideo.watchVideoFre (245); a successful reply's retResult is kept.
    void initServerData();

    /// The kept answer ({main}); an empty object before one.
    const Value& getVideoFre() const { return videoFre; }
    /// Videos watched today from main (main 0 and 1 both mean none); absent without a main.
    std::optional<int> watchedToday() const;

    Value videoFre = Value::object();
};

/// The watched count in a 245 reply's retResult: `main` minus 1, or 0 when `main` is 0.
/// Absent for a failed reply.
std::optional<int> readVideoFre(const Value& reply);

} // namespace game
