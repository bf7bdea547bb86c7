/*
 * Plays the logo fade while the server connection is being made, then shows the login panel, signs
 * a guest or social account in and replaces itself with the hub. Two things run side by side from
 * onCreate, the three-second fade and the connection, and the flags isOnPlayLoginAction and
 * alrInitSeData let whichever finishes last settle the waiting text. A login press either
 * registers a guest or logs in, depending on isNeedRes. Both the successful login reply and the
 * delayed offline path end in startGame, which m_started lets through once. Callbacks hold the
 * scene weakly, so a late reply or event finds nothing to act on once the scene is gone.
 */
#include "game/scenes/logoScene.h"

#include "game/link/GuestAccount.h"
#include "game/shell/TextIds.h"
#include "game/link/LoginBody.h"
#include "game/link/NetModule.h"
#include "game/link/MaskLoadMgr.h"
#include "game/link/Proto.h"
#include "game/link/SDK.h"
#include "game/progression/stageData.h"
#include "game/link/ServerDataMgr.h"
#include "game/scenes/HubServices.h"
#include "game/scenes/MainScene.h"
#include "game/layers/SceneAndLayerMgr.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "game/shell/ServerConfig.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/LayoutUt.h"
#include "game/shell/ui/MusicMgr.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/Schedule.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/storage/Storage.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
constexpr const char* kLogoLayout = "lyt/mainCityUI/logo_node.lyt";
constexpr const char* kLoginLayout = "lyt/mainCityUI/login.lyt";
constexpr const char* kLogoPicture = "tex/common/loading/logo.png";
constexpr const char* kEnglishBg = "tex/common/loading/logo_bg_en.png";
constexpr const char* kTipsName = "tipsTx";
constexpr const char* kBackMarker = "back_eve_label";
constexpr int kQuitQuestionZ = C_::tiers::guide + 20;
// Seconds the offline message stands before the hub opens without a connection.
constexpr double kOfflineDelay = 1.5;

std::string text(std::string_view key) { return getUITx(key).value_or(""); }

// Accepts a reply only when retStatus is the number 1, so 1 and 1.0 pass, while the string "1", a
// missing field or a non-object reply count as failure. The tests run in this order because
// indexing a const value needs the member to exist.
bool succeeded(const Value& reply)
{
    return reply.is_object() && reply.contains("retStatus") && reply["retStatus"].is_number()
        && reply["retStatus"].get<double>() == 1.0;
}

// Writes to the button's child named txt. A null button or a missing label is passed over, so
// callers can hand in the result of a lookup unchecked.
void setCaption(platform::Node* button, std::string_view key)
{
    if (!button)
        return;
    if (auto* label = button->getChildByName<platform::ui::Text>("txt"))
        label->setString(text(key));
}

// Gives null both for an unknown name and for a node that is no widget; callers test the result
// before using it.
platform::ui::Widget* widget(const NodeMap& nodes, std::string_view name)
{
    auto it = nodes.find(name);
    return it == nodes.end() ? nullptr : dynamic_cast<platform::ui::Widget*>(it->second);
}
} // namespace

// onCreate runs only after make_shared has finished, since it needs weakSelf, and shared_from_this
// throws while no shared pointer owns the object yet.
std::shared_ptr<logoScene> logoScene::create()
{
    auto scene = std::make_shared<logoScene>();
    scene->onCreate();
    return scene;
}

std::weak_ptr<logoScene> logoScene::weakSelf()
{
    return std::static_pointer_cast<logoScene>(shared_from_this());
}

