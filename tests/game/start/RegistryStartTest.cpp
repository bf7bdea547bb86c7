/*
 * Checks how start-up fills the global registry qz with managers, replaces them on a second start
 * and empties it at shutdown. Each test installs the start steps, and initGameObj then builds the
 * managers that the tests read through qz and the singletons' own accessors. Some managers live
 * outside the registry or are wired into the UI kit, so clearing is checked there too. The last
 * tests call installHooks and follow its effect on crash reports and element icons.
 */
#include "game/shell/Registry.h"

#include <memory>

#include <gtest/gtest.h>

#include "tests/game/shell/LogCapture.h"
#include "game/link/NetModule.h"
#include "game/link/PushHandlers.h"
#include "game/link/ServerDataMgr.h"
#include "game/link/adView.h"
#include "game/events/guideMgr.h"
#include "game/progression/knapsackData.h"
#include "game/layers/CountdownMgr.h"
#include "game/shell/ui/MusicMgr.h"
#include "game/progression/player.h"
#include "game/progression/shopData.h"
#include "game/progression/stageData.h"
#include "game/shell/DesignTables.h"
#include "game/shell/Log.h"
#include "game/shell/ui/UiKit.h"
#include "game/shell/ui/ProgressionServices.h"
#include "game/start/Managers.h"
#include "game/start/Start.h"
#include "platform/files/Files.h"
#include "platform/services/RecordingCrashReporter.h"
#include "platform/services/Services.h"
#include "platform/testing/TempDataDir.h"

namespace game {
namespace {

class RegistryStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_data = std::make_unique<platform::testing::TempDataDir>("registry-start");
        loadNetModule();
        qz.resetForTest();
        start::installStartSteps();
    }
    void TearDown() override
    {
        // The updatable managers go before the shell's statics do.
        start::resetForTest();
        // The temporary directory goes only after the managers, so it is still there while they
        // are being destroyed.
        m_data.reset();
        platform::Files::reset();
    }

    testing::LogCapture log;
    std::unique_ptr<platform::testing::TempDataDir> m_data;
};

TEST_F(RegistryStart, InitGameObjMakesEveryManagerAnew)
{
    qz.initGameObj();
    ASSERT_TRUE(qz.G_ad && qz.G_bag && qz.G_player && qz.G_net && qz.G_mvc && qz.G_countDMgr && qz.G_audio
                && qz.G_activity && qz.G_retMgr && qz.G_hero && qz.G_guide && qz.G_guideFunc);
    // The registry field and the singleton accessor must hand out the same object, or callers
    // using one would miss changes made through the other.
    EXPECT_EQ(qz.G_net, ServerDataMgr::getInstance());
    EXPECT_EQ(qz.G_audio, musicMgr::getInstance());
    EXPECT_EQ(qz.G_countDMgr, CountdownMgr::getInstance());
    EXPECT_EQ(qz.G_guide, guideMgr::getInstance());

    // These handles keep the first set alive through the second initGameObj. A new manager
    // therefore cannot land on a freed address and pass for the old one.
    const auto net = qz.G_net;
    const auto audio = qz.G_audio;
    const auto ad = qz.G_ad;
    const auto countdowns = qz.G_countDMgr;
    const auto guide = qz.G_guide;
    const auto bag = qz.G_bag;
    qz.initGameObj();
    EXPECT_NE(qz.G_net, net);
    EXPECT_NE(qz.G_audio, audio);
    EXPECT_NE(qz.G_ad, ad);
    EXPECT_NE(qz.G_countDMgr, countdowns);
    EXPECT_NE(qz.G_guide, guide);
    EXPECT_NE(qz.G_bag, bag);
}

