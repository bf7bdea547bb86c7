// The gift after a lost stage, alone (its lose panel is not built yet): close, reward, late reward.
#include "EventsFixture.h"
#include "game/events/goodgfitView.h"
#include "game/link/Proto.h"
#include "game/progression/stageData.h"
#include "platform/services/FakeAdverts.h"

namespace game {
namespace {

// Puts the gift panel on the scene by itself and counts what comes out of it: the videoWacth and
// watchVideoTask events and the stage slots made infinite. Closing and being rewarded both end in
// one videoWacth and the panel's removal, but only the reward frees slots and reports a video.
// Without an advert service the tap rewards at once; a test that calls adverts before tapping
// fires the advert's events itself.
class LostStageGift : public testing::EventsTest {
protected:
    void SetUp() override
    {
        EventsTest::SetUp();
        G_event->add("videoWacth", [this](const EventArgs&) { ++videoWacth; });
        G_event->add("watchVideoTask", [this](const EventArgs& a) { videoTasks += a.num<int>(0); });
        gift = goodgfitView::create();
        scene->addChild(gift, goodgfitView::kZOrder);
        gift->init_ctor();
        gift->showEvent();
        runFrames(1);
    }
    // Counts the slots marked infinite: 0 before a reward, 4 after it.
    static int freeSlots()
    {
        int n = 0;
        for (const auto& slot : stageData::getInstance()->getLockInfo())
            n += slot.isInfinite ? 1 : 0;
        return n;
    }
    // Replaces the process-wide advert service, so the test that calls this sets it back to null
    // at its end.
    std::shared_ptr<platform::services::FakeAdverts> adverts()
    {
        auto ads = std::make_shared<platform::services::FakeAdverts>();
        ads->setAutoLoad(true);
        ads->setReady("battle_fail", true);
        platform::services::Services::setAdverts(ads);
        return ads;
    }

    std::shared_ptr<goodgfitView> gift;
    int videoWacth = 0;
    int videoTasks = 0;
};

TEST_F(LostStageGift, ClosingGoesOnWithoutTheGift)
{
    EXPECT_EQ(textOf(gift->nodeAr.at("temp0")->getChildByName("Text_6")), getUITx("infinite").value_or("?"));
    EXPECT_FALSE(gift->nodeAr.at("Text_4")->isVisible());
    ASSERT_TRUE(tap("exit"));
    EXPECT_EQ(videoWacth, 1);
    EXPECT_EQ(freeSlots(), 0);
    EXPECT_EQ(gift->getParent(), nullptr) << "removed";
    EXPECT_TRUE(sent(Proto::adVideo::watchVideo).empty());
}

TEST_F(LostStageGift, TheRewardFreesTheFourItemsAndReportsTheVideo)
{
    ASSERT_TRUE(tap("lingqu")); // the desktop path: rewarded at the tap
    EXPECT_EQ(freeSlots(), 4);
    EXPECT_EQ(videoTasks, 1);
    EXPECT_EQ(videoWacth, 1);
    EXPECT_EQ(gift->getParent(), nullptr);
    // Stops the test unless there is exactly one request, because the next line reads the first
    // element.
    ASSERT_EQ(sent(Proto::adVideo::watchVideo).size(), 1u);
    EXPECT_EQ(sent(Proto::adVideo::watchVideo)[0], (Value{{"wvtype", 6}})) << "so the server counts the video task";
}

TEST_F(LostStageGift, ARewardAfterTheCloseDoesNothing)
{
    auto ads = adverts();
    ASSERT_TRUE(tap("lingqu"));
    runFrames(2);
    ads->emit(platform::services::AdvertEvent::Closed);
    runFrames(2);
    EXPECT_EQ(gift->getParent(), scene.get()) << "an advert closed before its reward leaves the panel";
    EXPECT_EQ(videoWacth, 0);

    // The close sends the one videoWacth. The fixture's gift pointer keeps the panel object alive
    // after its removal, so the reward that follows tests the panel's own state and not merely a
    // destroyed object.
    ASSERT_TRUE(tap("exit"));
    ads->emit(platform::services::AdvertEvent::Rewarded);
    runFrames(2);
    EXPECT_EQ(videoWacth, 1) << "no second videoWacth";
    EXPECT_EQ(freeSlots(), 0);
    EXPECT_EQ(videoTasks, 0);
    platform::services::Services::setAdverts(nullptr);
}

} // namespace
} // namespace game
