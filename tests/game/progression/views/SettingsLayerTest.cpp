// The settings layer and its panels: switches, avatar, nickname (and its forced mode), feedback.
#include "tests/game/progression/views/ViewsFixture.h"

#include "game/progression/views/setPanels.h"
#include "game/progression/views/setView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

namespace game::progtest {
namespace {

// Opens the settings layer and its avatar, nickname and feedback panels, fills them in and answers
// their requests by hand. Switches act at once and write to local storage. The panels send a
// request and change the player or the view only when the answer accepts it, so tests check the
// state on both sides of an answer. The nickname panel also has a forced mode, chosen by the open
// arguments, in which the settings view itself stays hidden.
class SettingsLayerTest : public ViewsTest {
protected:
    static bool switchedOn(setView& view, const char* name)
    {
        // The switch state is read from what the player sees, the visibility of its on_panel
        // child, not from the stored setting.
        return view.nodes.at(name)->getChildByName("on_panel")->isVisible();
    }
    static void type(setPanel& panel, const char* field, const std::string& text)
    {
        dynamic_cast<platform::ui::TextField&>(*panel.nodes.at(field)).setString(text);
    }
};

TEST_F(SettingsLayerTest, MusicFlipsAndIsStoredAtEachTapPushOnlyComesSoon)
{
    auto& view = open<setView>("set");
    EXPECT_TRUE(switchedOn(view, "music_bg"));
    ASSERT_TRUE(tap("music_bg"));
    EXPECT_FALSE(switchedOn(view, "music_bg"));
    EXPECT_EQ(store().getString("isPlayBgMusic"), "false");
    // Switching the music off stores a volume of 0 beside the flag, so both entries have to follow
    // the tap.
    EXPECT_EQ(store().getString("MusicVolume"), "0");
    ASSERT_TRUE(tap("music_bg"));
    EXPECT_TRUE(switchedOn(view, "music_bg"));
    EXPECT_EQ(store().getString("isPlayBgMusic"), "true");

    ASSERT_TRUE(tap("push_bg"));
    EXPECT_EQ(takeToast(), text("COMING_SOON"));
    EXPECT_FALSE(switchedOn(view, "push_bg"));
}

TEST_F(SettingsLayerTest, EveryOpeningShowsTheStageReached)
{
    auto& view = open<setView>("set");
    EXPECT_EQ(labelOf(view.nodes.at("stage")), "1");
    EXPECT_EQ(labelOf(view.nodes.at("name")), "www") << "no name yet";
    ASSERT_TRUE(tap("exit"));
    // The stage changes while the layer is closed. The label is then read through the first
    // reference, which relies on reopening giving the same view object.
    stageData::getInstance()->curStage = 4;
    open<setView>("set");
    EXPECT_EQ(labelOf(view.nodes.at("stage")), "4");
}

TEST_F(SettingsLayerTest, ABlankNicknameIsRefusedAndAnAcceptedOneShown)
{
    auto& view = open<setView>("set");
    auto panel = view.openNickname();
    // Blanks alone trim to an empty name, so the refusal happens locally and no request goes out.
    type(*panel, "name_field", "   ");
    ASSERT_TRUE(tap("ok_btn"));
    EXPECT_EQ(takeToast(), text("not_space"));
    EXPECT_TRUE(sent.empty());

    type(*panel, "name_field", "  Mia ");
    ASSERT_TRUE(tap("ok_btn"));
    ASSERT_EQ(sentOf(Proto::login::updateNickname).size(), 1u);
    EXPECT_EQ(*sentOf(Proto::login::updateNickname)[0]->body, Value("Mia")) << "a bare text, trimmed";
    answer(*sentOf(Proto::login::updateNickname)[0], 0);
    EXPECT_NE(panel->getParent(), nullptr) << "a refusal keeps the panel";
    // The text is still in the field after the refusal, so a second tap sends it again; that
    // request is the second recorded, at index 1.
    ASSERT_TRUE(tap("ok_btn"));
    answer(*sentOf(Proto::login::updateNickname)[1], 1);
    EXPECT_EQ(player::getInstance()->name, "Mia");
    EXPECT_EQ(labelOf(view.nodes.at("name")), "Mia");
    EXPECT_EQ(panel->getParent(), nullptr);
    EXPECT_TRUE(view.node->isVisible());
    EXPECT_TRUE(isOpen("set"));
    // The tutorial hears of the name once, for the accepted answer; the blank entry and the
    // refused one report nothing.
    EXPECT_EQ(guideEvents, std::vector<std::string>{"name_selected"});
}

TEST_F(SettingsLayerTest, TheForcedNicknameCannotBeLeftUntilANameIsAccepted)
{
    auto& view = open<setView>("set", Value{{"type", "setName_guide"}});
    // The view holds its panel weakly, so the lock also proves that the opening itself created the
    // panel and that it is still alive.
    auto panel = view.panel.lock();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(view.node->isVisible());
    EXPECT_FALSE(panel->nodes.at("exit")->isVisible());
    ASSERT_TRUE(tap("mask"));
    runFor(0.2);
    EXPECT_TRUE(isOpen("set"));
    // The exit buttons cannot be tapped while hidden, so both handlers are called directly: the
    // forced mode has to hold in the code behind them, not just in what is shown.
    view.buttonClickEvent(dynamic_cast<platform::ui::Widget&>(*view.nodes.at("exit")));
    panel->onExitTap();
    EXPECT_TRUE(isOpen("set"));
    EXPECT_NE(panel->getParent(), nullptr);

    type(*panel, "name_field", "Leo");
    ASSERT_TRUE(tap("ok_btn"));
    answer(*sentOf(Proto::login::updateNickname)[0], 1);
    runFor(0.2);
    // An accepted name ends the forced mode by closing the whole layer, unlike the ordinary
    // nickname panel, which closes alone and leaves the settings open.
    EXPECT_FALSE(isOpen("set"));
    EXPECT_EQ(guideEvents, std::vector<std::string>{"name_selected"});
}

TEST_F(SettingsLayerTest, FeedbackNeedsBothFieldsAndStaysOpenEmptiedWhenAccepted)
{
    auto& view = open<setView>("set");
    auto panel = view.openService();
    // A title without content is refused locally; the content added below completes the same form,
    // so the title need not be typed twice.
    type(*panel, "name_field", "Stuck");
    ASSERT_TRUE(tap("ok_btn"));
    EXPECT_EQ(takeToast(), text("service_tip"));
    EXPECT_TRUE(sent.empty());
    type(*panel, "content_field", "Stage 3 will not end");
    ASSERT_TRUE(tap("ok_btn"));
    ASSERT_EQ(sentOf(Proto::service::info).size(), 1u);
    EXPECT_EQ(*sentOf(Proto::service::info)[0]->body, (Value{{"fbrTitle", "Stuck"}, {"fbrContent", "Stage 3 will not end"}}));
    answer(*sentOf(Proto::service::info)[0], 1);
    EXPECT_EQ(takeToast(), text("service_tip2"));
    EXPECT_EQ(dynamic_cast<platform::ui::TextField&>(*panel->nodes.at("name_field")).getString(), "");
    EXPECT_NE(panel->getParent(), nullptr);
}

TEST_F(SettingsLayerTest, TheChosenAvatarIsSentBareAndShownOnSuccess)
{
    auto& view = open<setView>("set");
    auto panel = view.openHead();
    auto& head = dynamic_cast<setHeadView&>(*panel);
    auto* copy = scene->findByName("name_3");
    ASSERT_NE(copy, nullptr);
    // The pick is made through the panel's own handler with the node named for avatar 3, and that
    // number is what the confirm sends.
    head.pick(*copy);
    ASSERT_TRUE(tap("ok_btn"));
    ASSERT_EQ(sentOf(Proto::login::updateHead).size(), 1u);
    // The body is the number itself, not an object with a field, in the same way as the nickname
    // goes out as a bare text.
    EXPECT_EQ(*sentOf(Proto::login::updateHead)[0]->body, Value(3));
    answer(*sentOf(Proto::login::updateHead)[0], 1);
    EXPECT_EQ(player::getInstance()->headIcon, 3);
    EXPECT_EQ(dynamic_cast<platform::ui::ImageView&>(*view.nodes.at("head_img")).getTexturePath(), setView::headPicture(Value(3)));
    EXPECT_EQ(takeToast(), text("update") + text("success"));
}

} // namespace
} // namespace game::progtest
