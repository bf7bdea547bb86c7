// The daily events end to end, headless, for a player past the tutorial: the sign-in opens by
// itself and signs day 1, a mail is claimed, the task and carnival layers open from the hub,
// and a reward video is taken once the hub offers it.
#include "HubPlayer.h"

#include "game/app/ScriptedTap.h"

#include "game/events/mailView.h"
#include "game/events/signInData.h"
#include "game/events/videoView.h"
#include "game/progression/player.h"
#include "game/scenes/MainScene.h"
#include "game/scenes/MainSceneUILayer.h"
#include "game/start/ProgressionRecords.h"
#include "server/StartTables.h"

namespace game {
namespace {

class DailyEvents : public testing::HubPlayerTest {};

TEST_F(DailyEvents, SignInMailTasksCarnivalAndAVideo)
{
    ASSERT_NO_FATAL_FAILURE(enterHub());
    EXPECT_FALSE(qz.isGuide);

    // The sign-in opens by itself and signs day 1.
    ASSERT_TRUE(playUntil([&] { return layerShown(C_::layerName::signIn); }, 3.0));
    play(1.2);
    auto* badge = app->uilayer->getButton("sign_bt")->getChildByName("tips");
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());
    const long long coins = qz.G_player->getCoin();
    ASSERT_TRUE(press("signin_bt"));
    play(0.5);
    EXPECT_EQ(qz.G_player->getCoin(), coins + 220);
    EXPECT_FALSE(badge->isVisible());
    EXPECT_EQ(sent->count(601), 1);
    play(2.5); // the "signed in" toast goes
    closeWith("exit_bt", C_::layerName::signIn);

    // A mail is claimed once the server confirms.
    ASSERT_TRUE(press("mail_bt"));
    play(1.2);
    auto mail = layer<mailView>(C_::layerName::mail);
    ASSERT_TRUE(mail && mail->isVisible());
    ASSERT_EQ(mail->rows.size(), 6u) << "a new player's box";
    const long long diamonds = qz.G_player->getDiamond();
    tapAt(mail->rows.begin()->second.node->getChildByName("draw_bt")->getWorldCenter());
    ASSERT_TRUE(playUntil([&] { return mail->rows.size() == 5; }, 5.0));
    EXPECT_EQ(qz.G_player->getCoin(), coins + 220 + 1000) << "mail 1: coins and diamonds";
    EXPECT_EQ(qz.G_player->getDiamond(), diamonds + 20);
    dismissPopup();
    closeWith("exit_bt", C_::layerName::mail);

    // Tasks and the carnival open from the hub.
    ASSERT_TRUE(press("task"));
    play(1.0);
    EXPECT_TRUE(layerShown(C_::layerName::task));
    closeWith("exit_bt", C_::layerName::task);
    ASSERT_TRUE(press("activity_bt"));
    play(1.0);
    EXPECT_TRUE(layerShown(C_::layerName::carnival));
    closeWith("exit_bt", C_::layerName::carnival);

    // The hub offers a video after 60 s; on the desktop path it is rewarded at the tap.
    ASSERT_TRUE(playUntil([&] { return harness().findVisible("video") != nullptr; }, 70.0));
    ASSERT_TRUE(press("video"));
    play(1.2);
    auto video = layer<videoView>(C_::layerName::video);
    ASSERT_TRUE(video && video->isVisible());
    EXPECT_EQ(video->fre, 0);
    ASSERT_TRUE(press("queren"));
    ASSERT_TRUE(playUntil([&] { return video->fre == 1; }, 5.0)) << "the server accepted the video";
    EXPECT_EQ(sent->count(244), 1);

    for (const char* name : {"signIn", "mail", "task", "carnival", "video"})
        EXPECT_TRUE(log().contains(std::string("当前打开层ID:") + name)) << name;
}

} // namespace
} // namespace game
