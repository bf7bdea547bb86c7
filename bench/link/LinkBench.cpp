// Request round trips through the link on a scripted peer: each iteration sends a batch of
// requests (numbered, recorded for resend, framed, written), the peer answers them all in one
// read of ~200-byte replies, and one frame cuts, decodes and dispatches them to their callbacks.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "game/link/NetModule.h"
#include "game/link/Proto.h"
#include "game/link/ServerDataMgr.h"
#include "game/link/VexsocketMgr.h"
#include "codec/Frame.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Log.h"
#include "platform/core/Log.h"
#include "platform/net/FakeSocketFactory.h"
#include "platform/scene/Director.h"

namespace {

game::Value typicalReply()
{
    // About 200 bytes packed: a ranking page as the server sends it.
    game::Value rank = game::Value::array();
    for (int i = 0; i < 5; ++i)
        rank.push_back({{"ofName", "player" + std::to_string(i)}, {"psrStageId", 40 + i}, {"ofHeadpic", i}});
    return {{"retStatus", 1}, {"retResult", {{"rank", rank}, {"selfrank", 12}}}};
}

void BM_RequestRoundTrips(benchmark::State& state)
{
    const int batch = static_cast<int>(state.range(0));
    auto previousSink = platform::setLogSink([](platform::LogLevel, std::string_view) {});
    const int previousDebug = game::DEBUG;
    game::DEBUG = 0;

    platform::Director::resetInstance();
    auto& director = platform::Director::getInstance();
    director.runWithScene(platform::Scene::create());
    director.mainLoop();
    game::eventMgr::clearInstance();
    game::G_event = game::eventMgr::getInstance();
    game::loadNetModule();
    auto sockets = std::make_shared<platform::net::FakeSocketFactory>();
    sockets->setAutoAccept(true);
    game::ServerDataMgr::setSocketFactory(sockets);
    game::ServerDataMgr::clearInstance();
    auto net = game::ServerDataMgr::getInstance();
    game::ServerDataMgr::connect("127.0.0.1", 8100);
    for (int i = 0; i < 6; ++i)
        director.mainLoop();
    auto peer = sockets->getLastPeer();

    game::codec::Bytes answers;
    const auto body = typicalReply();
    for (int i = 0; i < batch; ++i) {
        auto frame = game::codec::encodeFrame(game::Proto::rank::stage, i % 999 + 1, body).value();
        answers.insert(answers.end(), frame.begin(), frame.end());
    }

    std::int64_t delivered = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            net->send(game::Proto::rank::stage, std::nullopt, [&delivered](const game::Value&, const std::string&) { ++delivered; });
        peer->deliver(answers);
        director.mainLoop();
        peer->clearReceived();
    }
    if (delivered != static_cast<std::int64_t>(state.iterations()) * batch)
        state.SkipWithError("replies lost");
    state.SetItemsProcessed(delivered);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(answers.size()));

    net.reset();
    game::ServerDataMgr::clearInstance();
    game::ServerDataMgr::setSocketFactory(nullptr);
    platform::Director::resetInstance();
    game::DEBUG = previousDebug;
    platform::setLogSink(std::move(previousSink));
}
BENCHMARK(BM_RequestRoundTrips)->Arg(1)->Arg(100);

} // namespace
