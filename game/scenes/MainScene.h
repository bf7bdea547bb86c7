#pragma once
// The hub (global `app`): the town's UI layer, every feature layer as a child, and the start-up
// conversation with the server. Made once by the login scene and kept for the whole run;
// battles are pushed over it.
//
// Start step: runs once, when the server's start answer ("initServerEnd"), the tutorial's
// progress and the loading screen are all in, whichever comes last. With no start answer within
// kStartWaitSeconds the connecting mask comes down and the hub goes on as offline.
#include <memory>

#include "game/events/guideMgr.h"
#include "game/link/LinkTypes.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Touch.h"

namespace game {

class base_layer;
class MainSceneUILayer;
class battleLoading;

class MainScene : public platform::Scene, public GuideHost {
public:
    /// Past the link's own give-up of an unanswered request (15 s, resent, 15 s more).
    static constexpr double kStartWaitSeconds = 35.0;

    static std::shared_ptr<MainScene> create();

    void loadLayerAndNode(const std::shared_ptr<base_layer>& layer);
    platform::Scene* getCurScene() const;
    void updateTopRes();
    void updateStage(int stage);
    void reconnection(ReplyCallback callback);
    void createGuideMask() override;
    void guideEnd() override;
    void startGame();

    std::shared_ptr<MainSceneUILayer> uilayer;
    bool init_ = false;
    bool loadingEnd_ = false;
    bool waitLoadingStartGame_ = false;
    std::shared_ptr<platform::Node> mmask_;
    platform::TouchReceiverPtr listener;

    /// True once the start step has run.
    bool isStarted() const { return m_started; }
    /// True once the tutorial's progress request has been answered (or was never sent).
    bool guideAnswered() const { return m_guideAnswered; }

private:
    void build();
    void loadServerData();
    void onLoadingEnd();
    void giveUpWaiting();
    /// The line that says the hub runs without a server (its numbers are not the account's).
    void showOffline();

    std::shared_ptr<battleLoading> m_loading;
    bool m_started = false;
    bool m_guideAnswered = false;
};

/// The hub while it exists.
extern std::shared_ptr<MainScene> app;

} // namespace game
