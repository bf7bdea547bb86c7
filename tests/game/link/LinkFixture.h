#pragma once
// A headless game with the link on a scripted peer: the fake sockets, a fresh net module and
// request layer, the event bus, and helpers to read what the client wrote and to answer it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/start/Start.h"
#include "game/shell/TextIds.h"
#include "game/shell/Texts.h"
#include "game/link/MaskLoadMgr.h"
#include "game/link/NetModule.h"
#include "game/link/Notifer.h"
#include "game/link/PushHandlers.h"
#include "game/link/SDK.h"
#include "game/link/ServerDataMgr.h"
#include "game/link/VexsocketMgr.h"
#include "codec/Frame.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "platform/net/FakeSocketFactory.h"
#include "platform/services/Services.h"
#include "platform/testing/Harness.h"

namespace game::linktest {

/// A reply the test captured: the envelope and the id text a callback was given.
struct Got {
    Value body;
    std::string id;
};

class LinkTest : public platform::testing::HeadlessTest {
protected:
    static constexpr int kFramesPerPoll = 6;     // 0.1 s
    static constexpr int kFramesPerCount = 30;   // 0.5 s
    static constexpr int kFramesPerSecond = 60;

    void SetUp() override
    {
        HeadlessTest::SetUp();
        log().expectError("stack traceback"); // the trace under each error line
        scene = startScene();
        start::resetForTest();
        G_event = eventMgr::getInstance();
        loadNetModule();
        // The rows of the translation table the link's toasts show.
        textCfg.language = {{textId::reconnectFailed, "Reconnecting failed"},
                            {textId::paymentFailed, "Payment failed"},
                            {textId::paymentUnavailable, "No payments here"}};
        sockets = std::make_shared<platform::net::FakeSocketFactory>();
        ServerDataMgr::setSocketFactory(sockets);
        net = ServerDataMgr::getInstance();
        qz.G_net = net;
    }

    void TearDown() override
    {
        textCfg.language.clear();
        net.reset();
        start::resetForTest();
        HeadlessTest::TearDown();
    }

    VexsocketMgr& link() { return net->link(); }

    /// Connects to a peer that accepts at the first poll; returns that peer.
    std::shared_ptr<platform::net::FakePeer> connectUp()
    {
        ServerDataMgr::connect("127.0.0.1", 8100);
        auto peer = sockets->getLastPeer();
        peer->accept();
        runFrames(kFramesPerPoll);
        EXPECT_TRUE(link().IsConnect);
        return peer;
    }

    /// Whole frames the client wrote to a peer since the last call for it.
    std::vector<codec::Frame> written(platform::net::FakePeer& peer)
    {
        codec::FrameReader reader;
        reader.feed(peer.getReceived());
        peer.clearReceived();
        std::vector<codec::Frame> frames;
        codec::Frame frame;
        while (reader.next(frame) == codec::FrameReader::Status::Frame)
            frames.push_back(frame);
        EXPECT_FALSE(reader.failed()) << reader.error();
        EXPECT_EQ(reader.buffered(), 0u);
        return frames;
    }

    static codec::Bytes frameOf(int id, int seq, const Value& body)
    {
        auto bytes = codec::encodeFrame(id, seq, body);
        EXPECT_TRUE(bytes.has_value());
        return bytes.value_or(codec::Bytes{});
    }
    static codec::Bytes reply(int id, int status = 1, int seq = 1)
    {
        return frameOf(id, seq, Value{{"retStatus", status}, {"retResult", Value::object()}});
    }

    /// A callback that records every reply into `into`.
    static ReplyCallback record(std::vector<Got>& into)
    {
        return [&into](const Value& body, const std::string& id) { into.push_back({body, id}); };
    }

    /// Counts sends of an event on the bus.
    std::shared_ptr<int> countEvent(const std::string& name)
    {
        auto count = std::make_shared<int>(0);
        G_event->add(name, [count](const EventArgs&) { ++*count; });
        return count;
    }

    bool maskShown() const { return scene->getChildByName(maskLoadingMgr::kNodeName) != nullptr; }

    std::shared_ptr<platform::Scene> scene;
    std::shared_ptr<platform::net::FakeSocketFactory> sockets;
    std::shared_ptr<ServerDataMgr> net;
};

} // namespace game::linktest
