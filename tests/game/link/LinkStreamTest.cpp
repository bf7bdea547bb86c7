// The byte stream through the link: how reads are cut into frames, and what a broken stream or
// a lost peer does to the link.
#include "tests/game/link/LinkFixture.h"

#include "game/link/Proto.h"
#include "game/link/PushHandlers.h"
#include "platform/core/Guard.h"

namespace game::linktest {
namespace {

using StreamTest = LinkTest;

// Feeds hand-built runs of bytes to the link and checks what comes out as replies, pushes, log
// lines or a lost connection. Joining frames into one block makes them arrive in a single read,
// while separate deliveries are read one by one. Bytes gather in the link's cache until a frame is
// whole; it then goes to the pending request's callback, or to the push table when nobody asked
// for it. A stream that breaks the frame rules costs the connection, and requests still unanswered
// are kept for the next one.
codec::Bytes joined(std::initializer_list<codec::Bytes> parts)
{
    codec::Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(StreamTest, SeveralFramesInOneReadAreAllDeliveredInOrderInOnePoll)
{
    auto peer = connectUp();
    std::vector<Got> got;
    net->send(Proto::stage::info, std::nullopt, record(got));
    net->send(Proto::Bag::getItemInfo, std::nullopt, record(got));
    net->send(Proto::stage::info, std::nullopt, record(got));

    // The numbers 1, 2 and 3 follow the order of sending, which tells the two 151 requests apart.
    // The last one fails on purpose.
    peer->deliver(joined({frameOf(151, 1, Value{{"retStatus", 1}, {"retResult", {{"maxstage", 4}}}}),
                          frameOf(301, 2, Value{{"retStatus", 1}, {"retResult", Value::array()}}),
                          frameOf(151, 3, Value{{"retStatus", 0}})}));
    runFrames(1);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].id, "151");
    EXPECT_EQ(got[0].body["retResult"]["maxstage"], 4);
    EXPECT_EQ(got[1].id, "301");
    EXPECT_EQ(got[2].body, (Value{{"retStatus", 0}}));
    // A reply with status 0 is an answer too, so it also ends the resend.
    EXPECT_TRUE(net->KeepData.empty());
}

TEST_F(StreamTest, OneFrameByteByByteIsDeliveredOnceComplete)
{
    auto peer = connectUp();
    std::vector<Got> got;
    net->send(Proto::rank::stage, std::nullopt, record(got));
    const auto bytes = frameOf(180, 1, Value{{"retStatus", 1}, {"retResult", {{"selfrank", 9}}}});
    for (auto b : bytes)
        peer->deliver(std::span<const std::uint8_t>(&b, 1));
    // Each delivery takes one frame to read, so after all frames but one the last byte is still
    // missing and nothing may be delivered.
    runFrames(static_cast<int>(bytes.size()) - 1);
    EXPECT_TRUE(got.empty());
    runFrames(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].body["retResult"]["selfrank"], 9);
}

TEST_F(StreamTest, AReplyWithoutBodyReachesItsCallbackAsAFailure)
{
    log().expectError("unpack data error");
    auto peer = connectUp();
    std::vector<Got> got;
    net->send(Proto::SignIn::signIn, std::nullopt, record(got));
    peer->deliver(codec::encodeFrame(601, 1).value());
    runFrames(1);
    ASSERT_EQ(got.size(), 1u);
    // The callback still gets a body it can read: the link makes one up with status 0. An empty
    // body breaks no frame rule, so the connection stays.
    EXPECT_EQ(got[0].body, (Value{{"retStatus", 0}}));
    EXPECT_TRUE(log().hasError("unpack data error ID:601 Len:0"));
    EXPECT_TRUE(link().IsConnect);
}

TEST_F(StreamTest, APeerClosingMidFrameDeliversWholeFramesThenReconnects)
{
    log().expectError("连接服务器失败");
    log().expectError("消息异常");
    auto peer = connectUp();
    std::vector<Got> got;
    net->send(Proto::Mail::info, std::nullopt, record(got));
    net->send(Proto::task::info, std::nullopt, record(got));
    written(*peer);

    const auto second = reply(Proto::task::info);
    // Seven bytes hold the 4-byte length and the first 3 of the id's 4 bytes, so the second frame
    // is cut inside its id.
    peer->deliver(joined({reply(Proto::Mail::info), codec::Bytes(second.begin(), second.begin() + 7)}));
    peer->closeFromPeer();
    runFrames(2); // one read for the bytes, the next finds the close
    ASSERT_EQ(got.size(), 1u) << "the whole frame before the close is an answer";
    EXPECT_EQ(got[0].id, "500");
    EXPECT_FALSE(link().IsConnect);
    EXPECT_TRUE(link().IsInRecTion);
    ASSERT_EQ(sockets->getPeers().size(), 2u) << "a new connection is attempted";

    // The new connection starts with an empty cache: the half frame is gone for good.
    auto fresh = sockets->getLastPeer();
    fresh->accept();
    runFrames(kFramesPerPoll);
    EXPECT_TRUE(link().IsConnect);
    EXPECT_EQ(link().CurCacheBag.buffered(), 0u);
    ASSERT_EQ(net->KeepData.size(), 1u);
    // Only the request whose reply was cut short is still kept; the mail request was answered
    // before the close.
    EXPECT_EQ(net->KeepData.front().Keep_Protoc, Proto::task::info);
}

