// Props in battle: the cells each aimed prop may hit, what a target tap does, lent copies used
// before the bag's, and the buy panel of a prop the player has none of.
#include "tests/game/battle/BattleTest.h"

#include <functional>

#include "game/progression/ProgressionHooks.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/shell/DesignTables.h"
#include "game/shell/ui/ProgressionServices.h"
#include "platform/tilemap/TileLayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace battle::testing {
namespace {

namespace gs = board::gameState;
namespace items = board::elemCfgNumId;

// Starts a stage where the props are available and replaces the request sender with a recorder, so
// a test can see both what the bag holds and what would have been reported. A typical test gives
// itself copies, aims with useItem, taps a cell and waits for the board to rest. It then compares
// moves, copies and requests, and often checks the tiles against the model.
class Prop : public BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        // The bag, its UI service and the recording sender are all in place before the battle
        // starts, so the scene is built against them and its requests land in the recorder.
        game::qz.G_bag = game::knapsackData::getInstance();
        game::ui::setBagServices(game::qz.G_bag); // as start-up wires it
        // Keeps the id and body of each request and drops the reply callback, so no answer ever
        // arrives. Changes in the bag that the tests see therefore happen locally, without waiting
        // for a reply.
        game::progression::setSenderForTest(
            [this](int id, std::optional<game::Value> body, game::ReplyCallback, bool) { sent.emplace_back(id, body); });
        // Every prop is unlocked from this stage on.
        ASSERT_NE(startBattle(15), nullptr);
        ASSERT_TRUE(runUntilIdle());
    }
    void TearDown() override
    {
        // The recorder holds a pointer to this fixture, so it is taken out before the fixture goes
        // away. The base class is torn down last, the reverse of SetUp.
        game::progression::setSenderForTest({});
        game::ui::setBagServices(nullptr);
        BattleTest::TearDown();
    }

    game::knapsackData& bag() { return *game::qz.G_bag; }
    long long owned(int id) { return bag().getItemNumById(game::Value(id)); }
    // The number is a change and not a total: a give of 1 followed by a give of -1 leaves none.
    void give(int id, int n) { bag().setItemNumById(game::Value(id), game::Value(n)); }
    int sentCount(int id) const
    {
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [id](const auto& s) { return s.first == id; }));
    }

    board::grid& elem(int x, int y) { return *data().getElemByXY(x, y); }
    /// Plain colours at rest, the board's own order.
    std::vector<std::pair<int, int>> plainCells()
    {
        // Coordinates start at 1 and rows are walked one after another, so front() is the first
        // plain cell of the lowest-numbered row that has one. The list is a snapshot; after a
        // blast or a fall it has to be built again.
        std::vector<std::pair<int, int>> out;
        board::CellGrid& list = data().getElemList();
        for (int y = 1; y <= list.height(); ++y)
            for (int x = 1; x <= list.width(); ++x)
                if (const board::grid* e = list.get(x, y);
                    e && !e->empty() && !e->isClear() && e->judgeIsBaseElem() && e->getSpecialType() <= 0)
                    out.emplace_back(x, y);
        return out;
    }
    /// Lays a cover of the "top" layer over the cell: honey (4) or a hard one (1).
    void cover(int x, int y, int mapId, bool hammerable, bool movable)
    {
        // The cover reuses the cell already on the top layer, so that cell must exist and must not
        // be empty.
        board::grid* top = data().topList.get(x, y);
        ASSERT_TRUE(top && !top->empty());
        // A layer's gids start at its first id and mapId is the offset from there: with a first id
        // of 1, honey (4) becomes gid 5.
        const int first = data().getFirstIdByName(board::tileLayerName::top).value_or(1);
        top->setGid(first + mapId);
        top->initType();
        // The two flags are written after initType, so the values the case asks for are the ones
        // that remain.
        top->_isShovel = hammerable;
        top->_isCanMove = movable;
    }
    bool masked(int x, int y) { return view().getTileMap()->getChildByName("mask" + board::cellKey(x, y)) != nullptr; }
    // An empty string means that no count is shown: the slot is absent, its badge is absent or
    // hidden, or the badge has no text. It is not the same as a shown "0".
    std::string barCount(int id)
    {
        auto* slot = battle().findByName("item_bg" + std::to_string(id));
        auto* badge = slot ? slot->getChildByName("numBg") : nullptr;
        auto* text = badge && badge->isVisible() ? dynamic_cast<platform::ui::Text*>(badge->getChildByName("text")) : nullptr;
        return text ? text->getString() : "";
    }
    /// Aims a prop and taps the cell; runs until the board is idle again.
    void use(int id, int x, int y)
    {
        // The wait comes first so that the aim starts from a resting board even when an earlier
        // use is still playing out. The state check after useItem then makes sure the tap will be
        // taken as a target and not as an ordinary touch.
        ASSERT_TRUE(runUntilIdle());
        battle().useItem(id);
        ASSERT_EQ(battle().state(), gs::onUseItem);
        tapCell(x, y);
        ASSERT_TRUE(runUntilIdle());
    }

    std::vector<std::pair<int, std::optional<game::Value>>> sent;
};

