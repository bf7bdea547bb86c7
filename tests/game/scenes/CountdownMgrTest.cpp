/*
 * Drives the countdown manager with a scripted clock and checks the text it writes on labels and
 * the callbacks it runs at an end. A test adds a label under a key with an absolute end time in
 * seconds. It then either calls tick() by hand or starts the life cycle and lets time run. Entries
 * live in one shared instance, so the fixture replaces it around each test.
 */
#include <string>

#include "ScenesTest.h"
#include "game/layers/CountdownMgr.h"
#include "platform/ui/Text.h"

namespace game {
namespace {

class CountdownTest : public testing::ScenesTest {
protected:
    void SetUp() override
    {
        ScenesTest::SetUp();
        CountdownMgr::clearInstance();
        mgr = CountdownMgr::getInstance();
    }
    void TearDown() override
    {
        mgr.reset();
        CountdownMgr::clearInstance();
        ScenesTest::TearDown();
    }

    // The clock counts milliseconds, while end times are handed over in whole seconds.
    long long now() const { return get_curtimes() / 1000; }
    static std::shared_ptr<platform::ui::Text> label() { return platform::ui::Text::create("", "fnt/label.ttf", 20); }

    std::shared_ptr<CountdownMgr> mgr;
};

struct FormatCase {
    long long remaining;
    bool prefix;
    bool newLine;
    std::string shown;
};

// GoogleTest finds this through the type's own namespace when it prints a parameter.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.remaining << (c.prefix ? " prefixed" : ""); }

class CountdownFormat : public CountdownTest, public ::testing::WithParamInterface<FormatCase> {};

// Worked case: 3 * 86400 + 3661 seconds is 3 days with 3661 left over, which is one hour, one
// minute and one second, so "3d 01:01:01". One day exactly still shows the day part.
TEST_P(CountdownFormat, LabelShowsTheRemainingTime)
{
    const auto& c = GetParam();
    auto l = label();
    mgr->add(l, now() + c.remaining, "k", c.prefix);
    // Must follow add(): for a key that has no entry the call is ignored.
    if (c.newLine)
        mgr->addNewLine("k");
    mgr->tick();
    EXPECT_EQ(l->getString(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Times, CountdownFormat,
                         ::testing::Values(FormatCase{86400, false, false, "1d 00:00:00"},
                                           FormatCase{59, false, false, "00:00:59"},
                                           FormatCase{3 * 86400 + 3661, false, false, "3d 01:01:01"},
                                           FormatCase{59, true, false, "Time left 00:00:59"},
                                           FormatCase{59, true, true, "Time left\n00:00:59"}));

TEST_F(CountdownTest, TicksOnceASecondAfterStartAndEndsOnce)
{
    auto l = label();
    int ends = 0;
    mgr->add(l, now() + 2, "powerResTime", false, [&] { ++ends; });
    mgr->startLifeCycle();
    runFor(1.0);
    EXPECT_EQ(l->getString(), "00:00:01");
    runFor(1.0);
    EXPECT_EQ(l->getString(), "");
    EXPECT_EQ(ends, 1);
    runFor(3.0);
    EXPECT_EQ(ends, 1) << "an ended entry is stopped";
    ASSERT_NE(mgr->find("powerResTime"), nullptr) << "entries stay in the map";

    // updateEndTimes makes it live again with its old label and callback.
    mgr->updateEndTimes("powerResTime", now() + 1);
    runFor(1.0);
    EXPECT_EQ(ends, 2);
}

TEST_F(CountdownTest, AnEndAlreadyPastEndsOnTheNextTick)
{
    auto l = label();
    l->setString("old");
    int ends = 0;
    mgr->add(l, now() - 5, "k", false, [&] { ++ends; });
    mgr->tick();
    EXPECT_EQ(l->getString(), "");
    EXPECT_EQ(ends, 1);
}

// A tick stops at the first entry that ends. After one second the tick ends "a" only, and "c"
// still reads 00:01:40 although 99 seconds remain. The next tick reaches "b".
TEST_F(CountdownTest, TwoEndsInOneSecondTakeTwoTicksAndLaterEntriesKeepLastText)
{
    auto a = label();
    auto b = label();
    auto c = label();
    int ends = 0;
    mgr->add(a, now() + 1, "a", false, [&] { ++ends; });
    mgr->add(b, now() + 1, "b", false, [&] { ++ends; });
    mgr->add(c, now() + 100, "c", false);
    mgr->tick();
    EXPECT_EQ(c->getString(), "00:01:40");
    clock().advance(1.0);
    mgr->tick();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(c->getString(), "00:01:40") << "entries after the one that ended are not refreshed";
    mgr->tick();
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(a->getString(), "");
    EXPECT_EQ(b->getString(), "");
}

// The callback replaces the very entry that is ending and adds another key, so the manager has to
// stand changes to its map from inside a tick. An end equal to now counts as reached.
TEST_F(CountdownTest, ACountdownAddedInsideAnEndCallbackRunsFromTheNextTick)
{
    auto l = label();
    int chained = 0;
    mgr->add(l, now(), "k", false, [&] {
        mgr->add(l, now() + 2, "k", false, [&] { ++chained; });
        mgr->add(label(), now() + 1, "other", false);
    });
    mgr->tick();
    EXPECT_EQ(l->getString(), "") << "the tick ends after the callback";
    mgr->tick();
    EXPECT_EQ(l->getString(), "00:00:02");
    clock().advance(2.0);
    mgr->tick();
    EXPECT_EQ(chained, 1);
}

TEST_F(CountdownTest, MissingArgumentsAndKeysAreIgnoredExceptAddLen)
{
    // A missing label, end time or key each makes add() do nothing.
    auto l = label();
    mgr->add(nullptr, now() + 5, "a");
    mgr->add(l, std::nullopt, "b");
    mgr->add(l, now() + 5, std::nullopt);
    mgr->add_Node(l, std::nullopt);
    EXPECT_TRUE(mgr->countDList_.empty());

    mgr->remove("never");
    mgr->updateEndTimes("never", now());
    mgr->addNewLine("never");
    EXPECT_FALSE(log().contains("add len error"));
    mgr->addLen(63, "never");
    EXPECT_TRUE(log().contains("add len error"));
    EXPECT_TRUE(mgr->countDList_.empty());
}

TEST_F(CountdownTest, ASecondAddDropsTheFitWidthAndAStoppedLabelKeepsItsText)
{
    auto l = label();
    mgr->add(l, now() + 10, "k", false);
    mgr->addLen(63, "k", 0.5);
    ASSERT_TRUE(mgr->find("k")->len_);
    EXPECT_DOUBLE_EQ(mgr->find("k")->initScale_, 0.5);
    mgr->add(l, now() + 10, "k", false);
    EXPECT_FALSE(mgr->find("k")->len_);
    EXPECT_DOUBLE_EQ(mgr->find("k")->initScale_, 1.0);

    // The first tick writes the text that the later check expects to survive, 20 seconds on, after
    // remove().
    mgr->tick();
    mgr->remove("k");
    clock().advance(20.0);
    mgr->tick();
    EXPECT_EQ(l->getString(), "00:00:10");
}

TEST_F(CountdownTest, AnEntryWaitsForItsEndTimeAndADestroyedLabelNeverEnds)
{
    auto l = label();
    int ends = 0;
    mgr->add_Node(l, "carnivalView", false, [&] { ++ends; });
    mgr->tick();
    EXPECT_EQ(l->getString(), "");
    mgr->updateEndTimes("carnivalView", now() + 30);
    mgr->tick();
    EXPECT_EQ(l->getString(), "00:00:30");

    auto gone = label();
    mgr->add(gone, now(), "gone", false, [&] { ++ends; });
    // This was the test's only hold on the label. With the label gone the entry's end, already
    // due, must not run the callback.
    gone.reset();
    mgr->tick();
    EXPECT_EQ(ends, 0);
}

TEST_F(CountdownTest, AFitWidthShrinksAWideLabel)
{
    auto l = label();
    mgr->add(l, now() + 86400 * 10, "k", true);
    mgr->addLen(63, "k");
    mgr->tick();
    const float unscaled = l->getContentSize().width;
    ASSERT_GT(unscaled, 63.0f);
    // Ten units are kept free of the fit width of 63, leaving 53: a text 106 wide would be scaled
    // to 0.5.
    EXPECT_NEAR(l->getScale(), (63.0 - 10.0) / unscaled, 1e-4);
}

} // namespace
} // namespace game
