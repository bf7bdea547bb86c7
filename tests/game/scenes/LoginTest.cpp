/*
 * Runs logoScene from the logo to the hub over fake sockets, so each test decides when the
 * connection is accepted or broken. SetUp starts the managers and installs the socket factory
 * before the scene exists. Tests then let the logo pass, reach the link through the factory's last
 * peer and press buttons by name. Results are read from the scene's flags, its children, the bytes
 * the peer received and the running scene.
 */
#include <memory>

#include "ScenesTest.h"
#include "game/link/MaskLoadMgr.h"
#include "game/link/Proto.h"
#include "game/shell/TextIds.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/Popups.h"
#include "platform/ui/Text.h"
#include "game/scenes/logoScene.h"
#include "game/shell/ServerConfig.h"
#include "codec/Frame.h"
#include "platform/net/FakeSocketFactory.h"
#include "platform/services/FakeSocialLogin.h"
#include "platform/scene/Director.h"
#include "platform/ui/Text.h"

namespace game {
namespace {

// The login scene against a scripted peer that accepts the connection when the test says.
class LoginTest : public testing::ScenesTest {
protected:
    void SetUp() override
    {
        ScenesTest::SetUp();
        log().expectError("no armature file");
        log().expectError("cannot read");
        startManagers();
        sockets = std::make_shared<platform::net::FakeSocketFactory>();
        // The host text is the same as the one given to applySetting below; change both together.
        sockets->setResolution("127.0.0.1", {platform::net::AddressFamily::IPv4});
        ServerDataMgr::setSocketFactory(sockets);
        start::loadModules();
        serverConfig.applySetting("127.0.0.1:8100");
        login = logoScene::create();
        startScene(login);
    }
    // The connection is closed while the fake factory is still installed, and the scene is
    // released before the base class resets the managers and the harness.
    void TearDown() override
    {
        ServerDataMgr::close();
        login.reset();
        ServerDataMgr::setSocketFactory(nullptr);
        ScenesTest::TearDown();
    }