TEST_F(Prop, EachPropMasksTheCellsItMayNotHit)
{
    // The three flags give the expected mask, so true means that the prop may not hit the cell.
    struct Case {
        const char* cell;
        std::function<void(int, int)> arrange;
        bool hammer, exchange, blast;
    };
    // The cases differ by layer: some change the element, some the cover above it, and one removes
    // the top cell. Honey masks the exchange alone, while a special masks the blast props alone.
    const Case cases[] = {
        {"a plain colour", [](int, int) {}, false, false, false},
        {"a special", [this](int x, int y) { elem(x, y).setSpecialType(board::elmeChangeGid::fiveAFive); },
            false, false, true},
        {"honey over a plain colour", [this](int x, int y) { cover(x, y, board::elmeGid::honey, false, false); },
            false, true, false},
        {"a fixed hammer-able cover", [this](int x, int y) { cover(x, y, 1, true, false); }, false, true, true},
        {"a cover that moves with its element", [this](int x, int y) { cover(x, y, 1, false, true); }, false,
            false, true},
        {"an element the hammer cannot break, under a hammer-able cover",
            [this](int x, int y) {
                // The cover alone would let the hammer through, as the fixed cover above shows.
                // Clearing the flag on the element beneath is enough to mask the cell for it.
                cover(x, y, 1, true, false);
                elem(x, y)._isShovel = false;
            },
            true, true, true},
        {"no cell on the top layer", [this](int x, int y) { data().topList.set(x, y, nullptr); }, false, false,
            false},
        {"a cleared element", [this](int x, int y) { elem(x, y).setOnClear(); }, true, true, true},
    };
    // Collected once, before anything is arranged, and each case takes its own cell. What one case
    // does to its cell therefore cannot change the outcome of another.
    const auto cells = plainCells();
    ASSERT_GE(cells.size(), std::size(cases));
    ASSERT_TRUE(elem(cells[0].first, cells[0].second).isShovel()) << "plain colours are hammer-able";
    battle().gameStop(); // nothing falls into what the cases arrange
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.cell);
        const auto [x, y] = cells[i];
        c.arrange(x, y);
        // Both blast props follow the same rule, so they share one expected value.
        const std::pair<int, bool> props[] = {{items::hammer, c.hammer}, {items::forcedExchange, c.exchange},
            {items::sonicBall, c.blast}, {items::bigTen, c.blast}};
        for (const auto& [prop, want] : props) {
            // gameStop left the board in the stop state, so it is set back to nor before each aim.
            battle().setState(gs::nor);
            battle().useItem(prop);
            EXPECT_EQ(masked(x, y), want) << "prop " << prop;
            battle().cancelUseItem(true);
            EXPECT_FALSE(masked(x, y)) << "the cancel takes every mask";
        }
    }
}

