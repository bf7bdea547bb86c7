// The link's timers on the fixed clock: connection poll, resend and give-up, heartbeat, and
// request numbering.
#include "tests/game/link/LinkFixture.h"

#include "game/link/Proto.h"

namespace game::linktest {
namespace {

using TimersTest = LinkTest;

// The deadline is counted in whole polls, so the test stops one frame short of 71 *
// kFramesPerPoll, sees no failure, and then runs the single frame that completes the last poll.
TEST_F(TimersTest, AConnectionThatNeverAnswersIsGivenUpOnThe71stPoll)
{
    log().expectError("连接服务器失败");
    log().expectError("connect time out");
    auto failed = countEvent("connectServerFail");
    ServerDataMgr::connect("127.0.0.1", 8100);

    runFrames(71 * kFramesPerPoll - 1);
    EXPECT_EQ(*failed, 0) << "given up before the 71st poll";
    runFrames(1);
    EXPECT_EQ(*failed, 1);
    EXPECT_FALSE(link().IsConnect);

    // The poll has stopped: accepting now changes nothing.
    sockets->getLastPeer()->accept();
    // Ten further poll periods pass after the peer accepts. A poll still running would find the
    // open socket and set IsConnect, or would count a second failure.
    runFrames(10 * kFramesPerPoll);
    EXPECT_EQ(*failed, 1);
    EXPECT_FALSE(link().IsConnect);
}

TEST_F(TimersTest, FirstConnectionAnnouncesItselfAndStartsTheTimers)
{
    auto connected = countEvent("connectTcpSc");
    auto peer = connectUp();
    EXPECT_EQ(*connected, 1);
    EXPECT_TRUE(net->isHeartbeatRunning());
    EXPECT_TRUE(link().isCountTimeRunning());
    EXPECT_EQ(peer->getHost(), "127.0.0.1");
    EXPECT_EQ(peer->getPort(), 8100);
}

TEST_F(TimersTest, UnansweredRequestIsResentAt15sThenFailsWithStatus0At30s)
{
    auto peer = connectUp();
    std::vector<Got> got;
    // The callback given here receives either the reply or the failure, so the caller learns of a
    // timeout through the same path as of an answer.
    net->send(Proto::rank::worship, Value{{"topn", 2}}, record(got));
    auto first = written(*peer);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].sequence, "001");

    // The resend falls between 15.0 and 15.5 s. written() takes out the frames it returns, so the
    // first send, read above, cannot be mistaken for a resend here.
    runFor(15.0);
    EXPECT_TRUE(written(*peer).empty()) << "resent before 15 s";
    runFor(0.5);
    auto resent = written(*peer);
    ASSERT_EQ(resent.size(), 1u);
    EXPECT_EQ(resent[0].id, "181");
    EXPECT_EQ(resent[0].sequence, "001") << "a resend keeps its number";
    EXPECT_EQ(resent[0].body, (Value{{"topn", 2}}));
    // The entry stays in KeepData after the resend with num at 1, because it must still be found
    // when the request is given up.
    ASSERT_EQ(net->KeepData.size(), 1u);
    EXPECT_EQ(net->KeepData.front().num, 1);

    // The elapsed time is now 15.0 + 0.5 + 15.0 = 30.5 s with no callback; the next half second
    // brings it to 31.0 s, and the failure arrives in that step.
    runFor(15.0);
    EXPECT_TRUE(got.empty()) << "given up before 30.5 s";
    runFor(0.5);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].body, (Value{{"retStatus", 0}}));
    EXPECT_EQ(got[0].id, "181");
    EXPECT_TRUE(net->KeepData.empty());
    EXPECT_TRUE(written(*peer).empty()) << "a given-up request is not sent a third time";
}

TEST_F(TimersTest, AReplyStopsTheResendAndGoesToTheOldestCallback)
{
    auto peer = connectUp();
    std::vector<Got> a, b;
    // Both requests carry the same id, so only their order decides which callback a reply belongs
    // to.
    net->send(Proto::Mail::getOne, Value{{"peEmailNo", 1}}, record(a));
    net->send(Proto::Mail::getOne, Value{{"peEmailNo", 2}}, record(b));
    // The two first sends are read and dropped, which leaves only resends for the later check.
    written(*peer);

    peer->deliver(reply(Proto::Mail::getOne, 1));
    runFrames(1);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_TRUE(b.empty());
    ASSERT_EQ(net->KeepData.size(), 1u);
    EXPECT_EQ(net->KeepData.front().Keep_Info, (Value{{"peEmailNo", 2}})) << "the earlier entry is removed";

    // 16 s is past the resend point but well before the give-up. Only the second request is still
    // waiting, so 002 alone goes out; 001 would mean that the answered request was kept.
    runFor(16.0);
    auto resent = written(*peer);
    ASSERT_EQ(resent.size(), 1u);
    EXPECT_EQ(resent[0].sequence, "002");
}

