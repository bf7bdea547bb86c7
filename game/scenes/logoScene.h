#pragma once
// The login scene, the game's first: a three-second logo (1 s in, 1 s held, 1 s out), then the
// login panel. Entering it makes every manager (qz.initGameObj), plays the login music and
// connects to the configured server. A guest registers once (first press of the login button)
// and logs in on the next; a successful login replaces this scene with the hub. With no
// connection in 7 s the hub follows 1.5 s after the failure, offline.
//
// One login at a time: a press while a registration or login is awaited only says so, and does
// nothing after the hub was asked for, so one login gives one hub. A link that gives up, at
// start or after a loss, drops the awaited login and takes the offline path.
#include <memory>
#include <string>
#include <string_view>

#include "game/shell/ValueFwd.h"
#include "game/shell/ui/ButtonBinding.h"
#include "platform/scene/Scene.h"

namespace game {

class logoScene : public platform::Scene, public ButtonEventHandler {
public:
    /// Builds the scene and runs onCreate.
    static std::shared_ptr<logoScene> create();

    void onCreate();
    /// Makes the managers and installs the hub's services (the login scene and the debug start).
    static void initGameData();
    void onNetEvent();
    /// The link gave up connecting (at start, or after a loss): the offline hub follows.
    void onConnectFail();
    void showLogin();
    void getAccInfo();
    void buttonClickEvent(platform::ui::Widget& button) override;
    void registerTourist();
    void changeAccOrReEvent();
    void login();
    void facebookLogin();
    void startGame();
    /// Binds the back key (asks whether to quit) to the scene once.
    static void addBackEvent(platform::Node& scene);

    std::string curAcc_;
    std::string curPass_;
    int curType_ = 1;
    bool isNeedRes = false;
    bool fbIsShow = false;
    bool alrInitSeData = false;
    bool isOnPlayLoginAction = false;
    std::shared_ptr<platform::Node> loginNode;
    NodeMap nodeAr;

    /// True while a registration or login request is awaited.
    bool isLoginInFlight() const { return m_inFlight; }

private:
    void setLook(bool account);
    /// Back to the panel of a player without an account: the next press registers a new guest.
    void logout();
    /// A node of the login panel by name; null before the panel or for a missing name.
    platform::Node* node(std::string_view name) const;
    std::weak_ptr<logoScene> weakSelf();
    /// Sends a login request; its success remembers the login type and starts the game.
    void sendLogin(int id, Value body, const char* loginType);

    std::shared_ptr<platform::Node> m_logo;
    bool m_inFlight = false;
    bool m_goingOffline = false;
    bool m_started = false;
    /// The login button's place in the layout, beside the social button.
    float m_loginX = 0.0f;
};

} // namespace game