void logoScene::onCreate()
{
    auto& director = platform::Director::getInstance();
    const auto visible = director.getVisibleSize();

    if (auto logo = platform::ui::loadLayout(kLogoLayout)) {
        m_logo = logo;
        layoutUt::getScale(*logo);
        logo->setAnchorPoint({0.5f, 0.5f});
        logo->setPosition(visible.width / 2, visible.height / 2);
        logo->setOpacity(0);
        if (textCfg.isEn())
            if (auto* bg = logo->findByName<platform::ui::ImageView>("bg"))
                bg->loadTexture(kEnglishBg);
        addChild(logo);
    }
    isOnPlayLoginAction = true;
    auto weak = weakSelf();
    // Ends the logo and brings the login panel. If the server has not answered by now, the mask
    // and the connecting text go up, and onNetEvent takes them down later; if it has, there is
    // nothing to wait for.
    auto end = platform::CallFunc::create([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_logo) {
            self->m_logo->removeFromParent();
            self->m_logo.reset();
        }
        self->showLogin();
        self->isOnPlayLoginAction = false;
        if (!self->alrInitSeData) {
            if (maskLoadMgr)
                maskLoadMgr->showMask();
            const auto size = platform::Director::getInstance().getVisibleSize();
            auto tips = platform::ui::Text::create(shownText(textId::connecting), platform::ui::Text::kDefaultFont, 26);
            tips->setPosition(size.width / 2, size.height / 2);
            // Added under a name, one step above the mask, so that onNetEvent can remove it and
            // onConnectFail can rewrite it without keeping a pointer.
            self->addChild(tips, maskLoadingMgr::kZOrder + 1, kTipsName);
        } else {
            self->removeChildByName(kTipsName);
        }
    });
    // The fade runs on a plain node when the logo layout is missing, so the timing holds.
    platform::Node& target = m_logo ? *m_logo : static_cast<platform::Node&>(*this);
    // Fade in, hold and fade out take 1 second each, so the login panel comes after 3 seconds
    // whatever the connection does meanwhile.
    platform::runAction(target, platform::Sequence::create({
        platform::FadeIn::create(1.0f),
        platform::DelayTime::create(1.0f),
        platform::FadeOut::create(1.0f),
        end,
    }));

    G_event->add("loginSeccess", [weak](const EventArgs&) {
        auto self = weak.lock();
        if (!self || self->m_started)
            return;
        ui::tipsBan("loginSeccess");
        self->curType_ = C_::LoginType::facebook;
        self->facebookLogin();
    });
    // Only the first connection counts: once onNetEvent has set alrInitSeData, a later connect
    // event passes without effect.
    G_event->add("connectTcpSc", [weak](const EventArgs&) {
        auto self = weak.lock();
        if (self && !self->alrInitSeData)
            self->onNetEvent();
    });
    G_event->add("connectServerFail", [weak](const EventArgs&) {
        if (auto self = weak.lock())
            self->onConnectFail();
    });

    alrInitSeData = false;
    initGameData();
    if (qz.G_audio)
        qz.G_audio->playBGM("login");
    // Connecting comes after the listeners are added and the flag is reset, so that an early
    // result is neither missed nor overwritten.
    ServerDataMgr::connect(serverConfig.data.server_ip, serverConfig.data.server_post);
    addBackEvent(*this);
}

void logoScene::initGameData()
{
    qz.initGameObj();
}

// Announces the failure and opens the hub after the delay. m_goingOffline is never cleared here,
// so repeated failure events do not start a second countdown, and the login button answers with
// the offline text until the hub comes.
void logoScene::onConnectFail()
{
    if (m_started || m_goingOffline)
        return;
    m_goingOffline = true;
    // A link lost after its first connection fails here too: the login awaited on it will not
    // be answered, so its entry goes and the guard opens; the offline path runs as at start.
    if (m_inFlight && qz.G_net) {
        qz.G_net->getKeepInfo().remove_if([](const PendingEntry& e) {
            return e.Keep_Protoc == Proto::login::login || e.Keep_Protoc == Proto::login::touristRegister
                || e.Keep_Protoc == Proto::login::facebook;
        });
    }
    m_inFlight = false;
    if (auto* tips = getChildByName<platform::ui::Text>(kTipsName))
        tips->setString(shownText(textId::connectFailedOffline));
    else
        ui::tipsBan(shownText(textId::connectFailedOffline));
    // Not tied to the scene: the hub must come even if this scene is replaced meanwhile.
    auto weak = weakSelf();
    delayTrigger(kOfflineDelay, [weak] {
        // Set before startGame and outside the scene check, so the offline state is in force by
        // the time the hub is created, and also when this scene has already gone.
        qz.onNotNetState = true;
        if (auto scene = weak.lock())
            scene->startGame();
    });
}

void logoScene::onNetEvent()
{
    Log::i("连接成功");
    if (maskLoadMgr)
        maskLoadMgr->hideMask();
    alrInitSeData = true;
    // While the logo still plays, the text has not been added yet; the end of the fade sees
    // alrInitSeData and leaves it out.
    if (!isOnPlayLoginAction)
        removeChildByName(kTipsName);
}

