// The game from launch to the hub, headless, against the stand-in server.
#include "GameHarness.h"

#include <filesystem>
#include <fstream>

#include "game/app/Run.h"
#include "game/start/Start.h"

#include "game/link/MaskLoadMgr.h"
#include "game/scenes/MainScene.h"
#include "platform/scene/Director.h"
#include "platform/ui/Text.h"

namespace game {
namespace {

using testing::GameTest;

// Runs the game headless from launch, moving game time on with play and playUntil, and checks what
// the login scene, the hub, the local stores and the list of sent message ids show at chosen
// moments. Startup boots against a running server, NoServer against a port that was just closed,
// and BrokenTables boots inside its test after swapping the resource folder. Tests that need the
// hub go through loginAsNewGuest, where the first press registers and the second logs in.
class Startup : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        startServer();
        bootGame("127.0.0.1:" + std::to_string(port));
    }

    void doubleTap(platform::Vec2 at)
    {
        for (int i = 0; i < 2; ++i) {
            director().queueTouch(platform::TouchPhase::Began, at);
            director().queueTouch(platform::TouchPhase::Ended, at);
        }
        // All four touch events are queued before this one frame, so no game time passes between
        // the presses and the second meets the state the first has just left.
        runFrames(1);
    }

    // Gives 0 while G_slmgr is not there yet, so a 0 alone does not prove that the hub is up.
    static std::size_t openLayers() { return G_slmgr ? G_slmgr->CurOpenLayer.size() : 0; }

    /// From launch to a guest's hub: the panel, a registration, a login.
    void loginAsNewGuest()
    {
        // The login button is still hidden at 2.9 s and shown by 3.1 s; a tap before that would
        // find nothing to press.
        play(3.1);
        ASSERT_TRUE(tap("login_btn"));
        // Both presses go to the same button, and one made during the registration sends nothing,
        // so its answer has to be in before the second press can log in.
        ASSERT_TRUE(playUntil([&] { return !login->isLoginInFlight(); }, 10.0));
        ASSERT_TRUE(tap("login_btn"));
        ASSERT_TRUE(playUntil([&] { return inHub(); }, 10.0)) << log().dump();
    }
};

TEST_F(Startup, TheLoginPanelShowsAfterTheLogosThreeSeconds)
{
    // 2.9 s and then 0.2 s more put the checks on either side of the three-second mark.
    play(2.9);
    EXPECT_EQ(harness().findVisible("login_btn"), nullptr);
    EXPECT_TRUE(login->isOnPlayLoginAction);
    play(0.2);
    EXPECT_NE(harness().findVisible("login_btn"), nullptr);
    EXPECT_TRUE(login->alrInitSeData) << "the loopback server answers during the logo";
    EXPECT_EQ(login->getChildByName("tipsTx"), nullptr) << "no connecting text once connected";
    EXPECT_EQ(maskLoadMgr->getMask(), nullptr) << "no waiting mask either";
    EXPECT_TRUE(log().contains("连接成功"));
    EXPECT_TRUE(qz.G_net && qz.G_audio && qz.G_countDMgr && qz.G_retMgr && qz.G_guide && qz.G_activity);
}

TEST_F(Startup, AGuestRegistersOnTheFirstPressAndLogsInOnTheNext)
{
    play(3.1);
    // Two presses in one frame: the second finds the registration in flight.
    auto* button = harness().findVisible("login_btn");
    ASSERT_NE(button, nullptr);
    doubleTap(button->getWorldCenter());
    ASSERT_TRUE(playUntil([&] { return !login->isLoginInFlight(); }, 10.0));
    EXPECT_EQ(sent->count(121), 1);
    EXPECT_FALSE(inHub()) << "registration does not log in";

    const std::string account = platform::SecureStorage::getInstance().getString("youkeAcc");
    ASSERT_FALSE(account.empty());
    EXPECT_EQ(platform::SecureStorage::getInstance().getString("youkePass"), account);
    EXPECT_FALSE(platform::Storage::getInstance().contains("youkePass")) << "the password is never in the plain store";
    EXPECT_FALSE(platform::Storage::getInstance().contains("youkeAcc")) << "the account text is the password too";
    EXPECT_EQ(platform::Storage::getInstance().getString("curScore"), "0");

    doubleTap(button->getWorldCenter()); // the second press finds the login awaited
    ASSERT_TRUE(playUntil([&] { return inHub(); }, 10.0)) << log().dump();
    // A wrongly sent second login would need a moment to show in the count, so the check waits
    // half a second after the hub appears.
    play(0.5);
    EXPECT_EQ(sent->count(120), 1) << "one login, one hub";
    EXPECT_EQ(platform::Storage::getInstance().getString("loginType"), "1");
    EXPECT_EQ(director().getRunningScene(), app.get());

    // Covers everything logged so far, registration and login included. The earlier check that
    // account is not empty matters here too: an empty text is found at position 0 of any line and
    // would fail them all.
    for (const auto& line : log().lines())
        EXPECT_EQ(line.text.find(account), std::string::npos) << "the issued account text was logged: " << line.text;
}

