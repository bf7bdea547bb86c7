// The client's reply and push handlers under arbitrary bodies. The first byte picks a handler,
// the rest is the body of its message; it goes out as a frame from a scripted server and through
// the link to the waiting callback (or, for no handler, to the push table). Nothing a server
// sends may crash the game or leave it unable to go on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "game/events/TurntableData.h"
#include "game/events/guideMgr.h"
#include "game/events/mailData.h"
#include "game/events/rankData.h"
#include "game/events/signInData.h"
#include "game/events/taskData.h"
#include "game/events/videoData.h"
#include "game/events/worldBossData.h"
#include "game/link/NetModule.h"
#include "game/link/ServerDataMgr.h"
#include "game/link/VexsocketMgr.h"
#include "codec/Frame.h"
#include "game/progression/heroData.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/progression/shopData.h"
#include "game/progression/stageData.h"
#include "game/shell/DesignTables.h"
#include "game/shell/Registry.h"
#include "game/start/Start.h"
#include "platform/files/Files.h"
#include "platform/net/FakeSocketFactory.h"
#include "platform/testing/Harness.h"
#include "platform/testing/TempDataDir.h"
#include "tests/support/SentFrames.h"

namespace {

using namespace game;

struct Handler {
    int id;
    std::function<void()> request;
};

class World {
public:
    World()
    {
        platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
        m_harness.startScene();
        m_data = std::make_unique<platform::testing::TempDataDir>("reply-fuzz");
        cfg.init();
        loadNetModule();
        start::installStartSteps();
        qz.initGameObj();
        reconnect();
        // Every request a manager sends at start, then the later ones whose replies a manager
        // handles, with the id the server answers under. New ones go at the end, so the picks
        // of the corpus keep their handlers.
        const std::vector<std::function<void()>> starts = {
            [] { TurntableData::getInstance()->initServerData(); },
            [] { signInData::getInstance()->initServerData(); },
            [] { taskData::getInstance()->initServerData(); },
            [] { mailData::getInstance()->initServerData(); },
            [] { rankData::getInstance()->initServerData(); },
            [] { videoData::getInstance()->initServerData(); },
            [] { if (qz.G_guide) qz.G_guide->initServerData(); },
            [] { knapsackData::getInstance()->initServerData(); },
            [] { heroData::getInstance()->initServerData(); },
            [] { player::getInstance()->initServerData(); },
            [] { stageData::getInstance()->initServerData(); },
            [] { worldBossData::getInstance()->initServerData(); },
            [] { worldBossData::getInstance()->getRankInfo_server({}); },
            [] { shopData::getInstance()->initServerData(); },
            [] { mailData::getInstance()->receiveMail(Value(1), {}); },
            [] { mailData::getInstance()->receiveAllMails({}); },
            [] { knapsackData::getInstance()->buyItemAndUse(itemIdMap::power_s); },
            [] { stageData::getInstance()->buyItemAndUse(itemIdMap::power_s); },
            [] { stageData::getInstance()->passFail(Value::array()); },
        };
        for (const auto& start : starts) {
            auto peer = m_sockets->getLastPeer();
            peer->clearReceived();
            start();
            const auto ids = sentIds(*peer);
            m_silent += ids.empty() ? 1 : 0;
            for (int id : ids)
                m_handlers.push_back({id, start});
            // Answer them all, so no callback waits into the first input.
            for (int id : sentIds(*peer, false))
                deliver(id, codec::encode(Value{{"retStatus", 0}}));
            m_harness.runFrames(1);
        }
        // A request that sent nothing would fuzz nothing: say so loudly.
        if (m_handlers.size() < starts.size() || m_silent > 0) {
            std::fprintf(stderr, "reply fuzz: %zu handlers found, %d requests sent nothing\n", m_handlers.size(), m_silent);
            std::abort();
        }
        // For writing seeds: which pick feeds which message.
        if (std::getenv("LUMBROOK_FUZZ_LIST"))
            for (std::size_t i = 0; i < m_handlers.size(); ++i)
                std::fprintf(stderr, "pick %zu: message %d\n", i, m_handlers[i].id);
        m_harness.log().clear();
    }

