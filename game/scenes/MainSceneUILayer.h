#pragma once
// The face of the hub: the scrolling town, the top bar (power and its recovery countdown,
// coins, diamonds), the feature buttons that open layers by name, the badges other modules
// switch by events, the column of timed activities, the reward-video offer and the top-right
// drawer. A base_layer without a name that the hub adds directly; it never goes through the
// layer manager. Built once (initRes); its listeners live for the whole run.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "game/layers/base_layer.h"
#include "game/shell/ui/Schedule.h"
#include "platform/core/Geometry.h"

namespace platform {
class Armature;
}

namespace game {

class TurntableView;

class MainSceneUILayer : public base_layer, public Updatable {
public:
    static constexpr const char* kLayout = "lyt/mainCityUI/main_ui_layer.lyt";
    static constexpr double kFirstOfferWait = 60.0;
    static constexpr double kNextOfferWait = 300.0;

    void init_ctor() override;
    void initRes();
    void updateTopRes();
    void updatePower();
    void updateStage();
    void openInfinitePower(double seconds);
    void hideInfinitePower();
    /// A copy of the power icon and its position on the screen.
    std::pair<std::shared_ptr<platform::Node>, platform::Vec2> getPowerImg();
    platform::Node* getButton(std::string_view name) const;
    void updateActivityShow(const Value& activities);
    void buttonClickEvent(platform::ui::Widget& button) override;
    bool hasCancelEvent() const override { return true; }
    void cancelEvent(const std::string& name) override;
    /// The video-offer poll, once a second.
    void update(float dt) override;
    void getVideoFre();

    NodeMap nodeAr;
    std::shared_ptr<TurntableView> turntable;
    long long loginTime = 0;
    double time = kFirstOfferWait;
    std::optional<int> videoFre;
    platform::Node* tips_carnival = nullptr;
    std::shared_ptr<platform::Armature> heroAction;

    /// True while the video poll is scheduled.
    bool isPolling() const { return UpdateEvent.isActive(); }

private:
    platform::Node* find(std::string_view name) const;
    platform::Node* child(std::string_view parent, std::string_view name) const;
    void setBadge(std::string_view owner, bool shown);
    void toggleDrawer();
    void setupTown();
    std::shared_ptr<MainSceneUILayer> self();

    std::shared_ptr<platform::Node> m_activityColumn;
    std::weak_ptr<platform::Node> m_carnivalBadge;
    /// The power label stands 12 to the right while unlimited power shows.
    bool m_powerLabelShifted = false;
};

} // namespace game
