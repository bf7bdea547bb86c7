// The native bridge and the advert glue, on a scripted host and advertising service, and on
// the desktop path where neither exists.
#include "tests/game/link/LinkFixture.h"

#include "game/link/Proto.h"
#include "game/link/adView.h"
#include "platform/services/FakeAdverts.h"
#include "platform/services/FakeNativeHost.h"

namespace game::linktest {
namespace {

// Installs the scripted host and collects toast texts in a list. The base SetUp runs first, and
// the hooks are set before a test sends its first request.
class BridgeTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        host = std::make_shared<platform::services::FakeNativeHost>();
        platform::services::Services::setNativeHost(host);
        LinkHooks hooks;
        hooks.toast = [this](const std::string& text) { toasts.push_back(text); };
        ServerDataMgr::setHooks(hooks);
    }

    // The id and count are taken as Value because callers pass both numbers and strings, such as
    // 60, "1" or an empty string.
    static Value pay(int type, Value id, Value count)
    {
        return Value{{"act", "pay"}, {"type", type}, {"val", "gem_pack_1"}, {"price", 0.99}, {"id", std::move(id)},
                     {"count", std::move(count)}};
    }

    std::shared_ptr<platform::services::FakeNativeHost> host;
    std::vector<std::string> toasts;
};

TEST_F(BridgeTest, APaidPaymentIsConfirmed2sLaterThenAnnouncedByItsType)
{
    auto peer = connectUp();
    auto gems = countEvent("zspaySeccess");
    SDK::setData(pay(1, 30001, 60));
    ASSERT_EQ(host->getPayloads().size(), 1u);
    EXPECT_EQ(Value::parse(host->getPayloads()[0]), pay(1, 30001, 60));

    // The answer "1" means paid. One frame lets it arrive, then 1.9 s and 0.2 s put the checks on
    // either side of the 2 s delay.
    host->answerOldest("1");
    runFrames(1);
    runFor(1.9);
    EXPECT_TRUE(written(*peer).empty()) << "confirmed before 2 s";
    runFor(0.2);
    auto confirm = written(*peer);
    ASSERT_EQ(confirm.size(), 1u);
    EXPECT_EQ(confirm[0].id, "700");
    // Only the payment's id goes to the server, as shopId; type, price and count stay out of the
    // confirmation.
    EXPECT_EQ(confirm[0].body, (Value{{"shopId", 30001}}));
    EXPECT_EQ(*gems, 0) << "nothing is granted before the server agrees";

    Value answered;
    G_event->add("zspaySeccess", [&answered](const EventArgs& a) {
        if (const Value* v = a.get<Value>(0))
            answered = *v;
    });
    // The listener receives the content of retResult, not the whole reply, so retStatus is absent
    // from what it stores.
    peer->deliver(frameOf(Proto::buy::shopBuy, 1, Value{{"retStatus", 1}, {"retResult", {{"granted", true}}}}));
    runFrames(1);
    EXPECT_EQ(*gems, 1);
    EXPECT_EQ(answered, (Value{{"granted", true}})) << "the server's answer goes with the event";
}

TEST_F(BridgeTest, EachPayTypeHasItsOwnSuccessEvent)
{
    // Type 5 stands for a type without an event: the result is an empty name instead of an error.
    const std::pair<int, const char*> cases[] = {{1, "zspaySeccess"}, {2, "fppaySeccess"}, {3, "paySeccess"},
                                                 {4, "itpaySeccess"}, {5, ""}};
    for (const auto& [type, event] : cases)
        EXPECT_EQ(SDK::successEvent(type), event) << type;
}

