// The reward-video layer: the day's count, the reward offered, the advert, the server's yes.
#include "EventsFixture.h"
#include "game/events/videoData.h"
#include "game/events/videoView.h"
#include "game/link/Proto.h"
#include "game/shell/ui/Popups.h"
#include "platform/services/FakeAdverts.h"

namespace game {
namespace {

// Follows one reward video from the day's count to the granted reward. openWithMain loads the
// count from a server reply and opens the layer; a tap on the confirm button leads through the
// advert to a watchVideo request, and only an accepted reply raises the count, grants the reward
// and sends the two events counted here. The tests differ in where that path stops: at the advert,
// at the day's limit or at a refusal.
class RewardVideo : public testing::EventsTest {
protected:
    void SetUp() override
    {
        EventsTest::SetUp();
        G_event->add("isVideoShow", [this](const EventArgs&) { ++videoShows; });
        G_event->add("watchVideoTask", [this](const EventArgs& a) { videoTasks += a.num<int>(0); });
    }
    // The count is answered before the layer opens, so the layer is built from it. An empty
    // optional stands for a failed reply.
    std::shared_ptr<videoView> openWithMain(std::optional<int> main)
    {
        videoData::getInstance()->initServerData();
        reply(Proto::adVideo::watchVideoFre, main ? ok(Value{{"main", *main}}) : Value{{"retStatus", 0}});
        return open<videoView>(C_::layerName::video);
    }
    std::string countText(videoView& v) { return textOf(v.nodeAr_.at("bg")->getChildByName("Text_5")); }
    // The expected label text for n videos left out of the day's five.
    std::string left(int n) { return fillText(getUITx("videoFre").value_or(""), {Value(n), Value(5)}); }

    int videoShows = 0;
    // Sums the number carried by the event instead of counting events, so an event with a wrong
    // amount would show too.
    int videoTasks = 0;
};

TEST_F(RewardVideo, TheCountComesFromMain)
{
    struct Case {
        std::optional<int> main;
        int fre;
    };
    // The server's number is one ahead of the videos watched: 3 gives 2, 1 gives 0, and 0 stays at
    // 0 instead of going negative. A failed reply counts as all five watched, so nothing is on
    // offer.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{3, 2}, Case{std::nullopt, 5}}) {
        SCOPED_TRACE(c.main.value_or(-1));
        // Both the kept layer and the data singleton are dropped, so each case starts fresh and
        // does not see the count of the case before.
        qz.layers.erase(std::string(C_::layerName::video));
        videoData::clearInstance();
        auto view = openWithMain(c.main);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->fre, c.fre);
        EXPECT_EQ(countText(*view), left(5 - c.fre));
        // The reward on offer is the row after the watched count; after two videos that is row 3,
        // which has two pieces. With five watched the reward list is not checked.
        if (c.fre < 5) {
            EXPECT_EQ(view->award.size(), c.fre == 2 ? 2u : 1u) << "row " << c.fre + 1;
        }
    }
}

TEST_F(RewardVideo, AnAcceptedVideoGrantsEveryPieceAndOffersTheNextRow)
{
    // The fake advert service has to be in place before the tap, because it lets the test choose
    // the moment at which the advert rewards.
    auto ads = std::make_shared<platform::services::FakeAdverts>();
    ads->setAutoLoad(true);
    ads->setReady("main_video", true);
    platform::services::Services::setAdverts(ads);
    auto view = openWithMain(3); // row 3: coins and an extra-moves item
    EXPECT_NE(view->nodeAr_.at("icon")->getParent()->getChildByName("icon2"), nullptr) << "two pieces, two icons";
    const long long coins = held(101002);
    const long long moves = held(202001);
    ASSERT_TRUE(tap("queren"));
    runFrames(2);
    EXPECT_TRUE(sent(Proto::adVideo::watchVideo).empty()) << "nothing before the advert rewards";
    ads->emit(platform::services::AdvertEvent::Rewarded);
    runFor(0.5);
    EXPECT_FALSE(view->isVisible()) << "the layer closes on the reward";
    ASSERT_EQ(sent(Proto::adVideo::watchVideo).size(), 1u);
    EXPECT_EQ(sent(Proto::adVideo::watchVideo)[0], (Value{{"wvtype", 1}}));
    // Two gates are checked one after the other: the advert's reward only sends the report, and
    // the accepted reply below grants the items.
    EXPECT_EQ(held(101002), coins) << "granted only once the server accepts";
    reply(Proto::adVideo::watchVideo, ok(nullptr));
    EXPECT_EQ(held(101002), coins + 300);
    EXPECT_EQ(held(202001), moves + 1);
    EXPECT_NE(scene->getChildByTag(ui::popupTag::getAwardPanle), nullptr);
    EXPECT_EQ(view->fre, 3);
    // Three watched leave 5 - 3 = 2.
    EXPECT_EQ(countText(*view), left(2));
    EXPECT_EQ(videoShows, 1);
    EXPECT_EQ(videoTasks, 1);
    EXPECT_EQ(view->nodeAr_.at("icon")->getParent()->getChildByName("icon2"), nullptr) << "row 4 has one piece";
    // The service is shared beyond this test, so the fake is taken out again; the next test counts
    // on a tap that rewards without it.
    platform::services::Services::setAdverts(nullptr);
}

TEST_F(RewardVideo, AfterTheFifthTheNextTapOnlyToasts)
{
    auto view = openWithMain(5); // four watched: the desktop path rewards at the tap
    ASSERT_TRUE(tap("queren"));
    reply(Proto::adVideo::watchVideo, ok(nullptr));
    EXPECT_EQ(view->fre, 5);
    EXPECT_EQ(countText(*view), left(0));
    const auto offered = view->award.size();
    runFor(0.3);
    // The reward popup is dismissed and the layer, which closed on the reward, is shown again, so
    // that the second tap can reach the button.
    dismissPopup();
    layerSkip(C_::layerName::video, true);
    runFor(1.2);
    ASSERT_TRUE(tap("queren"));
    // The first tap did send a report, which has since been answered and no longer counts here, so
    // zero means that the second tap sent none.
    EXPECT_EQ(sent(Proto::adVideo::watchVideo).size(), 0u);
    EXPECT_NE(scene->getChildByTag(ui::popupTag::tipsBan), nullptr) << "videoOver";
    EXPECT_EQ(view->award.size(), offered) << "the row stays as it was";
}

TEST_F(RewardVideo, ARefusedReportGrantsNothing)
{
    auto view = openWithMain(0);
    const long long coins = held(101002);
    ASSERT_TRUE(tap("queren"));
    // The report goes out but is turned down: count, coins and the isVideoShow event must all stay
    // as they were before the tap.
    reply(Proto::adVideo::watchVideo, Value{{"retStatus", 0}});
    EXPECT_EQ(held(101002), coins);
    EXPECT_EQ(view->fre, 0);
    EXPECT_EQ(videoShows, 0);
}

} // namespace
} // namespace game