    std::shared_ptr<platform::net::FakeSocketFactory> sockets;
    std::shared_ptr<logoScene> login;
};

TEST_F(LoginTest, AConnectionMadeAfterTheLogoRemovesTheMaskAndTheConnectingText)
{
    // Outlasts the logo. By then the panel is up and a socket has been requested, but the peer has
    // not accepted, so the mask and the connecting text are still there.
    runFor(3.1);
    ASSERT_NE(login->getChildByName("tipsTx"), nullptr);
    EXPECT_NE(maskLoadMgr->getMask(), nullptr) << "the panel lies under the waiting mask";
    ASSERT_NE(sockets->getLastPeer(), nullptr);
    sockets->getLastPeer()->accept();
    runFor(0.3);
    EXPECT_TRUE(login->alrInitSeData);
    EXPECT_EQ(login->getChildByName("tipsTx"), nullptr);
    EXPECT_EQ(maskLoadMgr->getMask(), nullptr);
}

TEST_F(LoginTest, TheBackKeyTwiceOpensOneQuitDialog)
{
    runFor(0.5);
    director().queueKey(platform::KeyCode::Back);
    runFrames(1);
    director().queueKey(platform::KeyCode::Back);
    runFrames(1);
    // Both presses must reach the listener; otherwise a lost second press would also leave one
    // dialog and the test would prove nothing.
    EXPECT_EQ(log().count(platform::LogLevel::Info, "touch btn esc"), 2u);
    int dialogs = 0;
    for (const auto& child : login->getChildren())
        dialogs += child->getTag() == ui::popupTag::tipsPanle ? 1 : 0;
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(director().isQuitRequested());

    // The scene already has its listener, so this call must add no second back_eve_label child,
    // the marker that is counted below.
    logoScene::addBackEvent(*login); // a scene gets its listener once
    int markers = 0;
    for (const auto& child : login->getChildren())
        markers += child->getName() == "back_eve_label" ? 1 : 0;
    EXPECT_EQ(markers, 1);
}

// With and without a social login: its button shows only where the build has one, and the
// login button never stands under it.
class LoginLogout : public LoginTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LoginLogout, AGuestIsAskedFirstThenTheLookSwitchesAndTheNextPressRegisters)
{
    const bool social = GetParam();
    {
        if (social)
            platform::services::Services::setSocialLogin(std::make_shared<platform::services::FakeSocialLogin>());
        // Account and password sit in two different stores, and both are written before the logo
        // ends so that the panel finds a stored account when it appears.
        platform::Storage::getInstance().setString("youkeAcc", "acc");
        platform::SecureStorage::getInstance().setString("youkePass", "acc");
        runFor(3.1);
        EXPECT_FALSE(login->isNeedRes) << "a stored account logs in";
        ASSERT_NE(harness().findVisible("logout_btn"), nullptr);
        // Holds for both parameters: even with a social login, its button is hidden while the
        // logout look is on.
        EXPECT_EQ(harness().findVisible("fb_btn"), nullptr);
        sockets->getLastPeer()->accept();
        runFor(0.3);

        ASSERT_TRUE(tap("logout_btn"));
        EXPECT_FALSE(login->isNeedRes) << "a guest is asked first";
        auto* question = harness().findVisible("tips_question");
        ASSERT_NE(question, nullptr);
        EXPECT_NE(static_cast<platform::ui::Text*>(question)->getString().find("cannot be recovered"), std::string::npos);
        ASSERT_TRUE(tap("tips_cancel"));
        // Gives the dialog time to go before the same button is pressed again.
        runFor(0.5);
        EXPECT_FALSE(login->isNeedRes);
        EXPECT_NE(harness().findVisible("logout_btn"), nullptr);

        ASSERT_TRUE(tap("logout_btn"));
        ASSERT_TRUE(tap("tips_confirm"));
        runFor(0.5);
        EXPECT_TRUE(login->isNeedRes);
        EXPECT_EQ(harness().findVisible("logout_btn"), nullptr);
        auto* button = harness().findVisible("login_btn");
        ASSERT_NE(button, nullptr);
        auto* fb = harness().findVisible("fb_btn");
        if (social) {
            ASSERT_NE(fb, nullptr);
            // Compares edges, not centres: the login button's centre plus half its width must be
            // less than the social button's centre minus half its width. Centres at 200 and 320
            // with widths of 100 give 250 and 270, which passes.
            EXPECT_LT(button->getWorldCenter().x + button->getContentSize().width / 2,
                      fb->getWorldCenter().x - fb->getContentSize().width / 2)
                << "the login button stands beside the social one";
        } else {
            EXPECT_EQ(fb, nullptr);
            // Without a neighbour the button stands in the middle of the visible width, give or
            // take one unit for rounding.
            EXPECT_NEAR(button->getWorldCenter().x, director().getVisibleSize().width / 2, 1.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Social, LoginLogout, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithSocialLogin" : "WithoutSocialLogin"; });

TEST_F(LoginTest, TheSocialLoginSendsItsTokenBesideTheUserId)
{
    auto social = std::make_shared<platform::services::FakeSocialLogin>();
    // The fake answers the login with this prepared result, so no user step is needed after the
    // tap.
    social->setAutoResult(platform::services::SocialLoginResult{true, "fb-user-7", "secret-token", ""});
    platform::services::Services::setSocialLogin(social);
    runFor(3.1);
    auto peer = sockets->getLastPeer();
    peer->accept();
    runFor(0.3);
    // Drops what was sent while connecting, leaving only traffic caused by the tap.
    peer->clearReceived();
    ASSERT_TRUE(tap("fb_btn"));
    runFor(0.2);

    codec::FrameReader reader;
    reader.feed(peer->getReceived());
    codec::Frame frame;
    std::optional<Value> body;
    // The received bytes are one stream that may hold several frames, so it is read until no whole
    // frame is left. The last body with id 122 is kept; if none came, the optional stays empty and
    // the assertion below stops the test before it is dereferenced.
    while (reader.next(frame) == codec::FrameReader::Status::Frame)
        if (frame.idNumber() == 122)
            body = frame.body;
    ASSERT_TRUE(body) << "no social login was sent";
    EXPECT_EQ((*body)["piThreeId"], "fb-user-7");
    EXPECT_EQ((*body)["piToken"], "secret-token");
    EXPECT_EQ(login->curType_, C_::LoginType::facebook);
    EXPECT_FALSE(log().contains("secret-token")) << "the token is never logged";
}

// The link connects, is lost, and its reconnection gives up while a login is awaited: the
// awaited login goes, a press in between is told why nothing happens, and the hub comes
// offline instead of the scene waiting for ever.
TEST_F(LoginTest, ALoginOnALinkLostAfterItsFirstConnectionGoesOffline)
{
    runFor(3.1);
    sockets->getLastPeer()->accept();
    runFor(0.3);
    // The link must have been up once, since this case is about losing a connection and not about
    // never getting one.
    ASSERT_TRUE(login->alrInitSeData);
    sockets->getLastPeer()->breakLink();
    runFrames(2);
    ASSERT_TRUE(tap("login_btn"));
    runFrames(2);
    ASSERT_TRUE(login->isLoginInFlight());
    // The first request is still unanswered, so this press must produce a toast and not a second
    // login.
    ASSERT_TRUE(tap("login_btn"));
    runFrames(2);
    auto* toast = login->getChildByTag(ui::popupTag::tipsBan);
    ASSERT_NE(toast, nullptr) << "a press while a login is awaited is answered";
    EXPECT_EQ(toast->findByName<platform::ui::Text>("tips_text")->getString(), shownText(textId::connecting));

    // No peer accepts again: the link gives up, then the offline hub follows 1.5 s later.
    runFor(10);
    EXPECT_FALSE(login->isLoginInFlight());
    // Requests waiting for an answer are kept here for resending, so a registration left behind
    // could still go out after the scene had given up on it.
    for (const auto& entry : qz.G_net->getKeepInfo())
        EXPECT_NE(entry.Keep_Protoc, Proto::login::touristRegister) << "the awaited registration was dropped";
    runFor(2);
    EXPECT_EQ(qz.onNotNetState, std::optional<bool>(true));
    // The offline hub has replaced the login scene by now, so the scene is taken from the director
    // and known by its name.
    auto* running = director().getRunningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->getName(), "MainScene");
}

} // namespace
} // namespace game
