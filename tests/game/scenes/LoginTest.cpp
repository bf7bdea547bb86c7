#include <memory>

#include "ScenesTest.h"
#include "game/link/MaskLoadMgr.h"
#include "game/scenes/logoScene.h"
#include "game/shell/ServerConfig.h"
#include "platform/net/FakeSocketFactory.h"
#include "platform/scene/Director.h"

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
        sockets->setResolution("127.0.0.1", {platform::net::AddressFamily::IPv4});
        ServerDataMgr::setSocketFactory(sockets);
        logoScene::loadModules();
        serverConfig.applySetting("127.0.0.1:8100");
        login = logoScene::create();
        startScene(login);
    }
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
    EXPECT_EQ(log().count(platform::LogLevel::Info, "touch btn esc"), 2u);
    int dialogs = 0;
    for (const auto& child : login->getChildren())
        dialogs += child->getTag() == ui::popupTag::tipsPanle ? 1 : 0;
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(director().isQuitRequested());

    logoScene::addBackEvent(*login); // a scene gets its listener once
    int markers = 0;
    for (const auto& child : login->getChildren())
        markers += child->getName() == "back_eve_label" ? 1 : 0;
    EXPECT_EQ(markers, 1);
}

TEST_F(LoginTest, LogoutSwitchesTheLookAndMakesTheNextPressRegister)
{
    platform::Storage::getInstance().setString("youkeAcc", "acc");
    platform::SecureStorage::getInstance().setString("youkePass", "acc");
    runFor(3.1);
    EXPECT_FALSE(login->isNeedRes) << "a stored account logs in";
    EXPECT_TRUE(login->fbIsShow);
    ASSERT_NE(harness().findVisible("logout_btn"), nullptr);
    EXPECT_EQ(harness().findVisible("fb_btn"), nullptr);
    sockets->getLastPeer()->accept();
    runFor(0.3);
    ASSERT_TRUE(tap("logout_btn"));
    EXPECT_TRUE(login->isNeedRes);
    EXPECT_FALSE(login->fbIsShow);
    EXPECT_NE(harness().findVisible("fb_btn"), nullptr);
    EXPECT_EQ(harness().findVisible("logout_btn"), nullptr);
}

} // namespace
} // namespace game
