// Losing the link: the waiting mask, reconnection, the re-login and the resend pass after it.
#include "tests/game/link/LinkFixture.h"

#include "game/link/LoginBody.h"
#include "game/link/Proto.h"
#include "game/link/Relogin.h"
#include "platform/files/Files.h"
#include "platform/services/FakeSocialLogin.h"
#include "platform/storage/SecureStorage.h"
#include "platform/storage/Storage.h"
#include "platform/testing/TempDataDir.h"
#include "platform/ui/Panel.h"

#include <memory>

namespace game::linktest {
namespace {

// Breaks the link from the scripted peer's side and follows the client through reconnection,
// re-login and the resend of unanswered requests. The fixture's hook counts each re-login and then
// sends the real one, so tests can check both how often it happens and what is written. Most tests
// connect, leave requests pending, lose the peer and accept the new one, then answer the login
// before looking for the resent frames. Until that answer the link is connected but still waiting,
// and nothing pending goes out. The others cover the waiting mask and the point where resending is
// given up.
class ReconnectTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        // Losing a link writes such error lines, so they are expected for the whole fixture; a
        // test that causes a different one declares it itself.
        log().expectError("连接服务器失败");
        log().expectError("消息异常");
        log().expectError("connect error_103_SD");
        log().expectError("重连失败");
        log().expectError("connect time out");
        m_data = std::make_unique<platform::testing::TempDataDir>("link");
        LinkHooks hooks;
        hooks.reconnection = [this](ReplyCallback cb) {
            ++relogins;
            sendRelogin(std::move(cb));
        };
        hooks.toast = [this](const std::string& text) { toasts.push_back(text); };
        ServerDataMgr::setHooks(hooks);
    }

    // The base goes first, so the net module is released before the folder with the stored account
    // is removed.
    void TearDown() override
    {
        LinkTest::TearDown();
        m_data.reset();
        platform::Files::reset();
    }

    // Stores what the re-login reads: login type "1" selects the guest account, and the password
    // goes to secure storage, apart from the account name.
    void storeGuest(const std::string& account, const std::string& password)
    {
        platform::Storage::getInstance().setString("youkeAcc", account);
        platform::Storage::getInstance().setString("loginType", "1");
        platform::SecureStorage::getInstance().setString("youkePass", password);
    }

    /// Breaks the current link from the peer and lets the client notice and start again.
    std::shared_ptr<platform::net::FakePeer> loseAndReconnect(platform::net::FakePeer& peer)
    {
        peer.closeFromPeer();
        runFrames(1);
        EXPECT_FALSE(link().IsConnect);
        auto fresh = sockets->getLastPeer();
        // The client opens its new connection in the same frame that finds the loss. Had it not,
        // the last peer would still be the old one.
        EXPECT_NE(fresh.get(), &peer);
        fresh->accept();
        // An accepted connection is noticed only at the next poll, up to 0.1 s later.
        runFrames(kFramesPerPoll);
        EXPECT_TRUE(link().IsConnect);
        return fresh;
    }

    int relogins = 0;
    std::vector<std::string> toasts;

private:
    std::unique_ptr<platform::testing::TempDataDir> m_data;
};

