// Real-money purchases end to end: the game's shop, the bridge, a scripted store behind the
// native host and the stand-in server, with the game's own progression records.
#include "tests/integration/game/GameHarness.h"

#include "game/link/SDK.h"
#include "game/progression/player.h"
#include "game/progression/shopData.h"
#include "game/start/ProgressionRecords.h"
#include "game/shell/DesignTables.h"
#include "game/shell/TextIds.h"
#include "game/shell/Texts.h"
#include "platform/services/FakeNativeHost.h"
#include "platform/ui/Text.h"

namespace game::testing {
namespace {

// Buys packs in the shop and follows each purchase from buyRMB through the scripted store in host
// to message 700, which confirms it with the server. The tests answer for the store themselves,
// and a paid purchase stays in pendingPayments until it is confirmed. A launch and a kill bracket
// one run of the game; the server, the host and local storage live on between runs, so a later
// launch can finish what an earlier one left.
class StorePayment : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        SDK::resetForTest();
        host = std::make_shared<platform::services::FakeNativeHost>();
        startServer();
    }

    void TearDown() override
    {
        // SDK and shopData are reached through static calls and outlive the fixture, so they are
        // cleared here to keep a purchase from leaking into the next test.
        SDK::resetForTest();
        shopData::clearInstance();
        GameTest::TearDown();
    }

    /// Launches the game with its own records and logs in (a new guest the first time, the
    /// stored one after), up to the hub's start-up replies.
    void launch()
    {
        platform::services::Services::setNativeHost(host);
        start::loadModules();
        ASSERT_TRUE(serverConfig.applySetting("127.0.0.1:" + std::to_string(port)));
        setHubServices(std::make_shared<ProgressionRecords>());
        login = logoScene::create();
        startScene(login);
        play(3.1);
        // Read before the first tap, because registering fills youkeAcc: read later, a new guest
        // would look like a stored one and never get the second press.
        const bool stored = !platform::SecureStorage::getInstance().getString("youkeAcc").empty();
        ASSERT_TRUE(tap("login_btn"));
        if (!stored) {
            ASSERT_TRUE(playUntil([&] { return !login->isLoginInFlight(); }, 10.0));
            ASSERT_TRUE(tap("login_btn"));
        }
        ASSERT_TRUE(playUntil([&] { return inHub() && app && app->isStarted(); }, 15.0)) << log().dump();
        play(1.0);
    }

    /// The game stops: everything in memory goes, local storage stays.
    void kill()
    {
        ServerDataMgr::close();
        setHubServices(nullptr);
        setLayerHost({});
        // The fixture shares ownership of both scenes, so they cannot be destroyed while it still
        // holds these references.
        login.reset();
        app.reset();
        startScene();
        qz.resetForTest();
        start::clearManagers();
        SDK::resetForTest();
        shopData::clearInstance();
    }

    // Fetches the player anew on each call, so it can be used on both sides of a kill and launch.
    long long diamonds() const { return player::getInstance()->getDiamond(); }
    static Value offer(long long id) { return cfg.getInfoById(cfg.fileName.shopConfig, Value(id)); }
    std::string toastShown()
    {
        // The scene, the toast or its label may be absent; each case gives the empty text, the
        // same as no toast at all.
        auto* scene = director().getRunningScene();
        auto* toast = scene ? scene->getChildByTag(ui::popupTag::tipsBan) : nullptr;
        auto* label = toast ? toast->findByName<platform::ui::Text>("tips_text") : nullptr;
        return label ? label->getString() : std::string();
    }

    std::shared_ptr<platform::services::FakeNativeHost> host;
};

TEST_F(StorePayment, TheStoresAnswerDecidesAndTheServerConfirmsOnce)
{
    launch();
    struct Case {
        const char* answer;
        long long gained;
        // An empty text means the toast is not checked, not that none may appear.
        std::string toast;
    };
    const Case cases[] = {
        {"1", 60, ""},
        {"2", 0, shownText(textId::paymentFailed)},
        {"3", 0, shownText(textId::paymentUnavailable)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Both figures are taken anew for each case because the game runs on: the 700 sent for
        // answer 1 is already in the count when 2 and 3 expect no change.
        const long long before = diamonds();
        const int confirmations = sent->count(700);
        shopData::getInstance()->buyRMB(offer(3001), shopData::kPayDiamond);
        ASSERT_TRUE(host->answerNewest(c.answer));
        // Just past the 2 s that lie between the store's answer and the confirmation.
        play(2.1);
        if (!c.toast.empty()) {
            EXPECT_EQ(toastShown(), c.toast);
        }
        ASSERT_TRUE(playUntil([&] { return !SDK::payInFlight(); }, 10.0));
        play(0.5);
        EXPECT_EQ(diamonds(), before + c.gained);
        // gained doubles as the mark of a paid case: 60 expects one more confirmation, 0 expects
        // none.
        EXPECT_EQ(sent->count(700), confirmations + (c.gained ? 1 : 0));
        EXPECT_TRUE(SDK::pendingPayments().empty());
        play(3.1); // the toast gate opens again
    }
}

TEST_F(StorePayment, AGameStoppedBeforeTheConfirmationIsGrantedOnceAtTheNextStart)
{
    launch();
    const long long before = diamonds();
    shopData::getInstance()->buyRMB(offer(3002), shopData::kPayDiamond);
    ASSERT_TRUE(host->answerNewest("1"));
    play(1.0); // within the 2 s before the confirmation
    ASSERT_EQ(SDK::pendingPayments().size(), 1u);
    EXPECT_EQ(sent->count(700), 0);
    kill();

    // The stored guest needs one press this time, and the pending purchase is confirmed without
    // another buyRMB.
    launch();
    ASSERT_TRUE(playUntil([&] { return SDK::pendingPayments().empty(); }, 10.0));
    play(0.5);
    EXPECT_EQ(sent->count(700), 1);
    EXPECT_EQ(diamonds(), before + 330 + 30) << "the pack and its bonus, once";
    kill();

    // A third start shows that the payment was really cleared: a record left behind would be
    // confirmed again and raise the count to 2.
    launch();
    play(1.0);
    EXPECT_EQ(sent->count(700), 1) << "nothing left to confirm";
    EXPECT_EQ(diamonds(), before + 360) << "the server's state holds the grant once";
}

} // namespace
} // namespace game::testing