    void run(const std::uint8_t* data, std::size_t size)
    {
        if (size == 0 || m_handlers.empty())
            return;
        settle();
        const std::size_t pick = data[0] % (m_handlers.size() + 1);
        const std::span body(data + 1, size - 1);
        if (pick == m_handlers.size()) {
            deliver(930, body); // no callback waits: the push table
        } else {
            const auto& handler = m_handlers[pick];
            auto peer = m_sockets->getLastPeer();
            handler.request();
            // A request sends each of its messages; the one picked gets the body, the rest fail.
            for (int id : sentIds(*peer, false))
                deliver(id, id == handler.id ? body : std::span<const std::uint8_t>(m_failed));
        }
        m_harness.runFrames(1);
        m_harness.log().clear();
        // Bodies that break the stream each cost a connection; the peers of old ones go, so a
        // long run stays in bounded memory.
        for (const auto& peer : m_sockets->getPeers())
            peer->clearReceived();
        if (m_sockets->getPeers().size() > 64)
            reconnect();
    }

private:
    // After a body that broke the stream: the link comes back and resends what was pending;
    // those requests are answered as failed, so no request waits into the next input.
    void settle()
    {
        auto& link = ServerDataMgr::getInstance()->link();
        for (int tries = 0; tries < 5 && (!link.IsConnect || link.IsWaitRec); ++tries)
            m_harness.runFor(0.2);
        for (int id : sentIds(*m_sockets->getLastPeer(), false))
            deliver(id, m_failed);
        m_harness.runFrames(1);
    }

    void reconnect()
    {
        ServerDataMgr::close();
        m_sockets = std::make_shared<platform::net::FakeSocketFactory>();
        m_sockets->setResolution("127.0.0.1", {platform::net::AddressFamily::IPv4});
        m_sockets->setAutoAccept(true);
        ServerDataMgr::setSocketFactory(m_sockets);
        ServerDataMgr::connect("127.0.0.1", 8100);
        m_harness.runFor(0.2);
    }

    static std::vector<int> sentIds(platform::net::FakePeer& peer, bool keep = true)
    {
        auto ids = game::testing::sentIds(peer);
        if (!keep)
            peer.clearReceived();
        return ids;
    }

    // The bytes as a whole frame, written as the server would, body unchecked.
    void deliver(int id, std::span<const std::uint8_t> body)
    {
        if (body.size() > codec::kMaxBodyBytes)
            body = body.first(codec::kMaxBodyBytes);
        auto frame = *codec::encodeFrame(id, m_sequence++ % 1000);
        const auto length = static_cast<std::uint32_t>(codec::kMinFrameLength + body.size());
        for (int k = 0; k < 4; ++k)
            frame[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(length >> (24 - 8 * k));
        frame.insert(frame.end(), body.begin(), body.end());
        // A body that breaks the stream drops the link; the next connection is a new peer.
        m_sockets->getLastPeer()->deliver(frame);
    }

    platform::testing::Harness m_harness;
    std::unique_ptr<platform::testing::TempDataDir> m_data;
    std::shared_ptr<platform::net::FakeSocketFactory> m_sockets;
    std::vector<Handler> m_handlers;
    const codec::Bytes m_failed = codec::encode(Value{{"retStatus", 0}});
    int m_sequence = 1;
    int m_silent = 0;
};

} // namespace

#ifdef LUMBROOK_FUZZER_BINARY
// The game keeps state from one input to the next (pending requests, the reply queues), so the
// fuzzer's per-input leak check would scan the whole heap after nearly every input and slow the
// run forty times over. Leaks are caught where the corpus replays under the sanitizers.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made once and never destroyed: the game's globals outlive every input.
    static World* world = new World;
    world->run(data, size);
    return 0;
}
