// The client's reply and push handlers under arbitrary bodies. The first byte picks a handler
// (0xff the push table), the rest is the body of its message; it goes out as a frame from a
// scripted server and through the link to the waiting callback (or, for the push table, to no
// callback). The handlers are the managers' and those of the views that ask the server themselves
// (the settings panels, the video layer, the hub's video poll, the battle's end panels and card
// choice), the login scene's, the confirmations of payments the stand-in store took, and the
// re-login the hub sends when the link comes back. Nothing a server sends may crash the game or
// leave it unable to go on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "game/battle/battleMgr.h"
#include "game/battle/eliminateGmaeScene.h"
#include "game/board/BoardConstants.h"
#include "game/events/TurntableData.h"
#include "game/events/guideMgr.h"
#include "game/events/mailData.h"
#include "game/events/rankData.h"
#include "game/events/signInData.h"
#include "game/events/taskData.h"
#include "game/events/videoData.h"
#include "game/events/videoView.h"
#include "game/layers/base_layer.h"
#include "game/layers/layerSkip.h"
#include "game/events/worldBossData.h"
#include "game/app/StandInStore.h"
#include "game/link/GuestAccount.h"
#include "game/link/Relogin.h"
#include "game/link/SDK.h"
#include "game/link/NetModule.h"
#include "game/link/ServerDataMgr.h"
#include "game/link/Proto.h"
#include "game/link/VexsocketMgr.h"
#include "codec/Frame.h"
#include "game/progression/heroData.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/progression/shopData.h"
#include "game/progression/stageData.h"
#include "game/progression/views/setPanels.h"
#include "game/progression/views/setView.h"
#include "game/scenes/MainScene.h"
#include "game/scenes/MainSceneUILayer.h"
#include "game/scenes/logoScene.h"
#include "game/shell/EventMgr.h"
#include "game/shell/DesignTables.h"
#include "game/shell/Registry.h"
#include "game/start/Start.h"
#include "platform/files/Files.h"
#include "platform/net/FakeSocketFactory.h"
#include "platform/scene/Scene.h"
#include "platform/services/FakeSocialLogin.h"
#include "platform/services/Services.h"
#include "platform/storage/Storage.h"
#include "platform/testing/Harness.h"
#include "platform/testing/TempDataDir.h"
#include "platform/ui/TextField.h"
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
        m_scene = m_harness.startScene();
        m_data = std::make_unique<platform::testing::TempDataDir>("reply-fuzz");
        // As the game starts: tables, texts, the layer and battle modules, the hooks.
        start::loadModules();
        hostLayers();
        // Every payment is taken at once; the server's confirmation is what is fed.
        platform::services::Services::setNativeHost(std::make_shared<run::StandInStore>("1"));
        qz.initGameObj();
        reconnect();
        m_harness.log().clear();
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
            [] { TurntableData::getInstance()->onTurntable(false); },
            [] {
                auto& stages = *stageData::getInstance();
                stages.setCurStage(3); // each win moves the stage on: kept in bounds
                stages.gotoNextStage(Value(1000), Value::object(), false);
            },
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
        // The views that send a request and read its reply themselves, each brought to the state
        // where it sends, with the message it sends. New ones go at the end too.
        const std::vector<Handler> views = {
            {Proto::login::updateHead, [this] { confirmSetPanel(&setView::openHead, {}); }},
            {Proto::login::updateNickname, [this] { confirmSetPanel(&setView::openNickname, {{"name_field", "Mia"}}); }},
            {Proto::service::info, [this] {
                 confirmSetPanel(&setView::openService, {{"name_field", "Title"}, {"content_field", "Text"}});
             }},
            {Proto::adVideo::watchVideo, [this] { watchRewardVideo(); }},
            {Proto::adVideo::watchVideoFre, [this] { hubUi().getVideoFre(); }},
            {Proto::adVideo::failFre, [this] {
                 if (auto* b = lostBattle())
                     b->loseExit();
             }},
            {Proto::adVideo::watchVideo, [this] {
                 if (auto* b = lostBattle()) {
                     // Coins enough for a paid continue; a video one plays at once.
                     auto& bag = *knapsackData::getInstance();
                     bag.setItemNumById(Value(itemIdMap::coin), Value(1'000'000 - bag.getItemNumById(Value(itemIdMap::coin))));
                     b->loseContinue();
                 }
             }},
            {Proto::stage::overturn, [this] {
                 if (auto* b = cardsUp())
                     b->pickCard(1);
             }},
            {Proto::stage::getAllOveInfo, [this] {
                 if (auto* b = cardsUp()) {
                     b->pickCard(1);
                     answerAll(Proto::stage::overturn, Value{{"retStatus", 1}, {"retResult", Value::array({1, kRewardCard})}});
                 }
             }},
            {Proto::worldBoss::settlement, [this] {
                 if (auto* b = battle(kWorldBossStage, true))
                     b->sendBossDamage();
             }},
            {Proto::buy::item, [this] {
                 if (auto* b = battle(kLostStage)) {
                     auto& bag = *knapsackData::getInstance();
                     for (int currency : {itemIdMap::coin, itemIdMap::diamond})
                         bag.setItemNumById(Value(currency), Value(1'000'000 - bag.getItemNumById(Value(currency))));
                     b->createBuyPanle(board::elemCfgNumId::hammer);
                     m_harness.runFrames(1);
                     // Pressed on the button itself: the world's own scene lies under the battle.
                     for (const char* name : {"buy_bt_1", "buy_bt_2"})
                         if (auto* buy = dynamic_cast<platform::ui::Widget*>(m_harness.findVisible(name))) {
                             buy->touchBegan(buy->getWorldCenter());
                             buy->touchEnded(buy->getWorldCenter());
                         }
                 }
             }},
            // A player without an account registers a guest; one with an account, or with the
            // social service's token, logs in.
            {Proto::login::touristRegister, [this] { loginScene().registerTourist(); }},
            {Proto::login::login, [this] { loginScene().login(); }},
            {Proto::login::facebook, [this] { loginScene().facebookLogin(); }},
            // The store took the money for the real-money card, for diamonds in the shop, or for
            // a card order whose confirmation was lost and is asked again at the shop's start.
            {Proto::buy::shopBuy, [this] {
                 if (auto b = realMoneyCardsUp())
                     paid([&b] { b->buyCards(); });
             }},
            {Proto::buy::shopBuy, [this] {
                 leaveBattle();
                 paid([] {
                     const Value& offer = cfg.getInfoById(cfg.fileName.shopConfig, Value(kRealMoneyOffer));
                     shopData::getInstance()->buyRMB(offer, shopData::kPayDiamond);
                 });
             }},
            {Proto::buy::shopBuy, [this] {
                 // An order stays pending until the server confirms it, so one order serves
                 // input after input; a new one is bought only when none is asked for.
                 if (askPendingAgain())
                     return;
                 auto b = realMoneyCardsUp();
                 if (!b)
                     return;
                 paid([&b] { b->buyCards(); });
                 answerAll(Proto::buy::shopBuy, Value{{"retStatus", 0}});
                 askPendingAgain();
             }},
            // The link lost and made again: the hub logs the guest or the social player in anew,
            // and the link itself reads the answer.
            {Proto::login::login, [this] { loginAgain("1"); }},
            {Proto::login::facebook, [this] { loginAgain("2"); }},
        };
        for (const auto& view : views) {
            for (const auto& peer : m_sockets->getPeers())
                peer->clearReceived();
            view.request();
            // A request may have made a new connection: what it sent is on the newest.
            auto peer = m_sockets->getLastPeer();
            const auto ids = sentIds(*peer, false);
            if (std::find(ids.begin(), ids.end(), view.id) == ids.end()) {
                std::fprintf(stderr, "reply fuzz: the view handler of message %d sent none; the log:\n%s\n", view.id,
                    m_harness.log().dump().c_str());
                std::abort();
            }
            m_handlers.push_back(view);
            for (int id : ids)
                deliver(id, m_failed);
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
        const std::size_t pick = data[0] == kPushPick ? m_handlers.size() : data[0] % m_handlers.size();
        const std::span body(data + 1, size - 1);
        if (pick == m_handlers.size()) {
            deliver(930, body); // no callback waits: the push table
        } else {
            const auto& handler = m_handlers[pick];
            handler.request();
            auto peer = m_sockets->getLastPeer();
            // A request sends each of its messages; the one picked gets the body, the rest fail.
            for (int id : sentIds(*peer, false))
                deliver(id, id == handler.id ? body : std::span<const std::uint8_t>(m_failed));
        }
        m_harness.runFrames(1);
        leaveHub();
        // The re-login hook stays for its own input only: elsewhere a link that comes back
        // resends at once, as before any hub exists.
        ServerDataMgr::setHooks({});
        m_harness.log().clear();
        // Bodies that break the stream each cost a connection; the peers of old ones go, so a
        // long run stays in bounded memory.
        for (const auto& peer : m_sockets->getPeers())
            peer->clearReceived();
        if (m_sockets->getPeers().size() > 64)
            reconnect();
    }