TEST_F(Prop, TheHammerOnACoverStrikesItAloneAndSpendsNoMove)
{
    give(items::hammer, 2);
    const auto [x, y] = plainCells().front();
    // The cover is hammer-able and fixed, so the strike goes to the cover and leaves out the swing
    // that a bare element gets.
    cover(x, y, 1, true, false);
    const int steps = data().getStep();
    battle().useItem(items::hammer);
    tapCell(x, y);
    EXPECT_EQ(view().getTileMap()->getChildByName("chuizi"), nullptr) << "no swing";
    // The moves are checked right after the tap and again at rest, because a swing spends its move
    // at the tap while the turn settles later.
    EXPECT_EQ(data().getStep(), steps);
    EXPECT_EQ(owned(items::hammer), 1);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(data().getStep(), steps);
    EXPECT_EQ(tilesAgainstModel(), "");
}

TEST_F(Prop, TheHammerSwingsSpendsAMoveAtOnceAndCannotBeCancelledMidSwing)
{
    give(items::hammer, 1);
    const auto [x, y] = plainCells().front();
    // Both counts are read before the aim, since the move is already gone when tapCell returns,
    // while the turn is added only after the board has settled.
    const int steps = data().getStep(), settled = battle().turnsSettled();
    battle().useItem(items::hammer);
    tapCell(x, y);
    EXPECT_NE(view().getTileMap()->getChildByName("chuizi"), nullptr);
    EXPECT_EQ(data().getStep(), steps - 1) << "spent as the swing starts";
    // Once the swing has started, the cancel is ignored. _curUseId keeps the prop, so the strike
    // is still carried out and paid for.
    battle().cancelUseItem(true);
    EXPECT_EQ(battle()._curUseId, items::hammer) << "the swing goes on";
    ASSERT_TRUE(runUntilIdle());
    // The board can be idle before the hammer's rebound has finished, so the node gets another
    // half second before it is expected to be gone.
    runFor(0.5);
    EXPECT_EQ(view().getTileMap()->getChildByName("chuizi"), nullptr) << "gone after its rebound";
    EXPECT_EQ(owned(items::hammer), 0);
    EXPECT_EQ(sentCount(303), 1) << "the bag's copy is reported";
    EXPECT_EQ(battle().turnsSettled(), settled + 1);
    EXPECT_EQ(tilesAgainstModel(), "");
}

TEST_F(Prop, AMaskedCellGivesTheHammerUp)
{
    give(items::hammer, 1);
    const auto [x, y] = plainCells().front();
    // With this flag off the cell is masked for the hammer. Tapping it ends the aim: the state
    // returns to nor, the mask goes and the copy stays in the bag.
    elem(x, y)._isShovel = false;
    battle().useItem(items::hammer);
    ASSERT_TRUE(masked(x, y));
    tapCell(x, y);
    EXPECT_EQ(battle().state(), gs::nor);
    EXPECT_FALSE(battle()._curUseId);
    EXPECT_FALSE(masked(x, y));
    EXPECT_EQ(owned(items::hammer), 1);
}

TEST_F(Prop, TheForcedExchangeSwapsCellsFarApartWithoutAMove)
{
    give(items::forcedExchange, 1);
    // Two plain colours of one row, five columns apart, of different colours.
    std::optional<std::pair<std::pair<int, int>, std::pair<int, int>>> pair;
    for (const auto& [x, y] : plainCells())
        if (const board::grid* far = data().getElemByXY(x + 5, y);
            !pair && far && !far->empty() && !far->isClear() && far->judgeIsBaseElem() && far->getSpecialType() <= 0
            && far->getGid() != elem(x, y).getGid())
            pair = {{x, y}, {x + 5, y}};
    ASSERT_TRUE(pair) << "no two colours five columns apart";
    const auto [a, b] = *pair;
    const int gidA = elem(a.first, a.second).getGid(), gidB = elem(b.first, b.second).getGid();
    const int steps = data().getStep();
    battle().useItem(items::forcedExchange);
    tapCell(a.first, a.second);
    // Tile sprites are addressed from 0 and board cells from 1, so the cell (3, 2) has its sprite
    // at (2, 1).
    auto tile = view().getObjLayer()->getTileSprite(a.first - 1, a.second - 1);
    ASSERT_NE(tile, nullptr);
    EXPECT_FLOAT_EQ(tile->getScaleX(), 1.1f) << "the first pick stands out";
    // The same cell again must neither swap it with itself nor drop the first pick; the stored
    // column stays as it was.
    tapCell(a.first, a.second);
    EXPECT_EQ(view()._onOneFExX, a.first) << "a second tap on the first pick does nothing";
    tapCell(b.first, b.second);
    // The model is read before another wait, so the exchange must already be in the data when the
    // second tap returns; the animation follows it.
    EXPECT_EQ(elem(a.first, a.second).getGid(), gidB) << "swapped at once";
    EXPECT_EQ(elem(b.first, b.second).getGid(), gidA);
    EXPECT_FLOAT_EQ(tile->getScaleX(), 1.0f);
    ASSERT_TRUE(runUntilIdle());
    // Read at rest, so a move charged late, while the turn settles, would show here too.
    EXPECT_EQ(data().getStep(), steps);
    EXPECT_EQ(owned(items::forcedExchange), 0);
    EXPECT_EQ(battle().state(), gs::nor);
    EXPECT_EQ(tilesAgainstModel(), "");
}