TEST_F(BridgeTest, FailedAndRefusedPaymentsShowTheirTextAndGrantNothing)
{
    auto peer = connectUp();
    auto paid = countEvent("paySeccess");
    // The null text marks an answer that shows no toast at all. The three answers share the rule
    // that nothing is sent to the server.
    const std::pair<const char*, const char*> cases[] = {
        {"2", "Payment failed"},
        {"3", "No payments here"},
        {"9", nullptr},
    };
    for (const auto& [answer, text] : cases) {
        toasts.clear();
        SDK::setData(pay(3, 5, "1"));
        // Each round adds a payload to the host's list, so the newest one is the payment of this
        // round.
        host->answerNewest(answer);
        runFrames(1);
        runFor(1.9);
        EXPECT_TRUE(toasts.empty()) << answer;
        runFor(0.2);
        if (text)
            EXPECT_EQ(toasts, (std::vector<std::string>{text})) << answer;
        else
            EXPECT_TRUE(toasts.empty()) << answer;
    }
    EXPECT_TRUE(written(*peer).empty());
    EXPECT_EQ(*paid, 0);
}

TEST_F(BridgeTest, TheAnswerConfirmsTheLastPayRequestNotALaterReport)
{
    auto peer = connectUp();
    auto gift = countEvent("itpaySeccess");
    SDK::setData(pay(1, 1, 60));
    SDK::setData(pay(4, 2, ""));
    SDK::setData(Value{{"act", "guide"}, {"step", 3}});
    SDK::setData(Value{{"act", "adplay"}, {"cpadid", "main_video"}, {"event", "Did_Show"}, {"roleName", "7"}});
    // The guide and advert reports pass through the same setData but leave the stored payment
    // alone, so the type 4 request stays the last one.
    EXPECT_EQ(SDK::getLastPayment()["id"], 2);

    // This answers the type 1 payment, yet the confirmation carries shopId 2: an answer names no
    // payment, and the stored one is used. The success event follows the stored type as well.
    host->answerOldest("1");
    runFrames(1);
    runFor(2.1);
    auto confirm = written(*peer);
    ASSERT_EQ(confirm.size(), 1u);
    EXPECT_EQ(confirm[0].body, (Value{{"shopId", 2}}));
    peer->deliver(reply(Proto::buy::shopBuy, 1));
    runFrames(1);
    EXPECT_EQ(*gift, 1);
}

TEST_F(BridgeTest, APaidAnswerWithoutAPayRequestSendsTheEmptyTable)
{
    auto peer = connectUp();
    // The host callback is called directly with no payment stored. The confirmation still goes out
    // after the delay, with an empty table in place of a shopId.
    SDK::callBackVex("1");
    runFor(2.1);
    const auto raw = peer->getReceived();
    // The raw bytes are checked to pin the encoding: the empty table is the single byte 0x90 at
    // the end of a 13-byte frame.
    ASSERT_EQ(raw.size(), 13u);
    EXPECT_EQ(raw.back(), 0x90);
}

TEST_F(BridgeTest, ARefusedHostCallIsLoggedAndNeverAnswered)
{
    log().expectError("sendVex failed");
    host->setRefuseCalls("no activity");
    SDK::setData(Value{{"act", "exit"}});
    EXPECT_TRUE(log().hasError("sendVex failed: no activity"));
}

TEST_F(BridgeTest, TheDesktopSendsNothingAndCompletesNoPayment)
{
    // The fixture keeps its own pointer to the host, so the test can still show that nothing
    // reached it after it was taken out.
    platform::services::Services::setNativeHost(nullptr);
    auto peer = connectUp();
    SDK::setData(pay(1, 1, 60));
    // setData also accepts ready JSON text. It names no payment, so the stored one keeps id 1.
    SDK::setData("{\"act\":\"exit\"}");
    runFor(3.0);
    EXPECT_TRUE(host->getPayloads().empty());
    EXPECT_TRUE(written(*peer).empty());
    EXPECT_EQ(SDK::getLastPayment()["id"], 1);
}

