#pragma once
// The reward-video layer ("video"): the reward of the day's next video and how many are left.
// Watching plays the advert; once it has rewarded, the layer closes and reports the video
// (244 {wvtype 1}); the reward is granted only when the server accepts it. The count starts
// from the login's and only rises; the next day's five come with the next login.
#include <map>
#include <vector>

#include "game/events/Awards.h"
#include "game/layers/base_layer.h"

namespace game {

class videoView : public base_layer {
public:
    static constexpr const char* kLayout = "lyt/video/videoView.lyt";
    static constexpr int kDailyVideos = 5;
    static constexpr float kIconGap = 30.0f;

    void init_ctor() override;
    void showEvent(const Value& arg) override;
    void buttonClickEvent(platform::ui::Widget& button) override;

    /// Videos watched today, as this layer counts them.
    int fre = kDailyVideos;
    std::map<long long, Value> cfg;
    /// The Award of the row offered now.
    std::vector<events::AwardEntry> award;

private:
    void writeCount();
    void showAward();
    void watch();

    bool m_built = false;
    std::vector<std::shared_ptr<platform::Node>> m_extraIcons;
    platform::Vec2 m_home;
    bool m_homeKnown = false;
};

} // namespace game
