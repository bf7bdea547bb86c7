// The newcomer tutorial walked end to end against the stand-in server: a new player goes from its
// first row to its end through the real hub, nickname panel, first-hero choice, stage panel,
// stage 1's battle (its forced swaps dragged on the board) and hero layer; started again the
// player is past it; and one who loses stage 1 picks it up again at its retry row.
#include <cstdio>

#include "tests/integration/battle/StagePlayer.h"

#include "game/battle/eliminateView.h"
#include "game/events/guideFunMgr.h"
#include "game/events/guideMgr.h"
#include "game/events/guideRows.h"
#include "game/link/ServerDataMgr.h"
#include "game/shell/DesignTables.h"
#include "game/start/ProgressionRecords.h"
#include "game/start/Start.h"
#include "platform/ui/TextField.h"

namespace game {
namespace {

constexpr platform::Vec2 kBeside{568.0f, 120.0f}; // on the mask, beside every lifted control

class tutorialWalk : public testing::StagePlayerTest {
protected:
    // A new player: the server answers the script's first progress value.
    void configureServer(server::ServiceConfig& s) override { s.start = server::loadStartTables(LUMBROOK_RES_DIR); }

    guideMgr& guide() const { return *qz.G_guide; }
    std::size_t stepsShown() { return log().count(platform::LogLevel::Info, "guide row "); }
    std::int64_t storedProgress()
    {
        return stored([](server::PlayerStore& s, std::int64_t p) {
            const auto state = s.feature(p, "guide");
            return state.is_object() && state.contains("val") ? state["val"].get<std::int64_t>() : -2;
        });
    }

    /// The real control a highlight lifts, by the target the row names.
    static std::string controlOf(const Value& row)
    {
        const std::string who = guideField(row, "Who");
        const std::string target = who.substr(who.find(':') + 1);
        if (target == "cardLayer")
            return "mode11";
        if (target == "upLv_card")
            return "up_lv_bt";
        return target;
    }

    /// The battle of stage 1, played by the bot (its tutorial's swaps dragged, its other steps
    /// tapped on) until it is decided.
    ::testing::AssertionResult playBattle()
    {
        if (!playUntil([&] { return battle() && battle()->isIdleForInput(); }, 20.0))
            return ::testing::AssertionFailure() << "the battle never took a move";
        if (!playOut())
            return ::testing::AssertionFailure() << "stage 1 not decided";
        return ::testing::AssertionSuccess();
    }

    /// One thing a player does to move the tutorial on from where it stands.
    void act()
    {
        if (battle()) {
            ASSERT_TRUE(playBattle());
            ASSERT_TRUE(battle()->_isWin.value_or(false)) << "stage 1 lost";
            ASSERT_TRUE(playUntil([&] { return battle()->winPanelOpened(); }, 40.0));
            ASSERT_TRUE(pressWhenShown("exit_bt"));
            ASSERT_TRUE(playUntil([&] { return !battle(); }, 10.0));
            return;
        }
        if (guide().curWaitEvent == "name_selected") {
            ASSERT_TRUE(playUntil([&] { return shown("name_field"); }, 5.0));
            auto* field = dynamic_cast<platform::ui::TextField*>(director().getRunningScene()->findShownByName("name_field"));
            ASSERT_NE(field, nullptr);
            field->setString("Wren");
            ASSERT_TRUE(pressWhenShown("ok_btn"));
            ASSERT_TRUE(playUntil([&] { return guide().curWaitEvent.empty(); }, 10.0));
            return;
        }
        if (guide().curWaitEvent == "choose_role") {
            if (layerShown(C_::layerName::choseRole)) {
                ASSERT_TRUE(pressWhenShown("left"));
                return;
            }
            // The new hero's pop-up: its confirm shows once the picture has grown in.
            play(1.0);
            ASSERT_TRUE(pressWhenShown("exit_bt"));
            ASSERT_TRUE(playUntil([&] { return guide().curWaitEvent.empty(); }, 5.0));
            return;
        }
        if (!guide().curWaitEvent.empty()) {
            // A start waits for its battle, which comes after the power flight.
            ASSERT_TRUE(playUntil([&] { return battle() || guide().curWaitEvent.empty() || !qz.isGuide; }, 10.0))
                << "waits on " << guide().curWaitEvent;
            return;
        }
        const Value* row = guide().currentRow();
        ASSERT_NE(row, nullptr);
        const auto type = readInteger(row->value("Type", Value()));
        if (type == 2) {
            ASSERT_TRUE(pressWhenShown(controlOf(*row))) << "row " << *guide().curGuideId;
        } else if (type == 4) {
            ASSERT_TRUE(pressWhenShown("exit_bt")) << "the card's close button";
        } else {
            play(0.5);
            tapAt(kBeside);
        }
        play(0.3);
    }