// Adds the scripted advertising service to the bridge fixture, so that adverts and the reports
// they send to the host can be checked together.
class AdvertTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ads = std::make_shared<platform::services::FakeAdverts>();
        platform::services::Services::setAdverts(ads);
        // Any older instance is dropped once the service is installed, so the glue under test is
        // created with the service already in place.
        adView::clearInstance();
        glue = adView::getInstance();
    }
    void TearDown() override
    {
        // The fixture's own reference goes before the singleton is cleared; otherwise the glue
        // would outlive clearInstance and still exist while the base fixture is torn down.
        glue.reset();
        adView::clearInstance();
        BridgeTest::TearDown();
    }

    // Keeps the payloads whose act is adplay, in sending order, and writes each as
    // placement:event:role, for example main_video:Did_Show:77.
    std::vector<std::string> reportedEvents() const
    {
        std::vector<std::string> events;
        for (const auto& text : host->getPayloads()) {
            const auto payload = Value::parse(text);
            if (payload["act"] == "adplay")
                events.push_back(payload["cpadid"].get<std::string>() + ":" + payload["event"].get<std::string>() + ":"
                                 + payload["roleName"].get<std::string>());
        }
        return events;
    }

    std::shared_ptr<platform::services::FakeAdverts> ads;
    std::shared_ptr<adView> glue;
};

TEST_F(AdvertTest, ARewardedVideoGrantsOnceAndReportsEveryEvent)
{
    int rewards = 0;
    // Asking for the advert grants nothing, and neither does loading or showing it. The reward
    // comes with the Rewarded event, and the later Closed event does not add another.
    glue->adPlay("main_video", "77", [&] { ++rewards; });
    EXPECT_EQ(rewards, 0);
    ASSERT_TRUE(ads->finishLoad(true));
    runFrames(1);
    ads->emit(platform::services::AdvertEvent::Shown);
    ads->emit(platform::services::AdvertEvent::Rewarded);
    ads->emit(platform::services::AdvertEvent::Closed);
    // An event without a name of its own is still reported, under the text unkown, spelled as the
    // glue sends it.
    ads->emit(platform::services::AdvertEvent::Other);
    runFrames(1);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(reportedEvents(), (std::vector<std::string>{"main_video:Did_Show:77", "main_video:Did_Given_Reward:77",
                                                          "main_video:Did_Close:77", "main_video:unkown:77"}));
}

TEST_F(AdvertTest, ASecondPlayBeforeTheFirstLoadsReplacesIt)
{
    int first = 0, second = 0;
    glue->adPlay("battle_fail", "1", [&] { ++first; });
    glue->adPlay("battle_first_fail", "1", [&] { ++second; });
    // Both loads complete, but the first play was already replaced. Its callback stays uncalled
    // and its placement appears in no report.
    ads->finishLoad(true);
    ads->finishLoad(true);
    runFrames(1);
    ads->emit(platform::services::AdvertEvent::Rewarded);
    runFrames(1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(reportedEvents(), (std::vector<std::string>{"battle_first_fail:Did_Given_Reward:1"}));
}

TEST_F(AdvertTest, AFailedLoadGrantsAndReportsNothing)
{
    int rewards = 0;
    glue->adPlay("battle_win", "5", [&] { ++rewards; });
    // The reason passed with the failure ends up in the log, which is the only trace: no event
    // goes to the host.
    ads->finishLoad(false, "no fill");
    runFrames(2);
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(host->getPayloads().empty());
    EXPECT_TRUE(log().contains("no fill"));
}

TEST_F(AdvertTest, TheDesktopGrantsAtOnceAndReportsNothing)
{
    // The service is removed after the glue was created, so the test relies on adPlay noticing its
    // absence at the time of the play. No frame runs before the rewards are counted.
    platform::services::Services::setAdverts(nullptr);
    int rewards = 0;
    for (const char* placement : {"main_video", "battle_win", "battle_fail", "battle_first_fail"})
        glue->adPlay(placement, "9", [&] { ++rewards; });
    // A play without a callback must be accepted too; the count stays at the four rewards from the
    // loop.
    glue->adPlay("battle_win", "9");
    EXPECT_EQ(rewards, 4);
    EXPECT_TRUE(host->getPayloads().empty());
}

TEST_F(AdvertTest, StartingTheServiceLogsItsOutcome)
{
    glue->adInit();
    // The outcome is delivered with a frame, not within adInit itself.
    runFrames(1);
    EXPECT_TRUE(log().contains("===> initSDK success"));
    EXPECT_EQ(ads->getCalls().front(), "start android 0");
}

} // namespace
} // namespace game::linktest
