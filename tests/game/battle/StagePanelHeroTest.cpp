// The stage panel's hero: its head shows the battle hero, and card_change_bt opens the hero
// change dialog, whose confirmed pick the panel shows at once.
#include "tests/game/battle/BattleTest.h"

#include <algorithm>

#include "game/battle/stageView.h"
#include "game/link/Proto.h"
#include "game/progression/ProgressionHooks.h"
#include "game/progression/heroData.h"

namespace battle::testing {
namespace {

// Each test drives the panel with real taps, while a replaced sender only notes the ids of
// requests. No reply callback is run, so a changed hero must show from the client's own state.
class StagePanelHero : public BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        game::progression::setSenderForTest([this](int id, std::optional<game::Value>, game::ReplyCallback, bool) {
            sent.push_back(id);
        });
        game::stageData::getInstance()->setCurStage(1);
    }
    void TearDown() override
    {
        // The sender lambda captures this, so it is taken out before the fixture goes away.
        game::progression::setSenderForTest({});
        BattleTest::TearDown();
    }

    // The owned list goes in as a successful reply before showEvent, so the panel's first drawing
    // already finds the heroes.
    std::shared_ptr<stageView> openPanel(const char* owned)
    {
        game::heroData::getInstance()->onHaveHero(
            game::Value{{"retStatus", 1}, {"retResult", game::Value::parse(owned)}});
        auto panel = std::dynamic_pointer_cast<stageView>(makeStageView("stage"));
        director().getRunningScene()->addChild(panel);
        panel->showEvent(game::Value());
        runFrames(2);
        return panel;
    }

    // Counting the children, not just finding one, also catches a new head laid over the old one.
    static std::size_t heads(stageView& panel) { return panel.getButton("card_up_img")->getChildrenCount(); }

    std::vector<int> sent;
};

TEST_F(StagePanelHero, TheChangeButtonOpensTheDialogAndAConfirmedPickShowsOnThePanel)
{
    auto panel = openPanel(R"([{"pcCardId": 3001001, "pcStatus": 2}, {"pcCardId": 3001002, "pcStatus": 1}])");
    EXPECT_EQ(heads(*panel), 1u) << "the battle hero's head";
    EXPECT_EQ(panel->getChangCardNode(), nullptr) << "no dialog open yet";
    ASSERT_TRUE(tap("card_change_bt"));
    runFrames(12);
    platform::Node* other = panel->getChangCardNode();
    ASSERT_NE(other, nullptr);
    tapAt(other->getWorldCenter());
    ASSERT_TRUE(tap("choose_bt"));
    EXPECT_EQ(game::heroData::getInstance()->getBattleHero()->id, 3001002);
    // Exactly one request goes out for the confirmed pick, although its reply never comes.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), game::Proto::hero::change), 1);
    EXPECT_EQ(heads(*panel), 1u) << "the new battle hero replaces the old head";
    EXPECT_EQ(panel->getChangCardNode(), nullptr) << "the dialog is closed";
}

TEST_F(StagePanelHero, WithoutABattleHeroThePanelShowsNoHead)
{
    auto panel = openPanel("[]");
    EXPECT_EQ(heads(*panel), 0u);
    ASSERT_TRUE(tap("card_change_bt"));
    // The same wait as in the test above, where the dialog is up after 12 frames, so a null node
    // here means that it offers no hero to pick.
    runFrames(12);
    EXPECT_EQ(panel->getChangCardNode(), nullptr);
}

} // namespace
} // namespace battle::testing