private:
    static constexpr std::uint8_t kPushPick = 0xff;
    static constexpr int kLostStage = 2;        // not the tutorial's first: its loss leaves at once
    static constexpr int kCardStage = 3;        // every third stage ends on the card choice
    static constexpr int kWorldBossStage = 9001;
    static constexpr int kRewardCard = 10001;
    static constexpr int kRealMoneyCard = 10061;
    static constexpr int kRealMoneyOffer = 3001; // diamonds for real money

    // Layers open in the world's own scene, hidden, as the hub keeps them.
    void hostLayers()
    {
        setLayerHost([this](const std::shared_ptr<base_layer>& layer) {
            layer->setVisible(false);
            m_scene->addChild(layer, 10.0f, layer->ID_);
            qz.layers[layer->ID_] = layer;
        });
    }

    // The login scene with its panel up, as after its logo. Made here rather than by create(),
    // which would make every manager anew and connect again; made anew after a login started
    // the hub, or while one waits for an answer the link dropped.
    logoScene& loginScene()
    {
        leaveBattle();
        if (!m_login || m_login->isLoginInFlight()) {
            m_login = std::make_shared<logoScene>();
            m_login->showLogin();
        }
        return *m_login;
    }

    // A login made the hub in place of the world's scene: the world's scene comes back, and the
    // hub goes with what it installed, so the next input finds the world as before.
    void leaveHub()
    {
        if (!app)
            return;
        m_harness.director().replaceScene(m_scene);
        hostLayers();
        guideMgr::setHost({});
        ServerDataMgr::setHooks({});
        for (const char* event : {"guideProgressEnd", "initServerEnd", "userInfo"})
            G_event->delelEvent(event);
        app.reset();
        m_login.reset();
        m_harness.runFrames(1);
    }

    // A battle won with the real-money card turned, its three cards up. A purchase the server
    // did not confirm leaves them up for the next. The battle is held, and only while it is the
    // running scene: one an earlier input left can outlive its exit for a while, and the turn's
    // answers can end one, so a bare pointer could dangle.
    std::shared_ptr<battle::eliminateGmaeScene> realMoneyCardsUp()
    {
        auto onStage = [this](const std::shared_ptr<battle::eliminateGmaeScene>& b) {
            return b && m_harness.director().getRunningScene() == b.get() && b->getChildByName("chooseAward") &&
                   !b->cardList().empty() && b->cardList().front() == kRealMoneyCard;
        };
        if (auto last = battle::battleMgr::getInstance()->lastBattle(); onStage(last))
            return last;
        if (!cardsUp())
            return nullptr;
        auto b = battle::battleMgr::getInstance()->lastBattle();
        if (!b)
            return nullptr;
        b->pickCard(1);
        answerAll(Proto::stage::overturn, Value{{"retStatus", 1}, {"retResult", Value::array({3, kRealMoneyCard})}});
        answerAll(Proto::stage::getAllOveInfo, Value{{"retStatus", 1}, {"retResult", Value::array({10003, 10002, kRealMoneyCard})}});
        m_harness.runFor(0.7);
        return m_harness.director().getRunningScene() == b.get() ? b : nullptr;
    }

    // A purchase through the stand-in store: it takes the money at the next step, and after the
    // bridge's pause the server is asked to confirm. Orders left from earlier inputs go first,
    // so the pending list stays as short as a player's.
    void paid(const std::function<void()>& buy)
    {
        for (const Value& order : SDK::pendingPayments())
            SDK::dropPending(order.value("orderId", Value()));
        buy();
        m_harness.runFrames(1);
        m_harness.runFor(2.1);
    }

    // The shop's start answered: it asks the server again for the orders still pending. True
    // when it asked for one.
    bool askPendingAgain()
    {
        shopData::getInstance()->initServerData();
        answerAll(Proto::buy::shopInfo, Value{{"retStatus", 1}});
        const auto ids = sentIds(*m_sockets->getLastPeer());
        return std::find(ids.begin(), ids.end(), Proto::buy::shopBuy) != ids.end();
    }

    // The link dropped by the server and made again with the hub's re-login in place, for the
    // login type given ("1" a guest, "2" the social login): the re-login goes out on the new
    // connection and waits for its answer.
    void loginAgain(const char* loginType)
    {
        if (std::string_view(loginType) == "2" && SDK::getFacebookUserId().empty()) {
            // The social service logs the player in once; its user id stays for the run.
            auto social = std::make_shared<platform::services::FakeSocialLogin>();
            platform::services::SocialLoginResult result;
            result.ok = true;
            result.userId = "fb-1";
            result.accessToken = "token";
            social->setAutoResult(result);
            platform::services::Services::setSocialLogin(social);
            SDK::facebookLogin();
            m_harness.runFrames(1);
            platform::services::Services::setSocialLogin(nullptr);
        }
        if (!guest::load())
            guest::store("guest-1");
        platform::Storage::getInstance().setString("loginType", loginType);
        LinkHooks hooks;
        hooks.reconnection = [](ReplyCallback callback) { sendRelogin(std::move(callback)); };
        ServerDataMgr::setHooks(std::move(hooks));
        auto& link = ServerDataMgr::getInstance()->link();
        if (link.IsConnect && !link.IsWaitRec)
            m_sockets->getLastPeer()->closeFromPeer();
        else if (!link.IsConnect && !link.IsInRecTion)
            link.close(true); // still down after a refused re-login: reconnect, as a request would
        for (int tries = 0; tries < 5 && !link.IsWaitRec; ++tries)
            m_harness.runFor(0.1);
    }

    // The settings layer's panel of that kind, its fields filled, confirmed.
    void confirmSetPanel(std::shared_ptr<setPanel> (setView::*open)(),
        const std::vector<std::pair<const char*, const char*>>& fields)
    {
        leaveBattle();
        layerSkip(C_::layerName::set, true);
        m_harness.runFor(0.3);
        auto it = qz.layers.find(C_::layerName::set);
        auto* view = it == qz.layers.end() ? nullptr : dynamic_cast<setView*>(it->second.get());
        if (!view)
            return;
        auto panel = (view->*open)();
        if (!panel)
            return;
        for (const auto& [name, text] : fields)
            if (auto found = panel->nodes.find(name); found != panel->nodes.end())
                if (auto* field = dynamic_cast<platform::ui::TextField*>(found->second))
                    field->setString(text);
        panel->confirm();
    }

    // The reward-video layer with videos left today, its video watched (no advert service: at once).
    void watchRewardVideo()
    {
        leaveBattle();
        layerSkip(C_::layerName::video, true);
        m_harness.runFor(0.3);
        auto it = qz.layers.find(C_::layerName::video);
        if (auto* view = it == qz.layers.end() ? nullptr : dynamic_cast<videoView*>(it->second.get()))
            view->fre = 0;
        if (auto* ok = m_harness.findVisible("queren"))
            m_harness.tapAt(ok->getWorldCenter());
    }

    // The hub's top layer, made once; its video poll is what is fed.
    MainSceneUILayer& hubUi()
    {
        if (!m_hubUi) {
            m_hubUi = base_layer::create<MainSceneUILayer>("");
            m_scene->addChild(m_hubUi);
            m_hubUi->initRes();
        }
        return *m_hubUi;
    }

    // A new battle of a stage (the one before left first), as the stage panel or the world boss
    // starts it; null when it cannot be played.
    battle::eliminateGmaeScene* battle(int stage, bool worldBoss = false)
    {
        leaveBattle();
        auto& battles = *battle::battleMgr::getInstance();
        if (!worldBoss)
            stageData::getInstance()->setCurStage(stage);
        const battle::BattleOptions options{worldBoss ? std::optional<int>(board::levelType::worldBoss) : std::nullopt, std::nullopt};
        if (!battles.startBattle(stage, {}, worldBoss ? std::nullopt : std::optional<bool>(true), options))
            return nullptr;
        m_harness.runFrames(1);
        return battles.lastBattle().get();
    }
    // The views above sit in the world's own scene, under any battle: the battle goes first.
    void leaveBattle()
    {
        if (auto last = battle::battleMgr::getInstance()->lastBattle()) {
            last->exitGame();
            m_harness.runFrames(1);
        }
    }
    // A battle lost: its lose panel is up.
    battle::eliminateGmaeScene* lostBattle()
    {
        auto* b = battle(kLostStage);
        if (b)
            b->onLose();
        return b;
    }
    // A battle won and its banner left: the three cards are up.
    battle::eliminateGmaeScene* cardsUp()
    {
        auto* b = battle(kCardStage);
        if (b) {
            b->onWin();
            b->leaveWinBanner();
        }
        return b;
    }

    // The requests of that id sent so far get this reply, the others fail; then they are read.
    void answerAll(int id, const Value& reply)
    {
        auto peer = m_sockets->getLastPeer();
        for (int sent : sentIds(*peer, false))
            deliver(sent, sent == id ? codec::encode(reply) : m_failed);
        m_harness.runFrames(1);
    }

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
        leaveHub();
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
    std::shared_ptr<platform::Scene> m_scene;
    std::shared_ptr<MainSceneUILayer> m_hubUi;
    std::shared_ptr<logoScene> m_login;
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