TEST_F(ReconnectTest, AGuestIsLoggedInAgainAndPendingRequestsGoOutWithTheirNumbers)
{
    storeGuest("guest-7", "s3cret-pass");
    auto peer = connectUp();
    std::vector<Got> got;
    net->send(Proto::SignIn::signIn, std::nullopt, record(got));
    net->send(Proto::rank::worship, Value{{"topn", 3}}, record(got));
    written(*peer);

    auto fresh = loseAndReconnect(*peer);
    EXPECT_EQ(relogins, 1);
    EXPECT_TRUE(link().IsWaitRec);
    EXPECT_FALSE(net->isHeartbeatRunning()) << "no heartbeat before the re-login is answered";
    auto login = written(*fresh);
    // A single frame proves that the two pending requests are held back until the login is
    // answered.
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].id, "120");
    EXPECT_EQ(login[0].body, (Value{{"piAccount", "guest-7"}, {"piPassword", "s3cret-pass"}, {"piRun", loginRunId()}}));

    fresh->deliver(reply(Proto::login::login, 1, login[0].sequenceNumber()));
    runFrames(1);
    EXPECT_FALSE(link().IsWaitRec);
    EXPECT_TRUE(net->isHeartbeatRunning());
    auto resent = written(*fresh);
    ASSERT_EQ(resent.size(), 2u);
    EXPECT_EQ(resent[0].id, "601");
    // Resent requests keep the numbers of their first sending, 001 and 002, and their order,
    // although a login went out in between.
    EXPECT_EQ(resent[0].sequence, "001");
    EXPECT_EQ(resent[1].id, "181");
    EXPECT_EQ(resent[1].sequence, "002");
    EXPECT_EQ(resent[1].body, (Value{{"topn", 3}}));

    // Neither the password nor the login body ever reaches the log.
    for (const auto& line : log().lines())
        EXPECT_EQ(line.text.find("s3cret-pass"), std::string::npos) << line.text;
}

TEST_F(ReconnectTest, ASocialPlayerIsLoggedInAgainWithTheSocialLogin)
{
    storeGuest("guest-7", "pw");
    // Guest credentials stay in storage, so this test also shows that the login type alone decides
    // which login is sent.
    platform::Storage::getInstance().setString("loginType", "2");
    auto social = std::make_shared<platform::services::FakeSocialLogin>();
    platform::services::Services::setSocialLogin(social);
    platform::services::SocialLoginResult result;
    result.ok = true;
    result.userId = "fb-42";
    result.accessToken = "token";
    social->setAutoResult(result);
    SDK::facebookLogin();
    // The social login's result arrives with a frame, and the user id must be known before the
    // link is lost.
    runFrames(1);
    ASSERT_EQ(SDK::getFacebookUserId(), "fb-42");

    auto peer = connectUp();
    auto fresh = loseAndReconnect(*peer);
    auto login = written(*fresh);
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].id, "122");
    EXPECT_EQ(login[0].body, (Value{{"piThreeId", "fb-42"}, {"piToken", "token"}, {"piRun", loginRunId()}}))
        << "the server checks the token and tells this run's resends apart by the run id";
}

TEST_F(ReconnectTest, AFailedReloginIsToldAndRetriedOnTheNextReconnection)
{
    storeGuest("guest-7", "pw");
    auto peer = connectUp();
    std::vector<Got> got;
    net->send(Proto::Mail::getAll, std::nullopt, record(got));

    auto second = loseAndReconnect(*peer);
    auto login = written(*second);
    ASSERT_EQ(login.size(), 1u);
    // Status 0 refuses the login: the player sees the toast, the link is dropped and the waiting
    // state ends, while the mail request stays pending.
    second->deliver(reply(Proto::login::login, 0, login[0].sequenceNumber()));
    runFrames(1);
    EXPECT_EQ(toasts, (std::vector<std::string>{"Reconnecting failed"}));
    EXPECT_FALSE(link().IsConnect);
    EXPECT_FALSE(link().IsWaitRec);

    // The next request reconnects and logs in again; the pending one is kept for after.
    net->send(Proto::Mail::info);
    auto third = sockets->getLastPeer();
    // Sending on a dropped link is what opens this connection; no time has to pass first.
    ASSERT_NE(third, second);
    third->accept();
    runFrames(kFramesPerPoll);
    EXPECT_EQ(relogins, 2);
    auto again = written(*third);
    ASSERT_EQ(again.size(), 1u);
    third->deliver(reply(Proto::login::login, 1, again[0].sequenceNumber()));
    runFrames(1);
    auto resent = written(*third);
    ASSERT_EQ(resent.size(), 2u);
    // The older request goes first: 503 was pending before the refused login, 500 was sent after
    // it.
    EXPECT_EQ(resent[0].id, "503");
    EXPECT_EQ(resent[1].id, "500");
    EXPECT_TRUE(net->isHeartbeatRunning());
}