// Streams that break the frame rules: each is a lost link, never a crash or a stall.
struct BrokenStream {
    const char* name;
    codec::Bytes bytes;

    // Makes the test framework print a case by its name instead of its bytes.
    friend void PrintTo(const BrokenStream& s, std::ostream* os) { *os << s.name; }
};

class BrokenStreamTest : public LinkTest, public ::testing::WithParamInterface<BrokenStream> {};

TEST_P(BrokenStreamTest, GarbageAfterAValidFrameDropsAndReconnects)
{
    log().expectError("protocol error");
    log().expectError("连接服务器失败");
    auto peer = connectUp();
    std::vector<Got> got;
    net->send(Proto::Mail::info, std::nullopt, record(got));
    net->send(Proto::task::info, std::nullopt, record(got));

    // The valid reply and the broken bytes share one read, so this also checks that a break does
    // not take back the frame before it.
    peer->deliver(joined({reply(Proto::Mail::info), GetParam().bytes}));
    peer->deliver(reply(Proto::task::info)); // after the break: never read from this link
    runFrames(2);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, "500");
    EXPECT_TRUE(log().hasError("protocol error"));
    EXPECT_FALSE(link().IsConnect);
    // Here the client closes the connection itself, since after a broken frame it cannot tell
    // where the next one starts.
    EXPECT_TRUE(peer->isClosedByClient());
    ASSERT_EQ(sockets->getPeers().size(), 2u);

    auto fresh = sockets->getLastPeer();
    fresh->accept();
    runFrames(kFramesPerPoll);
    EXPECT_TRUE(link().IsConnect);
    ASSERT_EQ(net->KeepData.size(), 1u) << "the unanswered request waits for the re-login";
}