TEST_F(Prop, CancellingAfterTheFirstPickPutsItBack)
{
    const auto [x, y] = plainCells().front();
    battle().useItem(items::forcedExchange);
    tapCell(x, y);
    // The first pick marks its element as onAction. If a cancel left that mark in place, the
    // element would stay marked as busy without an action.
    ASSERT_EQ(elem(x, y).getState(), board::elmeState::onAction);
    battle().cancelUseItem(true);
    EXPECT_EQ(elem(x, y).getState(), board::elmeState::nor);
    EXPECT_FLOAT_EQ(view().getObjLayer()->getTileSprite(x - 1, y - 1)->getScaleX(), 1.0f);
    // The remembered column has to be emptied as well; otherwise the next exchange would start
    // with a first pick already made.
    EXPECT_FALSE(view()._onOneFExX);
}

TEST_F(Prop, BlastPropsWorkUnderHoneyAndSpendAMove)
{
    for (const int prop : {items::sonicBall, items::bigTen}) {
        SCOPED_TRACE(prop);
        give(prop, 1);
        ASSERT_TRUE(runUntilIdle());
        // Looked up again on each pass, because the first blast has changed the board by the time
        // the second prop is used.
        const auto [x, y] = plainCells()[4];
        // Honey masks the exchange but not the blast props, so the tap on this cell is a valid
        // target.
        cover(x, y, board::elmeGid::honey, false, false);
        const int steps = data().getStep();
        use(prop, x, y);
        EXPECT_EQ(data().getStep(), steps - 1);
        EXPECT_EQ(owned(prop), 0);
        EXPECT_EQ(tilesAgainstModel(), "");
    }
}

TEST_F(Prop, TheRefreshReshufflesAtOnce)
{
    give(items::update, 1);
    // The refresh needs no target: the copy is gone as soon as useItem returns, without a tap on
    // the board.
    battle().useItem(items::update);
    EXPECT_EQ(owned(items::update), 0);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(battle().state(), gs::nor);
    EXPECT_EQ(tilesAgainstModel(), "");
}

TEST_F(Prop, TheAimEndsWhenItsLastCopyRunsOutAndTheBarWaitsAfterACancel)
{
    give(items::hammer, 1);
    battle().useItem(items::hammer);
    // Takes the only copy away while the aim is still open, leaving none for it to use.
    give(items::hammer, -1);
    // Rebuilding the bar is the step that notices the empty count and gives up the aim.
    battle().createItemView();
    EXPECT_EQ(battle().state(), gs::nor) << "none left: the aim is given up";
    EXPECT_FALSE(battle()._curUseId);

    give(items::hammer, 1);
    battle().useItem(items::hammer);
    battle().cancelUseItem(true);
    auto* icon = battle().findByName("item_bg" + std::to_string(items::hammer))->getChildByName("itemIcon");
    // The press and the release are queued together and handled within one frame, which makes the
    // shortest possible tap on the icon.
    auto tapIcon = [&] {
        director().queueTouch(platform::TouchPhase::Began, icon->getWorldCenter());
        director().queueTouch(platform::TouchPhase::Ended, icon->getWorldCenter());
        runFrames(1);
    };
    tapIcon();
    EXPECT_EQ(battle().state(), gs::nor) << "a tap right after the cancel does nothing";
    // The bar ignores taps for a short while after a cancel. By the end of this wait the same tap
    // starts the aim again.
    runFor(0.2);
    tapIcon();
    EXPECT_EQ(battle().state(), gs::onUseItem);
}