TEST_F(ReconnectTest, ALinkLostWhileAwaitingTheReloginIsTriedAgainAfterAPause)
{
    storeGuest("guest-7", "pw");
    auto peer = connectUp();
    auto second = loseAndReconnect(*peer);
    second->closeFromPeer();
    runFrames(1);
    EXPECT_FALSE(link().IsConnect);
    // Counted after the second loss. The first loss reconnects at once, but one that comes before
    // the login is answered waits 1 s: nothing new at 0.9 s, one more peer at 1.1 s.
    const auto peers = sockets->getPeers().size();
    runFor(0.9);
    EXPECT_EQ(sockets->getPeers().size(), peers) << "no tight loop of logins";
    runFor(0.2);
    ASSERT_EQ(sockets->getPeers().size(), peers + 1) << "tried again after a pause of 1 s";

    auto third = sockets->getLastPeer();
    third->accept();
    runFrames(kFramesPerPoll);
    auto login = written(*third);
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].id, "120");
    third->deliver(reply(Proto::login::login, 1));
    runFrames(1);
    EXPECT_FALSE(link().IsWaitRec) << "the answer completes the re-login";
    EXPECT_TRUE(net->isHeartbeatRunning());
}

TEST_F(ReconnectTest, AfterALongOutageTheLinkComesBackLogsInAndAnswersThePendingRequest)
{
    storeGuest("guest-7", "pw");
    auto peer = connectUp();
    std::vector<Got> got;
    net->send(Proto::stage::info, std::nullopt, record(got));
    written(*peer);

    // The server is gone for 60 s: every connection attempt hangs until its 7 s window ends.
    const auto before = sockets->getPeers().size();
    peer->closeFromPeer();
    runFor(60.0);
    const auto attempts = sockets->getPeers().size() - before;
    // Attempts at 0, 8, 17, 28 and 43 s: each pause doubles (1, 2, 4, 8, 16 s).
    EXPECT_EQ(attempts, 5u);
    EXPECT_FALSE(link().IsConnect);
    EXPECT_TRUE(got.empty()) << "the request waits through the outage";

    sockets->setAutoAccept(true);
    runFor(10.0); // the next attempt, at 66 s
    EXPECT_TRUE(link().IsConnect);
    auto back = sockets->getLastPeer();
    auto login = written(*back);
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].id, "120");
    back->deliver(reply(Proto::login::login, 1, login[0].sequenceNumber()));
    runFrames(1);
    auto resent = written(*back);
    ASSERT_FALSE(resent.empty());
    EXPECT_EQ(resent[0].id, "151");
    // Answers with the number the resent frame carries, which ties the reply to the callback
    // registered before the outage.
    back->deliver(frameOf(Proto::stage::info, resent[0].sequenceNumber(), Value{{"retStatus", 1}, {"retResult", {{"maxstage", 3}}}}));
    runFrames(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, "151");
    EXPECT_EQ(got[0].body["retStatus"], 1);

    // The pause starts from 1 s again after a completed login.
    back->closeFromPeer();
    sockets->setAutoAccept(false);
    // The attempt made at once hangs until 7 s, and the next is due after a 1 s pause, at 8 s.
    // Counting at 7.5 and 8.5 s therefore finds exactly one more; a pause kept from the outage, 16
    // s or longer, would find none.
    runFor(7.5);
    const auto afterLoss = sockets->getPeers().size();
    runFor(1.0);
    EXPECT_EQ(sockets->getPeers().size(), afterLoss + 1);
}