// The id and the number take 4 bytes each, so 8 is the smallest length and 7 is refused; the first
// case is one byte over 1 MiB. The last two declare a correct length of 10 and fail only in their
// 2 bytes of body.
INSTANTIATE_TEST_SUITE_P(
    Streams, BrokenStreamTest,
    ::testing::Values(BrokenStream{"LengthOverOneMiB", {0x00, 0x10, 0x00, 0x01, 0xA3, '1', '5', '0', 0xA3, '0', '0', '1'}},
                      BrokenStream{"LengthUnder8", {0x00, 0x00, 0x00, 0x07, 0xA3, '1', '5', '0', 0xA3, '0', '0', '1'}},
                      BrokenStream{"IdNotAText", {0x00, 0x00, 0x00, 0x08, 0x92, 0x01, 0x02, 0x03, 0xA3, '0', '0', '1'}},
                      BrokenStream{"TwoValuesInOneBody",
                                   {0x00, 0x00, 0x00, 0x0A, 0xA3, '1', '5', '0', 0xA3, '0', '0', '1', 0x01, 0x02}},
                      BrokenStream{"TruncatedBodyValue",
                                   {0x00, 0x00, 0x00, 0x0A, 0xA3, '1', '5', '0', 0xA3, '0', '0', '1', 0x92, 0x01}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamTest, RepliesNobodyWaitsForGoToThePushTableOrAreLogged)
{
    auto peer = connectUp();
    auto mvc = net::eventMgr::getInstance();
    std::vector<std::string> pushed;
    // Handlers are found by the id as text. Id and body are joined into one string, so a single
    // comparison checks both.
    mvc->EventReceiveList["930"] = [&](const std::string& id, const Value& body) { pushed.push_back(id + body.dump()); };
    net->send(Proto::task::receive, Value{{"ptTaskId", 4}}); // pending, no callback

    peer->deliver(joined({reply(Proto::task::receive), frameOf(930, 0, Value{{"retStatus", 1}})}));
    runFrames(1);
    EXPECT_TRUE(net->KeepData.empty()) << "the reply still ends the resend";
    EXPECT_TRUE(log().contains("没有事件可派送 901"));
    EXPECT_EQ(pushed, (std::vector<std::string>{"930{\"retStatus\":1}"}));
    EXPECT_TRUE(log().contains("派送强推消息事件 930"));
}

// A push handler that throws is reported through the platform's guard, and the link goes on.
TEST_F(StreamTest, AThrowingPushHandlerIsReportedAndTheNextPushArrives)
{
    auto peer = connectUp();
    std::vector<std::string> reported;
    // The hook is shared by the whole process and this one writes to a local list, so the previous
    // hook is kept and put back before the test ends.
    auto previous = platform::setCrashHook([&](std::string_view what, std::string_view error) {
        reported.push_back(std::string(what) + ": " + std::string(error));
    });
    log().expectError("error in push handler of 930: bad push");
    int pushed = 0;
    net::eventMgr::getInstance()->EventReceiveList["930"] = [&](const std::string&, const Value& body) {
        // Counts before throwing, so a total of 2 shows that the second push was handled although
        // the first one failed in the same read.
        ++pushed;
        if (body.contains("bad"))
            throw std::runtime_error("bad push");
    };
    peer->deliver(joined({frameOf(930, 0, Value{{"bad", 1}}), frameOf(930, 0, Value{{"good", 1}})}));
    runFrames(1);
    platform::setCrashHook(std::move(previous));
    EXPECT_EQ(pushed, 2);
    EXPECT_EQ(reported, (std::vector<std::string>{"push handler of 930: bad push"}));
}

TEST_F(StreamTest, AFloodOfLargeFramesIsDecodedAFewAtATimeAndTheGameGoesOn)
{
    auto peer = connectUp();
    auto mvc = net::eventMgr::getInstance();
    std::vector<int> pushed;
    mvc->EventReceiveList["930"] = [&](const std::string&, const Value& body) { pushed.push_back(body["n"].get<int>()); };

    // Twelve frames of about 200 KiB in one read, more than one step's budget many times over.
    const std::string filler(200 * 1024, 'x');
    codec::Bytes flood;
    for (int n = 0; n < 12; ++n) {
        // Each frame stays well under the 1 MiB limit; only their sum, about 2.4 MB, is too much
        // for one step. The counter in the body lets the order be checked later.
        const auto frame = frameOf(930, n, Value{{"n", n}, {"pad", filler}});
        flood.insert(flood.end(), frame.begin(), frame.end());
    }
    peer->deliver(flood);
    runFrames(1);
    EXPECT_GE(pushed.size(), 1u);
    EXPECT_LE(pushed.size(), 2u) << "one step decodes about VexsocketMgr::kDecodeBudgetBytes";

    // A reply behind the flood still arrives, after the frames before it, in order.
    std::vector<Got> got;
    net->send(Proto::stage::info, std::nullopt, record(got));
    peer->deliver(frameOf(151, 1, Value{{"retStatus", 1}}));
    // Even at one frame a step this is enough: at most 11 of the flood are left, and the reply
    // behind them makes 12.
    runFrames(12);
    ASSERT_EQ(pushed.size(), 12u);
    for (int n = 0; n < 12; ++n)
        EXPECT_EQ(pushed[static_cast<std::size_t>(n)], n);
    EXPECT_EQ(got.size(), 1u);
    EXPECT_TRUE(link().IsConnect);
}

TEST_F(StreamTest, ShortWritesNeverSplitOrReorderFrames)
{
    auto peer = connectUp();
    // Both requests come to about 260 bytes, so at 3 bytes a write they need nearly 90 writes; 200
    // frames leave room for that. The second is queued while the first is still going out, which
    // is where bytes could mix.
    peer->setSendLimit(3);
    net->send(Proto::rank::worship, Value{{"topn", 2}});
    net->send(Proto::service::info, Value{{"fbrTitle", std::string(200, 'x')}, {"fbrContent", "hi"}});
    runFrames(200);
    auto frames = written(*peer);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].id, "181");
    EXPECT_EQ(frames[1].id, "241");
    EXPECT_EQ(frames[1].body.value()["fbrTitle"], std::string(200, 'x'));
    EXPECT_TRUE(link().IsConnect);
}

TEST_F(StreamTest, TheHeartbeatFrameIsByteExact)
{
    auto peer = connectUp();
    // Six requests take the numbers 001 to 006, so the heartbeat must carry 007. Requests sent
    // with both flags off are numbered as well.
    for (int i = 0; i < 6; ++i)
        net->send(Proto::stage::inStage, Value{{"stageOrderId", 1}}, {}, false, false);
    peer->clearReceived();
    net->send(Proto::Common::heartbeat, std::nullopt, {}, false, false);
    const std::vector<std::uint8_t> expected{0x00, 0x00, 0x00, 0x08, 0xA3, 0x31, 0x30, 0x31, 0xA3, 0x30, 0x30, 0x37};
    // No frame runs between the send and this check, so the bytes are written at once. The length
    // is 8, just the id and the number, as a heartbeat has no body.
    EXPECT_EQ(peer->getReceived(), expected);
}

} // namespace
} // namespace game::linktest