TEST_F(RegistryStart, ResetForTestClearsFieldsAndFlags)
{
    qz.initGameObj();
    qz.isGuide = true;
    qz.onNotNetState = true;
    // This counter is a global beside the registry rather than a field of it, yet the same reset
    // has to clear it.
    HEARTBEAT_COUNT_TIME = 12;
    qz.resetForTest();
    EXPECT_FALSE(qz.G_net);
    EXPECT_FALSE(qz.isGuide);
    EXPECT_FALSE(qz.onNotNetState);
    // Not every field resets to zero or false: the net event group goes back to 1.
    EXPECT_EQ(qz.groupEvent.net, 1);
    EXPECT_EQ(HEARTBEAT_COUNT_TIME, 0);
}

// Start-up and shutdown walk the same table: every manager made, each clear leaves none behind,
// and a kept instance outside the registry (the stage record, the shop's limits) is made anew too.
TEST_F(RegistryStart, TheTableMakesAndClearsEveryManager)
{
    // An empty table would have nothing to make or clear, so the test would say little about
    // walking it.
    ASSERT_FALSE(start::managers().empty());
    qz.initGameObj();
    // Reads the kept instance without creating one; that is why the same call can prove absence
    // after clearManagers.
    const auto stage = stageData::peekInstance();
    const auto shop = shopData::peekInstance();
    ASSERT_TRUE(stage && shop);
    EXPECT_EQ(ui::bagServices(), qz.G_bag.get()) << "the bag is wired to the UI kit";
    qz.initGameObj();
    EXPECT_NE(stageData::peekInstance(), stage);
    EXPECT_NE(shopData::peekInstance(), shop);

    start::clearManagers();
    // One surviving manager makes the whole chain true, so this fails unless all twelve fields are
    // empty.
    EXPECT_FALSE(qz.G_ad || qz.G_bag || qz.G_player || qz.G_net || qz.G_mvc || qz.G_countDMgr || qz.G_audio
                 || qz.G_activity || qz.G_retMgr || qz.G_hero || qz.G_guide || qz.G_guideFunc);
    // The local handles above still own the first objects; only the kept slots are asked here, and
    // they must be empty.
    EXPECT_FALSE(stageData::peekInstance());
    EXPECT_FALSE(shopData::peekInstance());
    EXPECT_FALSE(knapsackData::peekInstance());
    EXPECT_EQ(ui::bagServices(), nullptr) << "no dangling bag behind the UI kit";
}

// A crash report names the player once the player-info reply gave an account.
TEST_F(RegistryStart, CrashReportsCarryThePlayerId)
{
    auto reporter = std::make_shared<platform::services::RecordingCrashReporter>();
    platform::services::Services::setCrashReporter(reporter);
    start::installHooks();
    qz.initGameObj();
    // Each outputLog call files one report, and the player id is read at that moment: the first
    // report has none, the second has 40017.
    outputLog(std::string_view("before"));
    qz.G_player->id = 40017;
    outputLog(std::string_view("after"));
    ASSERT_EQ(reporter->getReports().size(), 2u);
    EXPECT_EQ(reporter->getReports()[0].userId, "") << "no account yet";
    EXPECT_EQ(reporter->getReports()[1].userId, "40017");
    EXPECT_NE(reporter->getReports()[1].message.find("UID:40017"), std::string::npos);
}

// Element ids (above 300000) take the board's pictures in the UI kit once start-up wired them.
TEST_F(RegistryStart, ElementIconsComeFromTheBoard)
{
    start::installHooks();
    // One row is enough: 301002 takes its file name elem_2 from the table, while 301501 has no row
    // and still gets a fixed picture.
    cfg.setTable("config/ElementConfig.json", Value::parse(R"([{"Id": 301002, "TilemapName": "elem_2"}])"));
    const auto special = ui::getIconFilePath(Value(301501));
    EXPECT_EQ(special.path, "tileMap_m2/hide/s_1x1.png");
    const auto element = ui::getIconFilePath(Value("301002"));
    EXPECT_EQ(element.path, "tileMap_m2/elem/elem_2.png");
    EXPECT_TRUE(element.fromSheet);
    // The design tables are global, so this one-row table would otherwise stay for whatever runs
    // next.
    cfg.clear();
}

} // namespace
} // namespace game
