// The ranking layer over its data: worship flags and the badge, the row pool over a long
// ranking, the own row, and the tab switch.
#include "EventsFixture.h"
#include "game/events/rankData.h"
#include "game/events/rankView.h"
#include "game/link/MaskLoadMgr.h"
#include "game/link/Proto.h"
#include "game/progression/stageData.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Texts.h"
#include "platform/ui/ScrollView.h"

namespace game {
namespace {

// Feeds the ranking data and its layer with hand-made server replies, then checks what the pooled
// rows show. Apart from the failed-reply test, each test calls start, which loads rankData and
// settles the badge, and then openRank, which opens the layer and answers the requests it makes
// itself. The rows are read through the view's ring, whose order from front to back is the order
// of places. The badge field keeps the last value sent with setRankTips, so it follows both the
// replies and the taps.
class Ranking : public testing::EventsTest {
protected:
    void SetUp() override
    {
        EventsTest::SetUp();
        G_event->add("setRankTips", [this](const EventArgs& a) { badge = a.num<bool>(0); });
    }
    // Scores fall by one per place, so place 1 holds 999 and place 100 holds 900; the rich tab
    // test relies on that 999. The head picture cycles through 1 to 6: place 1 gets 2, place 5
    // gets 6 and place 6 gets 1.
    static Value rows(int n, const char* key)
    {
        Value list = Value::array();
        for (int i = 1; i <= n; ++i)
            list.push_back(Value{{"ofName", "p" + std::to_string(i)}, {key, 1000 - i}, {"ofHeadpic", 1 + i % 6}});
        return list;
    }
    /// The hub's start-up requests answered: n places in each ranking, these places worshipped.
    void start(int n, Value worshipped, long long ownPlace = 0)
    {
        // The requests have to go out first, so that the three replies below have something to
        // answer.
        rankData::getInstance()->initServerData();
        // The two rankings give the own place in different shapes: a bare number here, an object
        // with the place and the amount in the money reply below.
        reply(Proto::rank::stage, ok(Value{{"rank", rows(n, "psrStageId")}, {"selfrank", ownPlace}}));
        reply(Proto::rank::mon, ok(Value{{"rank", rows(n, "rcrChangeNum")}, {"selfrank", Value{{"ord", ownPlace}, {"rcrChangeNum", 77}}}}));
        reply(Proto::rank::worshipInfo, ok(std::move(worshipped)));
    }
    /// The layer opened, its own requests answered as the start-up's were.
    std::shared_ptr<rankView> openRank(int n, long long ownPlace = 0)
    {
        auto v = open<rankView>(C_::layerName::rank);
        reply(Proto::rank::stage, ok(Value{{"rank", rows(n, "psrStageId")}, {"selfrank", ownPlace}}));
        reply(Proto::rank::mon, ok(Value{{"rank", rows(n, "rcrChangeNum")}, {"selfrank", Value{{"ord", ownPlace}, {"rcrChangeNum", 77}}}}));
        // The link lifts its waiting mask when its socket delivers; these replies came by hand.
        EXPECT_NE(maskLoadMgr->getMask(), nullptr) << "the layer's requests wait under the mask";
        // From here on the layer stands with its data in and no mask over it, which is the state
        // the tests tap and measure in; the frame that follows lets it settle.
        maskLoadMgr->hideMask();
        runFrames(1);
        return v;
    }
    static platform::Node* worshipBt(const rankView::PoolRow& r) { return r.node->findByName("worship_bt"); }
    // Counts row nodes by a name that starts with "rank", anywhere below the scroll view. A row's
    // own "rank_pos" child starts the same way and is left out, or a row would count twice.
    static int rowNodes(rankView& v)
    {
        int n = 0;
        std::function<void(const platform::Node&)> walk = [&](const platform::Node& node) {
            for (const auto& c : node.getChildren()) {
                n += c->getName().rfind("rank", 0) == 0 && c->getName() != "rank_pos" ? 1 : 0;
                walk(*c);
            }
        };
        walk(*v.nodeAr_.at("scrollView"));
        return n;
    }
    // Empty until the first event arrives, so a comparison with false also fails when no badge
    // event was sent at all.
    std::optional<bool> badge;
};

TEST_F(Ranking, OnlyTheOpenPlaceOffersWorshipAndTheLastOneTurnsTheBadgeOff)
{
    // Places 1 and 3 are already worshipped, which leaves place 2 as the one open place and keeps
    // the badge on.
    start(10, Value::array({1, 3}));
    EXPECT_EQ(badge, true);
    auto v = openRank(10);
    ASSERT_GE(v->ring.size(), 3u);
    EXPECT_FALSE(worshipBt(v->ring[0])->isVisible());
    EXPECT_TRUE(worshipBt(v->ring[1])->isVisible());
    EXPECT_FALSE(worshipBt(v->ring[2])->isVisible());
    EXPECT_FALSE(worshipBt(v->ring[3])->isVisible()) << "place 4 is never worshipped";
    const long long coins = held(101002);
    tapAt(worshipBt(v->ring[1])->getWorldCenter());
    // No reply is fed after the tap: the request, the reward, the badge and the place's flag must
    // all have changed by the tap alone.
    ASSERT_EQ(sent(Proto::rank::worship).size(), 1u);
    EXPECT_EQ(sent(Proto::rank::worship)[0], (Value{{"topn", 2}}));
    EXPECT_EQ(held(101002), coins + 200) << "place 2's reward";
    EXPECT_EQ(badge, false);
    EXPECT_FALSE(worshipBt(v->ring[1])->isVisible());
    EXPECT_FALSE(rankData::getInstance()->getWorshipInfoByIndex(2));
}

TEST_F(Ranking, AFailedWorshipStateOffersNothing)
{
    rankData::getInstance()->initServerData();
    reply(Proto::rank::worshipInfo, Value{{"retStatus", 0}});
    EXPECT_EQ(badge, false);
    // Runs one step past both ends of the three places that can be worshipped, so 0 and 4 must
    // answer false as well.
    for (int place = 0; place <= 4; ++place)
        EXPECT_FALSE(rankData::getInstance()->getWorshipInfoByIndex(place)) << place;
}

TEST_F(Ranking, AHundredPlacesScrollThroughAPoolOfNRows)
{
    start(100, Value::array({1, 2, 3}));
    auto v = openRank(100);
    const int n = v->poolSize();
    ASSERT_GT(n, 0);
    EXPECT_EQ(rowNodes(*v), n);
    auto* list = dynamic_cast<platform::ui::ScrollView*>(v->nodeAr_.at("scrollView"));
    // Collects the places shown over all the scrolls below. Being a set it ignores repeats, so a
    // size of 100 means that no place was skipped.
    std::set<int> seen;
    // Moves in steps of 0.2 percent, up or down depending on which end is larger, and runs a frame
    // after each jump so the layer can move its rows. After each step the ring must hold
    // neighbouring places, such as 41, 42, 43, without gaps or repeats. A failed ASSERT here
    // leaves only the lambda, not the test.
    auto scrollTo = [&](float from, float to) {
        for (float p = from; from < to ? p <= to : p >= to; p += (from < to ? 0.2f : -0.2f)) {
            list->jumpToPercentVertical(p);
            runFrames(1);
            for (std::size_t i = 1; i < v->ring.size(); ++i)
                ASSERT_EQ(v->ring[i].place, v->ring[i - 1].place + 1) << "consecutive places at " << p;
            for (const auto& r : v->ring)
                seen.insert(r.place);
        }
    };
    scrollTo(0.0f, 50.0f);
    // A refresh half way lays the ring out again from place 1.
    G_event->send("updateRankView");
    // No frame runs between the event and this check, so the handler itself must have laid the
    // ring out again.
    EXPECT_EQ(v->ring.front().place, 1);
    scrollTo(0.0f, 100.0f);
    EXPECT_EQ(v->ring.back().place, 100) << "the bottom row";
    EXPECT_EQ(seen.size(), 100u) << "every place on the way";
    EXPECT_EQ(rowNodes(*v), n) << "no row made beyond the pool";
    // Going back up makes the rows recycle the other way, from the bottom of the ring to the top,
    // under the same neighbour check.
    scrollTo(100.0f, 0.0f);
    EXPECT_EQ(v->ring.front().place, 1);
}

TEST_F(Ranking, TheOwnRowShowsThePlaceAndTheStageBeforeTheCurrent)
{
    start(5, Value::array({1, 2, 3}));
    // The own row shows the stage before the current one, so 12 here must read as 11 below. It has
    // to be set before the layer opens and fills that row.
    stageData::getInstance()->curStage = 12;
    auto v = openRank(5, 0);
    auto* own = v->nodeAr_.at("temp");
    // An own place of 0 means not ranked and shows a text instead of a number. The "?" fallback
    // keeps a missing text from matching an empty label.
    EXPECT_EQ(textOf(own->findByName("rank_pos")->getChildren().front().get()), getUITx("notUpRank").value_or("?"));
    EXPECT_EQ(textOf(own->findByName("stage_num")), fillText(getUITx("onStage").value_or(""), {Value(11)}));
    EXPECT_FALSE(own->findByName("worship_bt")->isVisible());
}

TEST_F(Ranking, TheRichTabReusesTheRowsAndHidesWorship)
{
    // Nobody is worshipped yet, so place 1 offers its button on the stage tab. Its absence on the
    // rich tab can then come only from the tab, not from the flags.
    start(8, Value::array());
    auto v = openRank(8);
    // Remembers the node pointers before the switch; finding the same pointers in the same order
    // afterwards proves that the rows were refilled and not rebuilt.
    std::vector<platform::Node*> stageRows;
    for (const auto& r : v->ring)
        stageRows.push_back(r.node.get());
    ASSERT_TRUE(tap("money_bt"));
    EXPECT_FALSE(v->stageShown());
    ASSERT_EQ(v->ring.size(), stageRows.size());
    for (std::size_t i = 0; i < v->ring.size(); ++i) {
        EXPECT_EQ(v->ring[i].node.get(), stageRows[i]) << "the same rows";
        EXPECT_FALSE(worshipBt(v->ring[i])->isVisible());
        EXPECT_TRUE(v->ring[i].node->findByName("mon_bg")->isVisible());
    }
    // Place 1 has 1000 - 1 = 999, and the own row below takes the 77 from the money reply's
    // selfrank object.
    EXPECT_EQ(textOf(v->ring[0].node->findByName("mon_num")), fillText(getUITx("conDimNum").value_or(""), {Value(999)}));
    EXPECT_EQ(textOf(v->nodeAr_.at("temp")->findByName("mon_num")), fillText(getUITx("conDimNum").value_or(""), {Value(77)}));
    runFor(1.1);
    // The same button leads back: a second tap on it returns to the stage ranking, where the
    // worship button shows again.
    ASSERT_TRUE(tap("money_bt"));
    EXPECT_TRUE(v->stageShown());
    EXPECT_TRUE(worshipBt(v->ring[0])->isVisible());
    EXPECT_FALSE(v->ring[0].node->findByName("mon_bg")->isVisible());
}

} // namespace
} // namespace game