TEST_F(Startup, TheHubsStartUpRequestsLeaveInOrderAndItsStartStepRuns)
{
    loginAsNewGuest();
    // The hub can be on screen without its start step having run, as happens offline, so isStarted
    // is waited for separately.
    ASSERT_TRUE(playUntil([&] { return app && app->isStarted(); }, 10.0)) << log().dump();

    auto ids = sent->ids();
    const auto loginAt = std::find(ids.begin(), ids.end(), 120);
    ASSERT_NE(loginAt, ids.end());
    // Keeps what was sent after the first 120, which leaves out the registration and the rest of
    // the logo's traffic. The check above guards the + 1, which must not step past the end.
    std::vector<int> hub(loginAt + 1, ids.end());
    // A heartbeat may fall between any two requests, so they are taken out before the order is
    // compared.
    hub.erase(std::remove(hub.begin(), hub.end(), 100), hub.end()); // heartbeats
    // 245 is expected twice, in the first and the sixteenth place, so a comparison that ignored
    // order or repeats would not do.
    const std::vector<int> expected{245, 210, 211, 212, 401, 301, 600, 603, 900, 903, 500, 702, 180, 182, 183, 245,
                                    363, 367, 242, 151};
    // Only the first twenty ids are compared, so requests sent later do not matter; this check
    // keeps begin() + 20 inside hub.
    ASSERT_GE(hub.size(), expected.size());
    EXPECT_EQ(std::vector<int>(hub.begin(), hub.begin() + expected.size()), expected);

    EXPECT_EQ(app->mmask_, nullptr) << "the start step takes the connecting mask away";
    // A new player starts in the tutorial, so no sign-in prompt opens.
    EXPECT_TRUE(qz.isGuide);
    EXPECT_EQ(qz.layers.count("signIn"), 0u);
}

TEST_F(Startup, LogoutThenLoginRegistersANewGuestThatReplacesTheStoredOne)
{
    play(3.1);
    ASSERT_TRUE(tap("login_btn"));
    ASSERT_TRUE(playUntil([&] { return !login->isLoginInFlight(); }, 10.0));
    const std::string first = platform::SecureStorage::getInstance().getString("youkeAcc");
    ASSERT_FALSE(first.empty());
    // Progress planted for the old guest, so that the checks further down can tell a reset from
    // values that were never set: curStage has to go from 5 to empty and curScore from 900 to 0.
    platform::Storage::getInstance().setString("curStage", "5");
    platform::Storage::getInstance().setString("curScore", "900");

    ASSERT_TRUE(tap("logout_btn"));
    ASSERT_TRUE(tap("tips_confirm")) << "a guest is asked before logging out";
    play(0.5);
    // After the logout the next press registers again instead of logging in, which is why 121 is
    // counted twice below.
    EXPECT_TRUE(login->isNeedRes);
    ASSERT_TRUE(tap("login_btn"));
    ASSERT_TRUE(playUntil([&] { return !login->isLoginInFlight(); }, 10.0));
    const std::string second = platform::SecureStorage::getInstance().getString("youkeAcc");
    EXPECT_FALSE(second.empty());
    EXPECT_NE(second, first);
    EXPECT_EQ(platform::SecureStorage::getInstance().getString("youkePass"), second);
    EXPECT_EQ(platform::Storage::getInstance().getString("curStage"), "");
    EXPECT_EQ(platform::Storage::getInstance().getString("curScore"), "0");
    EXPECT_EQ(sent->count(121), 2);

    ASSERT_TRUE(tap("login_btn"));
    EXPECT_TRUE(playUntil([&] { return inHub(); }, 10.0));
}