    /// Walks the tutorial from where it stands to its end.
    void walkToTheEnd()
    {
        for (int acts = 0; acts < 120 && qz.isGuide; ++acts) {
            act();
            if (::testing::Test::HasFatalFailure())
                return;
        }
        EXPECT_FALSE(qz.isGuide) << "the tutorial never ended at row " << guide().curGuideId.value_or(0) << "\n" << log().dump();
    }

    /// The game started again over the same data: the stored guest logs in with one tap.
    void startAgain()
    {
        ServerDataMgr::close();
        login.reset();
        start::resetForTest();
        useGameClock(&clock());
        ServerDataMgr::setSocketFactory(std::make_shared<testing::RecordingFactory>(sent));
        setHubServices(std::make_shared<ProgressionRecords>());
        log().clear();
        bootGame("127.0.0.1:" + std::to_string(port));
        play(3.1);
        ASSERT_TRUE(tap("login_btn"));
        ASSERT_TRUE(playUntil([&] { return app && app->isStarted(); }, 15.0)) << log().dump();
    }
};

TEST_F(tutorialWalk, ANewPlayerGoesFromTheFirstRowToTheEndAndStartedAgainHasNoTutorial)
{
    enterHub();
    ASSERT_TRUE(playUntil([&] { return guide().curView != nullptr; }, 5.0)) << log().dump();
    const Value& first = cfg.getAllData(cfg.fileName.guideConfig)->at(0);
    EXPECT_TRUE(log().contains("guide row " + guideField(first, "Id")));
    EXPECT_FALSE(layerShown(C_::layerName::signIn)) << "no sign-in during the tutorial";

    walkToTheEnd();
    ASSERT_FALSE(HasFatalFailure()) << log().dump();
    const std::size_t steps = stepsShown(); // from the first row on
    std::printf("tutorial walk: %zu steps to the end\n", steps);
    EXPECT_GT(steps, 20u);

    // Through every screen it names, each doing its part.
    EXPECT_EQ(qz.G_player->name, "Wren");
    for (const char* line : {"feature guide row 3001", "battle: swap 1,7 with 2,7 matched", "feature guide row 3004",
                             "battle: swap 6,9 with 7,9 matched", "battle: stage 1 won"}) {
        EXPECT_TRUE(log().contains(line)) << line;
    }
    EXPECT_FALSE(log().contains("guide row 24")) << "a won stage 1 never goes to the retry row";
    EXPECT_FALSE(qz.G_guideFunc->isOnGuide());
    EXPECT_EQ(log().count(platform::LogLevel::Info, "guide report end"), 1u);
    ASSERT_TRUE(playUntil([&] { return qz.G_net->getKeepInfo().empty(); }, 10.0));
    EXPECT_EQ(storedProgress(), -1) << "the server holds the finished tutorial";
    auto* scene = director().getRunningScene();
    EXPECT_EQ(scene->getChildByName("guideMask"), nullptr);
    EXPECT_FALSE(scene->getChildByName("skipGuideBt") && scene->getChildByName("skipGuideBt")->isVisible());

    startAgain();
    play(1.0);
    EXPECT_FALSE(qz.isGuide);
    EXPECT_EQ(log().count(platform::LogLevel::Info, "guide row "), 0u);
    EXPECT_EQ(log().count(platform::LogLevel::Info, "guide report end"), 1u) << "the hub's start reports the end";
    EXPECT_EQ(director().getRunningScene()->getChildByName("guideMask"), nullptr);
}

TEST_F(tutorialWalk, APlayerLosingStageOneResumesAtRow24)
{
    enterHub();
    for (int acts = 0; acts < 60 && !battle(); ++acts) {
        act();
        ASSERT_FALSE(HasFatalFailure()) << log().dump();
    }
    ASSERT_NE(battle(), nullptr);
    auto* b = battle();
    // The battle's own tutorial is on; the stage is lost on its first forced swap.
    ASSERT_TRUE(playUntil([&] { return b->isIdleForInput() && b->view()->_curOlayMoveDis.has_value(); }, 20.0));
    EXPECT_TRUE(qz.G_guideFunc->isOnGuide());
    b->data()->step = 1;
    for (auto& [id, t] : b->data()->getTargetList())
        t.num = std::max(t.num, 999);
    platform::Random random = director().getRandomStream("bot");
    battle::queueMove(*b, *battle::pickMove(*b, battle::BotMode::Best, random));
    ASSERT_TRUE(playUntil([&] { return b->getChildByName("loseNode") != nullptr; }, 20.0));
    EXPECT_FALSE(qz.G_guideFunc->isOnGuide()) << "a decided battle ends its tutorial run";
    EXPECT_EQ(b->getChildByName("guideFunMask"), nullptr);
    ASSERT_TRUE(pressWhenShown("exit"));
    ASSERT_TRUE(playUntil([&] { return !battle(); }, 10.0));
    ASSERT_TRUE(playUntil([&] { return log().contains("guide row 24"); }, 5.0)) << log().dump();
    EXPECT_EQ(*guide().curGuideId, 24);
    EXPECT_TRUE(qz.isGuide);
}

} // namespace
} // namespace game