TEST_F(TimersTest, HeartbeatAfter30IdleSecondsAndNoneWhileARequestCountsDown)
{
    auto peer = connectUp();
    // Nothing is sent at 29 s and one heartbeat is there at 30 s. Its body is absent altogether,
    // not an empty table.
    runFor(29.0);
    EXPECT_TRUE(written(*peer).empty());
    runFor(1.0);
    auto beats = written(*peer);
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(beats[0].id, "101");
    EXPECT_FALSE(beats[0].body.has_value());
    EXPECT_TRUE(net->KeepData.empty()) << "the heartbeat is never recorded for resend";

    // A request nobody answers keeps the idle count at zero until it is given up (30.5 to
    // 31 s); the next heartbeat comes 29 to 30 s after its last counting step.
    net->send(Proto::stage::info);
    written(*peer);
    // The earliest next heartbeat is at 30.5 + 29 = 59.5 s, so 59.0 s must show none. The further
    // 2.5 s reach 61.5 s, past the latest one at 31 + 30 = 61 s, and so hold exactly one.
    runFor(59.0);
    for (const auto& frame : written(*peer))
        EXPECT_NE(frame.id, "101");
    EXPECT_TRUE(net->KeepData.empty());
    runFor(2.5);
    auto later = written(*peer);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].id, "101");
}

TEST_F(TimersTest, RequestsAreNumbered1To999AndRoundAgain)
{
    auto peer = connectUp();
    // Frame i carries number i + 1, padded to three digits. The thousandth request therefore wraps
    // from 999 to 001, and 000 is not used.
    for (int i = 0; i < 1000; ++i)
        net->send(Proto::Common::heartbeat, std::nullopt, {}, false, false);
    auto frames = written(*peer);
    ASSERT_EQ(frames.size(), 1000u);
    EXPECT_EQ(frames[0].sequence, "001");
    EXPECT_EQ(frames[11].sequence, "012");
    EXPECT_EQ(frames[998].sequence, "999");
    EXPECT_EQ(frames[999].sequence, "001");
}

TEST_F(TimersTest, IdsOutsideThreeDigitsAreRefusedAndRunOutAsFailures)
{
    log().expectError("send data error_Form");
    auto peer = connectUp();
    std::vector<Got> got;
    // One id lies below the three-digit range and one above it. Neither is written to the socket,
    // yet both are still timed, so their callbacks fail like those of unanswered requests.
    net->send(5, std::nullopt, record(got));
    net->send(1000, std::nullopt, record(got));
    EXPECT_TRUE(written(*peer).empty());
    EXPECT_EQ(log().count(platform::LogLevel::Error, "send data error_Form"), 2u);

    // 31 s is the latest point of the give-up. The callback gets the id as it was passed, here
    // with all four digits.
    runFor(31.0);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].body, (Value{{"retStatus", 0}}));
    EXPECT_EQ(got[1].id, "1000");
}

TEST_F(TimersTest, TheAddressFamilyFollowsResolution)
{
    using platform::net::AddressFamily;
    sockets->setResolution("both.example", {AddressFamily::IPv6, AddressFamily::IPv4});
    sockets->setResolution("v4.example", {AddressFamily::IPv4});
    sockets->setResolution("::1", {AddressFamily::IPv6});
    const std::pair<const char*, AddressFamily> cases[] = {
        {"both.example", AddressFamily::IPv6}, {"v4.example", AddressFamily::IPv4},
        {"127.0.0.1", AddressFamily::IPv4},    {"::1", AddressFamily::IPv6},
    };
    // Each pass sets the address before it connects and then reads the newest peer, so no pass
    // sees the socket of the one before.
    for (const auto& [host, family] : cases) {
        link().initCfg(host, 8100);
        link().connectServer(false);
        EXPECT_EQ(sockets->getLastPeer()->getFamily(), family) << host;
        EXPECT_EQ(sockets->getLastPeer()->getHost(), host);
    }
}

TEST_F(TimersTest, NoAddressEmptiesThePendingListAndACloseDuringAReconnectionIsIgnored)
{
    log().expectError("connect error_101");
    log().expectError("连接服务器失败");
    log().expectError("connect error_103_SD");
    log().expectError("消息异常");
    // Sending before there is a connection gives the pending list an entry to lose when the
    // connection attempt finds no address.
    net->send(Proto::stage::info);
    ServerDataMgr::connect("", 8100);
    EXPECT_TRUE(net->KeepData.empty());
    EXPECT_TRUE(sockets->getPeers().empty());
    EXPECT_TRUE(log().hasError("connect error_101"));

    auto peer = connectUp();
    peer->closeFromPeer();
    runFrames(1);
    ASSERT_TRUE(link().IsInRecTion);
    // The count is taken once the reconnection is under way, so an equal count afterwards shows
    // that close() opened no further socket.
    const auto peers = sockets->getPeers().size();
    link().close(true);
    EXPECT_TRUE(log().contains("正处于重连状态"));
    EXPECT_EQ(sockets->getPeers().size(), peers);
    EXPECT_TRUE(link().IsInRecTion);
}

} // namespace
} // namespace game::linktest