TEST_F(Startup, AReconnectInTheHubLogsInAgainWithTheStoredGuest)
{
    loginAsNewGuest();
    ASSERT_TRUE(ServerDataMgr::hooks().reconnection) << "the hub sets the link's re-login";
    const int loginsBefore = sent->count(120);
    // Stays null until the callback has run, which is what playUntil waits for.
    Value answer;
    // The hook is called directly while the link is still up, so this covers the re-login and not
    // the detection of a lost connection.
    ServerDataMgr::hooks().reconnection([&](const Value& reply, const std::string&) { answer = reply; });
    ASSERT_TRUE(playUntil([&] { return !answer.is_null(); }, 10.0));
    // A reply without retStatus reads as 0 and fails here as well.
    EXPECT_EQ(answer.value("retStatus", 0), 1);
    EXPECT_EQ(sent->count(120), loginsBefore + 1);
}

TEST_F(Startup, TheBackKeyInTheHubAsksWhetherToQuit)
{
    loginAsNewGuest();
    director().queueKey(platform::KeyCode::Back);
    play(0.1);
    EXPECT_NE(app->getChildByTag(ui::popupTag::tipsPanle), nullptr);
    EXPECT_EQ(openLayers(), 0u) << "the back key closes no feature layer";
}

class NoServer : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // A port nothing listens on: the connection is refused at once and retried until 7 s.
        startServer();
        // Starting and stopping a server yields a port number that was free a moment ago, where a
        // fixed one might belong to another program.
        const auto closed = port;
        stopServer();
        bootGame("127.0.0.1:" + std::to_string(closed));
    }
};

TEST_F(NoServer, TheGameGoesOfflineAfterSevenSecondsAndEntersTheHub)
{
    play(3.1);
    auto* tips = login->getChildByName<platform::ui::Text>("tipsTx");
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->getString(), "Connecting to the server...");
    // 3.1 + 3.8 = 6.9 s, just short of the limit, so the text must not have changed yet.
    play(3.8);
    EXPECT_EQ(tips->getString(), "Connecting to the server...");
    play(0.4); // 7.3 s
    EXPECT_EQ(tips->getString(), "Cannot reach the server: playing offline in 1.5 seconds");
    EXPECT_FALSE(inHub());
    // The countdown of 1.5 s runs from 7 s to 8.5 s, and this step ends at 8.8 s.
    play(1.5);
    ASSERT_TRUE(inHub());
    EXPECT_EQ(qz.onNotNetState, true);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->mmask_, nullptr);
    // Leaves time for a start step to run by mistake; checking at once would pass too easily.
    play(5.0);
    EXPECT_FALSE(app->isStarted()) << "offline: no start step";
    EXPECT_TRUE(sent->ids().empty()) << "nothing reached a server";
    EXPECT_EQ(qz.G_net->getKeepInfo().size() <= 1u, true) << "only the video count is attempted";
}

// A copy of the shipped files with one design table cut short: start-up stops before the login
// scene, the log names the table and the reason, and the screen says why.
using BrokenTables = GameTest;

TEST_F(BrokenTables, ABrokenDesignTableStopsStartUpWithAMessage)
{
    platform::testing::TempDataDir copy("broken-tables");
    // Without the recursive option only the files directly inside config are copied; app below is
    // copied with its subfolders.
    std::filesystem::copy(std::string(LUMBROOK_RES_DIR) + "/config", copy.root() / "config");
    std::filesystem::copy(std::string(LUMBROOK_RES_DIR) + "/app", copy.root() / "app",
                          std::filesystem::copy_options::recursive);
    // The array and the object are left open, so the table exists but cannot be parsed. The stream
    // is a temporary and closes at the end of this statement, so the text is on disk before
    // start-up reads it.
    std::ofstream(copy.root() / "config/ItemConfig.json", std::ios::trunc) << R"({"ListItemConfigModel": [)";
    platform::Files::setResourceRoot(copy.root().string());
    // Both errors are announced before startGame, which is the call that logs them.
    log().expectError("ItemConfig.json");
    log().expectError(start::kTablesBrokenLog);

    run::startGame(run::AppOptions{});
    runFrames(2);
    EXPECT_TRUE(log().hasError("ItemConfig.json")) << log().dump();
    EXPECT_TRUE(log().hasError(start::kTablesBrokenLog)) << log().dump();
    auto* scene = director().getRunningScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getName(), "startFailure");
    auto* text = scene->getChildByName<platform::ui::Text>("failureText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), start::kTablesBrokenText);
    platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
}

} // namespace
} // namespace game