void logoScene::showLogin()
{
    auto panel = platform::ui::loadLayout(kLoginLayout);
    if (!panel)
        return;
    loginNode = panel;
    const auto visible = platform::Director::getInstance().getVisibleSize();
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition(visible.width / 2, visible.height / 2);
    addChild(panel);
    // The map holds plain pointers into the panel, so it is emptied before being filled from the
    // new one, and stays usable only as long as the panel lives; loginNode keeps it.
    nodeAr.clear();
    getAllChild(panel.get(), &nodeAr);
    if (auto* mid = node("mid_node"))
        layoutUt::getScale(*mid);
    // The layout's own position has to be read before the first setLook, which may move the button
    // to the middle and later needs this value to put it back.
    if (auto* login = node("login_btn"))
        m_loginX = login->getPositionX();
    if (auto* fb = node("fb_panel")) {
        layoutUt::getScale(*fb);
        // Top-left corner of the visible area, in the panel's space.
        fb->setPosition(panel->convertToNodeSpace({0.0f, visible.height}));
    }
    // The cast goes down to the scene first and from there to its handler base, because the node
    // type behind shared_from_this is not itself related to the handler.
    auto handler = std::static_pointer_cast<ButtonEventHandler>(std::static_pointer_cast<logoScene>(shared_from_this()));
    for (auto name : {"login_btn", "fb_btn", "logout_btn"})
        clickEvent(widget(nodeAr, name), handler, true);
    if (auto* logo = dynamic_cast<platform::ui::ImageView*>(node("logo")))
        logo->loadTexture(kLogoPicture);
    setCaption(node("logout_btn"), "logout");
    // The signed-out look is the default; getAccInfo comes after it and switches to the account
    // look when a stored guest is found.
    setLook(false);
    getAccInfo();
}

platform::Node* logoScene::node(std::string_view name) const
{
    auto it = nodeAr.find(name);
    return it == nodeAr.end() ? nullptr : it->second;
}

// Switches the panel between two looks. With an account, the login button reads as start, logout
// shows and the social button hides; without one, the social button shows only if the SDK offers
// such a login. Each widget may be missing.
void logoScene::setLook(bool account)
{
    auto* login = widget(nodeAr, "login_btn");
    auto* fb = widget(nodeAr, "fb_btn");
    auto* logout = widget(nodeAr, "logout_btn");
    const auto visible = platform::Director::getInstance().getVisibleSize();
    // The login button stands beside the social one, or alone in the middle: never under it.
    const bool social = !account && SDK::hasSocialLogin();
    if (login && loginNode) {
        if (social)
            login->setPositionX(m_loginX);
        else
            login->setPositionX(loginNode->convertToNodeSpace({visible.width / 2, login->getWorldCenter().y}).x);
    }
    setCaption(login, account ? "startGame" : "login");
    if (fb)
        fb->setVisible(social);
    if (logout)
        logout->setVisible(account);
}

void logoScene::logout()
{
    fbIsShow = !fbIsShow;
    Log::i("logout %s", fbIsShow ? "true" : "false");
    setLook(fbIsShow);
    // From here a login press registers a new guest instead of using curAcc_, until a registration
    // succeeds or a stored guest is read again.
    isNeedRes = true;
}

void logoScene::getAccInfo()
{
    // Either copy of the guest logs in; only when none can be read is a new guest registered, so
    // a damaged store never costs the account.
    const auto stored = guest::load();
    curType_ = C_::LoginType::tourist;
    if (!stored) {
        isNeedRes = true;
        fbIsShow = false;
        return;
    }
    curAcc_ = stored->account;
    curPass_ = stored->password;
    fbIsShow = true;
    isNeedRes = false;
    setLook(true);
}

void logoScene::buttonClickEvent(platform::ui::Widget& button)
{
    const std::string& name = button.getName();
    if (name == "login_btn") {
        if (m_started)
            return;
        // One request at a time: a second press during a login, or while the offline countdown
        // runs, only shows why nothing happens.
        if (m_inFlight || m_goingOffline) {
            ui::tipsBan(shownText(m_goingOffline ? textId::connectFailedOffline : textId::connecting));
            return;
        }
        setLook(true);
        fbIsShow = !fbIsShow;
        if (isNeedRes)
            registerTourist();
        else
            login();
    } else if (name == "fb_btn") {
        SDK::facebookLogin();
    } else if (name == "logout_btn") {
        if (m_inFlight || m_started)
            return;
        // A guest's secret lives only on this device: the next login would register a new
        // player in its place, so the guest is asked first.
        if (curType_ != C_::LoginType::tourist || curAcc_.empty()) {
            logout();
            return;
        }
        auto weak = weakSelf();
        ui::tipsPanle(shownText(textId::guestLogoutQuestion), [weak](bool confirmed) {
            if (auto self = weak.lock(); self && confirmed)
                self->logout();
        });
    }
}