// After five idle seconds a copy of the hinted element nudges in place of its tile; a touch ends it.
TEST_F(Prop, TheIdleHintStandsInForItsTileUntilATouch)
{
    // Six seconds pass the five-second limit with a second to spare for the hint to appear.
    runFor(6.0);
    auto* hint = view().getTileMap()->getChildByName("idleHint");
    ASSERT_NE(hint, nullptr);
    // Gives the hinted element's board cell, counted from 1, so each coordinate is lowered by one
    // to find the tile.
    const board::IdleHint at = data().getIdleInfo();
    auto tile = view().getObjLayer()->getTileSprite(at.x - 1, at.y - 1);
    ASSERT_NE(tile, nullptr);
    EXPECT_FALSE(tile->isVisible()) << "the hint stands in for the tile";
    const BotMove m = firstSwap();
    // Only the press is sent before the checks, so the hint has to end and the tile return when
    // the finger goes down, not when it is lifted.
    press(m.x1, m.y1);
    EXPECT_EQ(view().getTileMap()->getChildByName("idleHint"), nullptr);
    EXPECT_TRUE(tile->isVisible());
    lift();
}

// Two lent, one owned: the bar shows three; the lent ones go first and are never reported.
TEST_F(Prop, LentCopiesAreUsedBeforeTheBagsWithoutAReport)
{
    give(items::hammer, 1);
    // Lent copies are kept apart from the bag: owned() does not count them, while the bar shows
    // the sum, 1 + 2 = 3.
    battle()._heroUseItem.lend(items::hammer, 2);
    battle().createItemView();
    EXPECT_EQ(barCount(items::hammer), "3");
    for (int i = 0; i < 2; ++i) {
        // Picks entry 0 in the first round and entry 3 in the second, each from a fresh list,
        // because the first strike has changed the board.
        const auto [x, y] = plainCells()[static_cast<std::size_t>(i) * 3];
        use(items::hammer, x, y);
    }
    EXPECT_EQ(owned(items::hammer), 1);
    EXPECT_EQ(sentCount(303), 0);
    EXPECT_EQ(barCount(items::hammer), "1");
    const auto [x, y] = plainCells().front();
    // With the lent copies used up, this strike takes the bag's own copy, and only now does a 303
    // request go out.
    use(items::hammer, x, y);
    EXPECT_EQ(owned(items::hammer), 0);
    EXPECT_EQ(sentCount(303), 1);
    EXPECT_EQ(barCount(items::hammer), "") << "none left: the buy mark shows";
}

// Adds what the buy panel needs: exact amounts of each currency, chosen prices, and a way to reach
// the panel's buttons by name.
class Buy : public Prop {
protected:
    void setHeld(int currency, long long n)
    {
        // The player's call takes a change, so the difference is passed: holding 20 and wanting 5
        // adds -15.
        game::player::getInstance()->addResById(game::Value(currency), game::Value(n - owned(currency)));
    }
    void price(int id, const char* one, const char* three)
    {
        // A reference, so the prices are written into the bag's own row, where the panel finds
        // them. They have to be set before the panel is created. A price is written as the
        // currency id, an underscore and the amount.
        game::Value& row = bag().cfgInfoList[id];
        row["Price1"] = one;
        row["Price2"] = three;
    }
    platform::ui::Widget* button(const char* name)
    {
        auto* panel = battle().getChildByName("buyItemPanel");
        // Null once the panel is closed, so callers check the button before using it.
        return panel ? panel->findByName<platform::ui::Widget>(name) : nullptr;
    }
};