TEST_F(ReconnectTest, TheWaitingMaskLivesExactlyAsLongAsItsRequests)
{
    auto peer = connectUp();
    // The last flag asks for the waiting mask. Two such requests share one mask, which stays until
    // both are answered.
    net->send(Proto::rank::stage, std::nullopt, {}, true, true, true);
    net->send(Proto::worldBoss::rank, std::nullopt, {}, true, true, true);
    EXPECT_TRUE(maskShown());
    ASSERT_NE(maskLoadMgr->getMask(), nullptr);
    EXPECT_EQ(maskLoadMgr->getMask()->getLocalZOrder(), 9999.0f);
    EXPECT_FALSE(maskLoadMgr->isDark());

    peer->deliver(reply(Proto::rank::stage));
    runFrames(1);
    EXPECT_TRUE(maskShown()) << "another masked request is still awaited";
    peer->deliver(reply(Proto::worldBoss::rank));
    runFrames(1);
    EXPECT_FALSE(maskShown());

    // Never answered: the mask goes with the give-up, and survives the resend in between.
    net->send(Proto::rank::mon, std::nullopt, {}, true, true, true);
    // The two waits fall on either side of the give-up: at 16 s the request is still awaited, at
    // 31 s it no longer is.
    runFor(16.0);
    EXPECT_TRUE(maskShown());
    runFor(15.0);
    EXPECT_FALSE(maskShown());
}

TEST_F(ReconnectTest, TheMaskTakesTheTouchesUnderItAndCanBeDarkened)
{
    auto button = platform::ui::Panel::create();
    button->setContentSize({200, 100});
    button->setPosition(468, 270);
    int clicks = 0;
    button->addClickEventListener([&](platform::ui::Widget&) { ++clicks; });
    scene->addChild(button, 10);
    // The middle of the button: 468 + 200/2 = 568 and 270 + 100/2 = 320.
    const platform::Vec2 centre{568, 320};

    maskLoadMgr->showMask(false);
    maskLoadMgr->showMask(false);
    EXPECT_EQ(scene->getChildrenCount(), 2u) << "one mask however often it is asked for";
    tapAt(centre);
    EXPECT_EQ(clicks, 0);
    maskLoadMgr->showMask(true);
    EXPECT_TRUE(maskLoadMgr->isDark());

    // One hide removes the mask after three shows, so calls to show it are not counted.
    maskLoadMgr->hideMask();
    tapAt(centre);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ReconnectTest, AMaskedRequestDroppedWhileTheLinkIsDownTakesItsMaskDown)
{
    auto peer = connectUp();
    peer->closeFromPeer();
    runFrames(1);
    ASSERT_TRUE(link().IsInRecTion);
    net->send(Proto::rank::stage, std::nullopt, {}, true, true, true);
    EXPECT_FALSE(maskShown());
    // The request itself survives; only its mask is refused while there is no link to wait on.
    EXPECT_EQ(net->KeepData.size(), 1u) << "kept for the resend after the re-login";

    // Down for good (the reconnection times out): still no mask left behind.
    runFor(8.0);
    EXPECT_FALSE(link().IsConnect);
    net->send(Proto::rank::mon, std::nullopt, {}, true, true, true);
    EXPECT_FALSE(maskShown());
}

TEST_F(ReconnectTest, TheFourthResendPassWithoutAnyReplyClosesTheLink)
{
    log().expectError("处理留存次数过多");
    auto peer = connectUp();
    net->send(Proto::hero::upLv, Value{{"pcCardId", 3}});
    // No hub: each reconnection completes at once and runs the resend pass.
    ServerDataMgr::setHooks({});
    // No pass gets a reply, so the count of resend passes keeps growing, and the fourth one gives
    // up.
    for (int pass = 0; pass < 4; ++pass) {
        peer->closeFromPeer();
        runFrames(1);
        peer = sockets->getLastPeer();
        peer->accept();
        runFrames(kFramesPerPoll);
    }
    EXPECT_TRUE(log().hasError("处理留存次数过多,游戏异常"));
    EXPECT_FALSE(link().IsConnect);
    // An ordinary loss leaves this flag true while a new connection is tried. False here means the
    // client has stopped trying.
    EXPECT_FALSE(link().IsInRecTion);
}

} // namespace
} // namespace game::linktest
