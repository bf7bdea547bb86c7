// The sign-in layer over its data: the calendar's cells and scroll, signing, make-ups.
#include "EventsFixture.h"
#include "game/events/signInData.h"
#include "game/events/signInView.h"
#include "game/link/Proto.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

namespace game {
namespace {

// Sets up a sign-in record, opens the calendar layer and checks cells, buttons, scroll position
// and grants. Most tests write the record straight into signInData with record before openSignIn,
// since the layer builds its cells from that data; the last test loads it from server replies
// instead. A tap on the sign or make-up button changes the data first-hand, with no reply fed, and
// the layer's cells and buttons are then compared with it.
class SignIn : public testing::EventsTest {
protected:
    /// The record as the server would have given it.
    void record(int signedDays, bool today, int makeUps = 0)
    {
        auto d = signInData::getInstance();
        d->curSignInNum = signedDays;
        // Keeps the two numbers in step over 30 days: 7 signed days leave 23.
        d->surplusDays = 30 - signedDays;
        d->isAlrSignin = today;
        d->canSurpSigninDay = makeUps;
    }
    std::shared_ptr<signInView> openSignIn() { return open<signInView>(C_::layerName::signIn); }
    // Gives null both for a name that is not there and for a node that is not a button, so a test
    // can assert on it instead of crashing.
    platform::ui::Button* button(signInView& v, const char* name)
    {
        auto it = v.nodeAr_.find(name);
        return it == v.nodeAr_.end() ? nullptr : dynamic_cast<platform::ui::Button*>(it->second);
    }
    float percent(signInView& v)
    {
        return dynamic_cast<platform::ui::ScrollView*>(v.nodeAr_.at("ScrollView"))->getScrolledPercentVertical();
    }
};

// A number of signed days and the scroll percentage at which the calendar must then open.
struct ScrollCase {
    int signedDays;
    float percent;
};

class SignInScroll : public SignIn, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(SignInScroll, OpensAtTheRowOfTheNextDay)
{
    record(GetParam().signedDays, false);
    auto view = openSignIn();
    ASSERT_NE(view, nullptr);
    EXPECT_NEAR(percent(*view), GetParam().percent, 0.1);
    // The day to sign is the one after the signed days; it must glow and carry no tick, while the
    // day before it is ticked. The cases need at least one signed day, because day 0 has no cell
    // to look up.
    const int next = GetParam().signedDays + 1;
    ASSERT_TRUE(view->cells.contains(next));
    EXPECT_NE(view->cells[next].node->getChildByName("itemBg"), nullptr) << "the next day glows";
    EXPECT_EQ(view->cells[next].node->getChildByName("tick"), nullptr);
    EXPECT_NE(view->cells[next - 1].node->getChildByName("tick"), nullptr) << "the last signed day is ticked";
    auto* sign = button(*view, "signin_bt");
    ASSERT_NE(sign, nullptr);
    EXPECT_TRUE(sign->isVisible() && sign->isEnabled());
    EXPECT_FALSE(button(*view, "sup_signin_bt")->isVisible());
}

// The next days are 6, 7, 13, 25 and 29. With six days to a row they fall in rows 1, 2, 3, 5 and
// 5; each row down adds a third of the range, and the position stops at 100.
INSTANTIATE_TEST_SUITE_P(Rows, SignInScroll,
    ::testing::Values(ScrollCase{5, 0.0f}, ScrollCase{6, 33.3f}, ScrollCase{12, 66.6f}, ScrollCase{24, 100.0f},
        ScrollCase{28, 100.0f}));

TEST_F(SignIn, SigningGrantsTheGlowingDayOnceHoweverOftenTheLayerOpened)
{
    record(7, false);
    auto view = openSignIn();
    // Closes the layer and lets it finish, so that the next opening is a real second one on the
    // same data.
    layerSkip(C_::layerName::signIn, false);
    runFor(0.5);
    view = openSignIn(); // a second opening must not add a second grant
    const long long coins = held(101002);
    ASSERT_TRUE(tap("signin_bt"));
    EXPECT_EQ(sent(Proto::SignIn::signIn).size(), 1u);
    EXPECT_EQ(held(101002), coins + 360) << "day 8's reward, once";
    auto d = signInData::getInstance();
    EXPECT_EQ(d->getCurSignInNum(), 8);
    // 30 - 7 = 23 days were left before the tap, and signing uses one.
    EXPECT_EQ(d->getCurSurplusDay(), 22);
    EXPECT_NE(view->cells[8].node->getChildByName("tick"), nullptr);
    EXPECT_EQ(view->cells[8].node->getChildByName("itemBg"), nullptr);
    EXPECT_NE(view->cells[9].node->getChildByName("itemBg"), nullptr) << "the glow moves on";
    auto* sign = button(*view, "signin_bt");
    EXPECT_TRUE(sign->isVisible());
    EXPECT_FALSE(sign->isEnabled()) << "no make-ups: greyed and disabled";
}

TEST_F(SignIn, ANewRowScrollsDownInFiveSteps)
{
    // Signing day 6 makes day 7 the next one, the first of the second row, so the target is 33.3
    // percent.
    record(5, false);
    auto view = openSignIn();
    ASSERT_TRUE(tap("signin_bt"));
    EXPECT_TRUE(view->isScrolling());
    // A quarter of a second lands inside the movement; by 0.65 seconds in all it must have reached
    // the row and stopped.
    runFor(0.25);
    const float midway = percent(*view);
    EXPECT_GT(midway, 0.0f);
    EXPECT_LT(midway, 33.3f);
    runFor(0.4);
    EXPECT_NEAR(percent(*view), 33.3f, 0.1);
    EXPECT_FALSE(view->isScrolling());
}

// The diamonds held before the tap and whether the make-up goes through.
struct MakeUpCase {
    long long diamonds;
    bool done;
};

class SignInMakeUp : public SignIn, public ::testing::WithParamInterface<MakeUpCase> {};

TEST_P(SignInMakeUp, CostsTenDiamonds)
{
    // Today is already signed and one make-up is left, which is the state in which the make-up
    // button takes the place of the sign button.
    record(4, true, 1); // day 5 grants a hammer, not diamonds
    qz.G_player->diamond = GetParam().diamonds;
    auto view = openSignIn();
    auto* makeUp = button(*view, "sup_signin_bt");
    ASSERT_TRUE(makeUp && makeUp->isVisible());
    EXPECT_FALSE(button(*view, "signin_bt")->isVisible());
    EXPECT_EQ(textOf(makeUp->getChildByName("text")), "10");
    EXPECT_TRUE(view->nodeAr_.at("tips_bg")->isVisible());

    ASSERT_TRUE(tap("sup_signin_bt"));
    auto d = signInData::getInstance();
    const bool done = GetParam().done;
    EXPECT_EQ(sent(Proto::SignIn::surpSignIn).size(), done ? 1u : 0u);
    // With 10 diamonds the price leaves 0 and day 5 becomes signed; with 9 the tap must change
    // nothing and send nothing.
    EXPECT_EQ(qz.G_player->getDiamond(), done ? 0 : GetParam().diamonds);
    EXPECT_EQ(d->getCurSignInNum(), done ? 5 : 4);
    EXPECT_EQ(d->getCanSupSignInNum(), done ? 0 : 1);
    // Both cases stay at 30 - 4 = 26, unlike ordinary signing, which takes a day off.
    EXPECT_EQ(d->getCurSurplusDay(), 26) << "a make-up leaves the days left";
    EXPECT_EQ(makeUp->isVisible(), !done);
    EXPECT_EQ(button(*view, "signin_bt")->isVisible(), done) << "after the last make-up the sign button is back";
    if (done) {
        EXPECT_FALSE(button(*view, "signin_bt")->isEnabled());
        EXPECT_NE(view->cells[5].node->getChildByName("tick"), nullptr);
    }
}

// The exact price and one below it, the two sides of the limit.
INSTANTIATE_TEST_SUITE_P(Diamonds, SignInMakeUp, ::testing::Values(MakeUpCase{10, true}, MakeUpCase{9, false}));

TEST_F(SignIn, ExitAndMaskClose)
{
    // Each way of closing gets its own opening, so the second round also shows that the layer
    // opens again after the first.
    for (const char* closer : {"exit_bt", "mask"}) {
        auto view = openSignIn();
        ASSERT_TRUE(view->isVisible());
        if (std::string_view(closer) == "mask")
            tapAt({5.0f, 5.0f}); // the mask's corner, beside the panel
        else
            ASSERT_TRUE(tap(closer)) << closer;
        runFor(0.3);
        EXPECT_FALSE(view->isVisible()) << closer;
    }
}

TEST_F(SignIn, BeyondTheCalendarCountsButGrantsNothing)
{
    // All 30 days are signed, so the next day, 31, has no cell and no reward, yet the tap still
    // raises the count.
    record(30, false);
    auto view = openSignIn();
    const long long coins = held(101002);
    ASSERT_TRUE(tap("signin_bt"));
    EXPECT_EQ(signInData::getInstance()->getCurSignInNum(), 31);
    EXPECT_EQ(held(101002), coins);
    // contains only looks, whereas indexing could add the very entry this check says is absent.
    EXPECT_FALSE(view->cells.contains(31));
}

TEST_F(SignIn, RecordFromTheServer)
{
    auto d = signInData::getInstance();
    d->initServerData();
    // Three listed days give 3 signed and 30 - 3 = 27 left; leftMendTimes becomes the number of
    // make-ups.
    reply(Proto::SignIn::signInInfo, ok(Value{{"signInfo", Value::array({1, 2, 3})}, {"leftMendTimes", 2}}));
    // The answer is the text "false", not a boolean, and must still be read as not signed today.
    reply(Proto::SignIn::isSignIn, ok("false"));
    EXPECT_EQ(d->getCurSignInNum(), 3);
    EXPECT_EQ(d->getCurSurplusDay(), 27);
    EXPECT_EQ(d->getCanSupSignInNum(), 2);
    EXPECT_FALSE(d->getisAlrSignIn());

    // The old pointer would still refer to the loaded data, so the instance has to be fetched
    // again after clearing.
    signInData::clearInstance();
    d = signInData::getInstance();
    d->initServerData();
    reply(Proto::SignIn::signInInfo, Value{{"retStatus", 0}});
    EXPECT_EQ(d->getCurSignInNum(), 0) << "a failed reply leaves nothing signed";
    // Without a record the days left are 0 as well, not the 30 that an empty but successful record
    // would suggest.
    EXPECT_EQ(d->getCurSurplusDay(), 0);
}

} // namespace
} // namespace game