// One copy costs diamonds, three cost coins: each button checks and takes its own currency.
TEST_F(Buy, EachButtonPaysInItsOwnCurrency)
{
    // One copy costs 10 diamonds and three cost 50 coins. With 5 diamonds the first button is
    // refused and nothing is taken or sent. With 120 coins the second one goes through and leaves
    // 120 - 50 = 70.
    price(items::hammer, "101001_10", "101002_50");
    setHeld(game::itemIdMap::diamond, 5);
    setHeld(game::itemIdMap::coin, 120);
    battle().createBuyPanle(items::hammer);
    ASSERT_NE(button("buy_bt_1"), nullptr);
    EXPECT_TRUE(tap("buy_bt_1"));
    runFrames(2);
    EXPECT_NE(battle().getChildByName("buyItemPanel"), nullptr) << "too few diamonds: the panel stays";
    EXPECT_EQ(owned(game::itemIdMap::diamond), 5);
    EXPECT_EQ(owned(items::hammer), 0);
    EXPECT_EQ(sentCount(701), 0);

    EXPECT_TRUE(tap("buy_bt_2"));
    runFrames(2);
    EXPECT_EQ(battle().getChildByName("buyItemPanel"), nullptr);
    EXPECT_EQ(owned(game::itemIdMap::coin), 70);
    EXPECT_EQ(owned(game::itemIdMap::diamond), 5);
    EXPECT_EQ(owned(items::hammer), 3);
    EXPECT_EQ(barCount(items::hammer), "3") << "the bar shows the new count at once";
    ASSERT_EQ(sentCount(701), 1);
    // The assertion just above guarantees that a request 701 exists, so the search cannot run off
    // the end. The reference stays valid because nothing more is sent in this test.
    const auto& body = std::find_if(sent.begin(), sent.end(), [](const auto& s) { return s.first == 701; })->second;
    ASSERT_TRUE(body);
    EXPECT_EQ(body->value("itemNum", 0), 3);
    EXPECT_EQ(body->value("itemId", 0), items::hammer);
}

// A tap on the prop's picture tells what the prop does, in a bubble above the picture.
TEST_F(Buy, TappingThePropsPictureShowsItsDescriptionAboveIt)
{
    price(items::hammer, "101001_10", "101002_50");
    battle().createBuyPanle(items::hammer);
    auto* panel = battle().getChildByName("buyItemPanel");
    ASSERT_NE(panel, nullptr);
    auto* slot = panel->findByName("item_bg_1");
    auto* icon = slot ? slot->getChildByName("icon") : nullptr;
    ASSERT_NE(icon, nullptr);
    // The position is taken before the tap, so the bubble is compared with the spot that was
    // touched.
    const platform::Vec2 at = icon->getWorldCenter();
    tapAt(at);
    runFrames(1);
    auto* text = dynamic_cast<platform::ui::Text*>(harness().findVisible("item_tips_text"));
    ASSERT_NE(text, nullptr) << "no bubble";
    const std::string desc = bag().getItemDesc(game::Value(items::hammer));
    EXPECT_FALSE(desc.empty());
    EXPECT_EQ(text->getString(), desc);
    auto* bubble = harness().findVisible("item_tips_box");
    ASSERT_NE(bubble, nullptr);
    // The y axis points up, so a larger y means higher on the screen.
    EXPECT_GT(bubble->getWorldCenter().y, at.y) << "the bubble stands above the picture";
    EXPECT_NE(battle().getChildByName("buyItemPanel"), nullptr) << "the panel stays open under it";
}

TEST_F(Buy, APriceMissingTurnsItsButtonOffAndIsLogged)
{
    price(items::hammer, "101001_10", "");
    // Registered before the panel is created, since the error is logged while the panel is being
    // built.
    log().expectError("has no price");
    battle().createBuyPanle(items::hammer);
    ASSERT_NE(button("buy_bt_2"), nullptr);
    // Only the button without a price is turned off; the other keeps working, so one bad entry
    // does not block the whole panel.
    EXPECT_FALSE(button("buy_bt_2")->isEnabled());
    EXPECT_TRUE(button("buy_bt_1")->isEnabled());
    EXPECT_TRUE(log().contains("has no price"));
    EXPECT_TRUE(tap("exit_bt"));
    runFrames(2);
    EXPECT_EQ(battle().getChildByName("buyItemPanel"), nullptr);
    // The mask is a separate child of the battle, so closing has to remove it as well as the
    // panel.
    EXPECT_EQ(battle().getChildByName("buyItemMask"), nullptr);
}

} // namespace
} // namespace battle::testing