// Asks the server for a new guest. Success does not enter the game: it fills in the account and
// clears isNeedRes, so the next press of the same button goes to login.
void logoScene::registerTourist()
{
    if (!qz.G_net)
        return;
    m_inFlight = true;
    auto weak = weakSelf();
    qz.G_net->send(Proto::login::touristRegister, std::nullopt, [weak](const Value& reply, const std::string&) {
        auto self = weak.lock();
        if (!self)
            return;
        // Cleared before the reply is judged, so that a refused registration leaves the button
        // free for another try.
        self->m_inFlight = false;
        if (!succeeded(reply))
            return;
        // A reply without the text is no registration: looked up, never indexed, as a const
        // value's missing member cannot be read.
        const auto issued = reply.find("retResult");
        // A reply of retStatus 1 with no retResult passes the check above and stops here, leaving
        // the current account untouched.
        if (issued == reply.end() || !issued->is_string() || issued->get_ref<const std::string&>().empty())
            return;
        // The issued text is both account and password: it is never logged.
        Log::i("游客注册成功");
        self->curAcc_ = issued->get<std::string>();
        self->curPass_ = self->curAcc_;
        self->curType_ = C_::LoginType::tourist;
        // A failed store is reported but does not stop the flow: the account stays in memory and
        // can still log in during this run.
        if (!guest::store(self->curAcc_))
            ui::tipsBan(shownText(textId::cannotKeepData));
        setCaption(self->node("login_btn"), "startGame");
        self->isNeedRes = false;
        if (auto* fb = self->node("fb_panel"))
            fb->setVisible(true);
        self->changeAccOrReEvent();
    });
}

void logoScene::changeAccOrReEvent()
{
    // A new account starts without the previous one's unreported stage result.
    stageData::clearStoredWin();
}

void logoScene::login()
{
    if (!qz.G_net)
        return;
    sendLogin(Proto::login::login, guestLoginBody(curAcc_, curPass_), "1");
}

void logoScene::facebookLogin()
{
    if (!qz.G_net || m_inFlight || m_started)
        return;
    // The service's token goes beside the user id so that the server can check the login.
    sendLogin(Proto::login::facebook, socialLoginBody(), "2");
}

// Shared end of guest and social login. The loginType pointer is captured as it is, without
// copying the text, so it must outlive the request; both callers pass string literals.
void logoScene::sendLogin(int id, Value body, const char* loginType)
{
    m_inFlight = true;
    auto weak = weakSelf();
    qz.G_net->send(id, std::move(body), [weak, loginType](const Value& reply, const std::string&) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_inFlight = false;
        if (succeeded(reply)) {
            // Written only after the server has accepted the login, so a refused attempt leaves
            // the earlier value in place.
            platform::Storage::getInstance().setString("loginType", loginType);
            self->startGame();
        } else {
            ui::tipsBan(shownText(textId::loginFailed));
        }
    });
}

void logoScene::startGame()
{
    if (m_started)
        return;
    // Set before the hub is built, so a login reply and the offline countdown cannot both open
    // one.
    m_started = true;
    auto hub = MainScene::create();
    platform::Director::getInstance().replaceScene(hub);
    addBackEvent(*hub);
}

// Gives a scene the quit question on the back key. The named marker child records that this was
// done, so a repeated call for the same scene adds no second receiver and no second question.
void logoScene::addBackEvent(platform::Node& scene)
{
    if (scene.getChildByName(kBackMarker))
        return;
    auto marker = platform::Node::create();
    scene.addChild(marker, 0.0f, kBackMarker);
    auto receiver = std::make_shared<platform::KeyReceiver>();
    // Keys other than back are reported as unhandled; back is reported as handled as soon as the
    // question opens, whatever the player then answers.
    receiver->onKey = [](platform::KeyCode key) {
        if (key != platform::KeyCode::Back)
            return false;
        Log::i("touch btn esc");
        // Above the tutorial's mask, steps and skip button, so it can be answered during it.
        ui::tipsPanle(text("exitContent"), [](bool confirmed) {
            if (!confirmed)
                return;
            // The SDK is told of the exit before quit is called, while the program is still
            // running normally.
            SDK::setData(Value{{"act", "exit"}});
            platform::Director::getInstance().quit();
        }, false, kQuitQuestionZ);
        return true;
    };
    platform::Director::getInstance().getKeyDispatcher().addReceiver(*marker, receiver);
}

} // namespace game
