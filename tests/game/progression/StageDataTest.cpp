/*
 * Checks how stageData moves the player along the stages, charges and returns entry power, unlocks
 * item slots, reports wins and losses, and grants stage gifts. The tests put values in the local
 * store, call the record, look at the messages it sent and answer them by hand, so each can stop
 * between a report and its acknowledgement. A win is written to the store before it is reported,
 * and its score stays there until the server accepts it. At login the record first asks for the
 * stage info, and only the answer to that lets a stored win go out again. The player id has to be
 * set before the login, because it decides whether the stored win belongs to this account.
 */
#include "ProgressionFixture.h"

#include "game/link/Proto.h"

namespace game::progtest {
namespace {

using StageDataTest = ProgressionTest;

TEST_F(StageDataTest, StartsFromTheStoredStage)
{
    EXPECT_EQ(stageData::getInstance()->getCurStage(), 1);
    // The instance above already took its stage, so it is dropped and the next one starts from the
    // stored 4.
    stageData::clearInstance();
    store().setString(stageData::kCurStageKey, "4");
    auto s = stageData::getInstance();
    EXPECT_EQ(s->getCurStage(), 4);
    // The order number and the id of the table row differ: stage 4 has row id 14.
    EXPECT_EQ(s->getCfgStageId(), 14);
    EXPECT_TRUE(s->judgeIsDoubleCoin());
    EXPECT_TRUE(s->isExcessAward());
}

// A player who has won everything stands past the table. The row is then null, and the questions
// about it answer false.
TEST_F(StageDataTest, PastTheLastRowThereIsNoRow)
{
    store().setString(stageData::kCurStageKey, "8");
    auto s = stageData::getInstance();
    EXPECT_EQ(s->getCurCfgInfo(), nullptr);
    EXPECT_FALSE(s->judgeIsDoubleCoin());
    EXPECT_FALSE(s->isExcessAward());
}

// At stage 3 the first slot is open, the second opens at stage 4 and the fourth at 5. The slots
// are held by reference, so the later changes show through the same variable.
TEST_F(StageDataTest, SlotsUnlockByStage)
{
    store().setString(stageData::kCurStageKey, "3");
    auto s = stageData::getInstance();
    const auto& slots = s->getLockInfo();
    EXPECT_EQ(slots[0].id, 202001);
    EXPECT_EQ(slots[0].timeItemId, 204001);
    EXPECT_EQ(slots[0].type, "unlock");
    EXPECT_FALSE(slots[0].lockStage.has_value());
    EXPECT_EQ(slots[1].type, "lock");
    EXPECT_EQ(slots[1].lockStage, 4);
    EXPECT_EQ(slots[2].type, "lock");
    EXPECT_FALSE(slots[2].lockStage.has_value()) << "no row names 202003";
    EXPECT_EQ(slots[3].lockStage, 5);

    // Takes a list of ids or a single id; 777 matches no slot and changes nothing.
    s->event_infinite(Value::array({202002, 777}));
    s->event_infinite(202001);
    EXPECT_TRUE(slots[0].isInfinite);
    EXPECT_TRUE(slots[1].isInfinite);
    EXPECT_FALSE(slots[2].isInfinite);
    // The win also moves the player from 3 to 4, which is the stage that opens the second slot.
    s->gotoNextStage(100, Value::object(), false);
    EXPECT_FALSE(slots[0].isInfinite || slots[1].isInfinite) << "a win clears the free marks";
    EXPECT_EQ(slots[1].type, "unlock");
}

// One run of battle steps with the power and the number of updatePower calls it must end with. The
// call count catches a charge and a refund that cancel out in the final power.
struct PowerRun {
    const char* name;
    const char* steps; // e: enter, w: win, l: lose, c: continue (nothing for the record)
    bool infinite;
    long long wantPower;
    int wantPowerChanges;
};

// Plays the steps from 30 power at a cost of 3 per entry, with infinite power decided before the
// first step.
class PowerAccounting : public ProgressionTest, public ::testing::WithParamInterface<PowerRun> {};

TEST_P(PowerAccounting, EntryCostAndRefund)
{
    const PowerRun& run = GetParam();
    auto p = player::getInstance();
    p->setInfinPower(run.infinite);
    auto s = stageData::getInstance();
    for (const char* c = run.steps; *c; ++c) {
        switch (*c) {
        case 'e': s->inStage(); break;
        case 'w': s->gotoNextStage(1000, Value::object(), false); break;
        case 'l': s->passFail(Value::object()); break;
        default: break;
        }
    }
    EXPECT_EQ(p->power, run.wantPower);
    EXPECT_EQ(calls["updatePower"], run.wantPowerChanges);
    // isHaveDePower may stay set after a loss, which lets a later win return the power, but a win
    // has to clear it or the same entry could be refunded twice.
    EXPECT_FALSE(s->isHaveDePower && std::string(run.steps).back() == 'w');
}

// In elcw the entry takes 30 to 27 and the win after the loss returns it, two changes. In elel the
// second entry is charged as well, leaving 24. Infinite runs make no change at all.
INSTANTIATE_TEST_SUITE_P(Runs, PowerAccounting,
    ::testing::Values(PowerRun{"EnterWin", "ew", false, 30, 2},
                      PowerRun{"EnterLose", "el", false, 27, 1},
                      PowerRun{"EnterLoseContinueWin", "elcw", false, 30, 2},
                      PowerRun{"EnterLoseEnterLose", "elel", false, 24, 2},
                      PowerRun{"InfiniteEnterWin", "ew", true, 30, 0},
                      PowerRun{"InfiniteEnterLose", "el", true, 30, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageDataTest, EntryIsReportedOnceWithoutResend)
{
    store().setString(stageData::kCurStageKey, "2");
    stageData::getInstance()->inStage();
    ASSERT_EQ(sentOf(Proto::stage::inStage).size(), 1u);
    const Sent& s = *sentOf(Proto::stage::inStage)[0];
    EXPECT_EQ(*s.body, (Value{{"stageOrderId", 2}}));
    // The entry report is sent without the keep flag.
    EXPECT_FALSE(s.keep);
}

TEST_F(StageDataTest, WinIsReportedAndAcknowledged)
{
    auto s = stageData::getInstance();
    // The recorders have to listen before the win, or they would miss events sent during it.
    auto collect = recordEvent("collectTask");
    auto types = recordEvent("passTypeStageTask");
    auto passes = recordEvent("passStageTask");
    stageData::storeWin(1, 1500);
    const Value collected = {{"301001", 4}, {"301002", 2}};
    s->gotoNextStage(1500, collected, true);
    EXPECT_EQ(s->getCurStage(), 2);
    EXPECT_TRUE(s->isFirstIn);
    EXPECT_EQ(calls["updateStage"], 1);
    EXPECT_EQ(passes->size(), 1u);
    EXPECT_EQ(*types, std::vector<Value>{1});

    ASSERT_EQ(sentOf(Proto::stage::pass).size(), 1u);
    const Sent& pass = *sentOf(Proto::stage::pass)[0];
    // The collected counts are joined as id_count pairs with a bar between them, and the true
    // passed to gotoNextStage() becomes istrigger 2.
    EXPECT_EQ(*pass.body, (Value{{"type", 3}, {"stageOrderId", 1}, {"score", 1500},
                                 {"collectElem", "301001_4|301002_2"}, {"istrigger", 2}}));
    EXPECT_EQ(store().getString(stageData::kCurScoreKey), "1500");
    // Acceptance sets the stored score to 0, which marks the win as delivered.
    answer(pass, 1);
    EXPECT_EQ(store().getString(stageData::kCurScoreKey), "0");
    EXPECT_EQ(*collect, std::vector<Value>{collected});
}

// The store has room for one win, so the second overwrites 900 with 1200. An acknowledgement
// clears the score only if it belongs to the win now stored, hence stage 1's answer leaves 1200
// alone.
TEST_F(StageDataTest, AnOlderAcknowledgementKeepsTheNewerStoredWin)
{
    auto s = stageData::getInstance();
    stageData::storeWin(1, 900);
    s->gotoNextStage(900, Value::object(), false);
    stageData::storeWin(2, 1200);
    s->gotoNextStage(1200, Value::object(), false);
    const auto passes = sentOf(Proto::stage::pass);
    ASSERT_EQ(passes.size(), 2u);

    answer(*passes[0], 1);
    EXPECT_EQ(store().getString(stageData::kCurScoreKey), "1200") << "stage 1's ack must not clear stage 2's win";
    answer(*passes[1], 1);
    EXPECT_EQ(store().getString(stageData::kCurScoreKey), "0");
    EXPECT_EQ(store().getString(stageData::kCurStageKey), "3");
}

// Status 0 leaves 700 in the store, so the win is still there for a later login.
TEST_F(StageDataTest, FailedWinReportKeepsTheStoredScore)
{
    auto s = stageData::getInstance();
    stageData::storeWin(1, 700);
    s->gotoNextStage(700, Value::object(), false);
    answer(*sentOf(Proto::stage::pass)[0], 0);
    EXPECT_EQ(store().getString(stageData::kCurScoreKey), "700");
}

TEST_F(StageDataTest, LossIsReportedWithoutScore)
{
    store().setString(stageData::kCurStageKey, "3");
    auto s = stageData::getInstance();
    auto collect = recordEvent("collectTask");
    // Set beforehand to show that passFail() resets it.
    s->isWin = true;
    s->passFail(Value{{"301003", 1}});
    EXPECT_FALSE(s->isWin);
    const Sent& pass = *sentOf(Proto::stage::pass)[0];
    // A loss carries type 2 and no score, and the player stays at stage 3.
    EXPECT_EQ(*pass.body, (Value{{"istrigger", 1}, {"type", 2}, {"stageOrderId", 3}, {"collectElem", "301003_1"}}));
    answer(pass, 0);
    EXPECT_TRUE(collect->empty());
    EXPECT_EQ(s->getCurStage(), 3);
}

// What a login finds in the store. curStage is the stage after the won one, so 6 stands for a win
// of stage 5. An empty optional leaves the key unset, which is a different case from an empty
// text.
struct StoredPair {
    const char* name;
    const char* curStage;
    std::optional<const char*> curScore;
    std::optional<const char*> owner;
    bool wantResend;
};

class LoginResend : public ProgressionTest, public ::testing::WithParamInterface<StoredPair> {};

TEST_P(LoginResend, ResendsOnlyAStoredUnacknowledgedWinOfThisAccount)
{
    const StoredPair& c = GetParam();
    store().setString(stageData::kCurStageKey, c.curStage);
    if (c.curScore)
        store().setString(stageData::kCurScoreKey, *c.curScore);
    if (c.owner)
        store().setString(stageData::kOwnerKey, *c.owner);
    player::getInstance()->id = 42;
    auto end = recordEvent("initServerEnd");
    stageData::getInstance()->initServerData();
    ASSERT_EQ(sentOf(Proto::stage::info).size(), 1u);
    EXPECT_TRUE(sentOf(Proto::stage::pass).empty()) << "the resend waits for the stage info";
    answer(*sentOf(Proto::stage::info)[0], 1, {{"maxstage", 5}, {"isfirstpass", 0}});
    EXPECT_EQ(end->size(), 1u);
    const auto resend = sentOf(Proto::stage::pass);
    ASSERT_EQ(resend.size(), c.wantResend ? 1u : 0u);
    if (c.wantResend) {
        // The resend carries a boolean false in istrigger, where reports straight after a battle
        // carry 1 or 2.
        EXPECT_EQ(*resend[0]->body, (Value{{"istrigger", false}, {"type", 3}, {"stageOrderId", 5}, {"score", 1500}}));
        EXPECT_EQ((*resend[0]->body)["istrigger"].type(), Value::value_t::boolean);
    }
}

// Only a win of another account is held back by its owner: a missing owner record counts as this
// account. A score of 0, empty or absent means nothing is left to send, as does a missing stage.
INSTANTIATE_TEST_SUITE_P(Pairs, LoginResend,
    ::testing::Values(StoredPair{"OwnWin", "6", "1500", "42", true},
                      StoredPair{"WinWithoutOwnerRecord", "6", "1500", std::nullopt, true},
                      StoredPair{"AnotherAccountsWin", "6", "1500", "7", false},
                      StoredPair{"Acknowledged", "6", "0", "42", false},
                      StoredPair{"NoScore", "6", std::nullopt, "42", false},
                      StoredPair{"EmptyScore", "6", "", "42", false},
                      StoredPair{"NoStage", "", "1500", "42", false},
                      StoredPair{"ClearedByNewGuest", "", "0", std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageDataTest, ResendAcknowledgedNeverMovesThePlayerBack)
{
    player::getInstance()->id = 42;
    stageData::storeWin(5, 1500); // curStage "6"
    auto s = stageData::getInstance();
    s->initServerData();
    // The server says 8, the stored win says 6, and the higher one counts. Accepting the resend of
    // stage 5 must not set the player back to 6.
    answer(*sentOf(Proto::stage::info)[0], 1, {{"maxstage", 8}, {"isfirstpass", 1}});
    EXPECT_EQ(s->getCurStage(), 8);
    EXPECT_TRUE(s->isFirstIn);
    answer(*sentOf(Proto::stage::pass)[0], 1);
    EXPECT_EQ(s->getCurStage(), 8);
    EXPECT_EQ(store().getString(stageData::kCurScoreKey), "0");

    // A server behind the stored win: the acknowledged resend moves the player on.
    sent.clear();
    stageData::storeWin(9, 300);
    s->initServerData();
    answer(*sentOf(Proto::stage::info)[0], 1, {{"maxstage", 9}});
    // Here the stored win of stage 9 outranks the server's 9, so the player stands at 10 even
    // before the resend is answered.
    EXPECT_EQ(s->getCurStage(), 10) << "the login never leaves the player below its stored win";
    answer(*sentOf(Proto::stage::pass)[0], 1);
    EXPECT_EQ(s->getCurStage(), 10);
}

TEST_F(StageDataTest, AResendTheServerRefusesIsDroppedNotSentAgain)
{
    // The refusal is logged as an error, which this test announces as expected.
    log().expectError("refused by the server");
    player::getInstance()->id = 42;
    stageData::storeWin(5, 1500); // curStage "6"
    auto s = stageData::getInstance();
    s->initServerData();
    answer(*sentOf(Proto::stage::info)[0], 1, {{"maxstage", 5}});
    EXPECT_EQ(s->getCurStage(), 6);
    answer(*sentOf(Proto::stage::pass)[0], 0);
    EXPECT_TRUE(log().contains("stored win of stage 5 refused by the server; dropped"));
    // The login had raised the player to 6 on the strength of the stored win. With that win
    // refused, both the record and the stored stage return to the server's 5, or the next login
    // would send it again.
    EXPECT_EQ(s->getCurStage(), 5) << "only the refused win stood the player above the server";
    EXPECT_EQ(store().getString(stageData::kCurStageKey), "5");

    // Forgets the first login's messages, so index 0 below is the new request.
    sent.clear();
    s->initServerData();
    answer(*sentOf(Proto::stage::info)[0], 1, {{"maxstage", 5}});
    EXPECT_TRUE(sentOf(Proto::stage::pass).empty()) << "the next login sends nothing again";
    EXPECT_EQ(s->getCurStage(), 5);
}

// A win made while no account is logged in, and who logs in before and after it.
struct OfflineWin {
    const char* name;
    std::optional<long long> lastLogin; // the account that logged in before the offline win
    long long nextLogin;
    bool wantResend;
};

class OfflineWinOwner : public ProgressionTest, public ::testing::WithParamInterface<OfflineWin> {};

TEST_P(OfflineWinOwner, BelongsToTheLastAccountLoggedInHereOrWaitsForTheFirstLogin)
{
    const OfflineWin& c = GetParam();
    auto s = stageData::getInstance();
    // A completed login leaves this account on record as the last one here, and a win stored later
    // with player id 0 is credited to it.
    if (c.lastLogin) {
        player::getInstance()->id = *c.lastLogin;
        s->initServerData();
        answer(*sentOf(Proto::stage::info)[0], 1, {{"maxstage", 5}});
        sent.clear();
    }
    player::getInstance()->id = 0; // offline
    stageData::storeWin(5, 1500);
    player::getInstance()->id = c.nextLogin;
    s->initServerData();
    answer(*sentOf(Proto::stage::info)[0], 1, {{"maxstage", 5}});
    EXPECT_EQ(sentOf(Proto::stage::pass).size(), c.wantResend ? 1u : 0u);
    // A win that counts lifts the player to 6; for another account the server's 5 stands.
    EXPECT_EQ(s->getCurStage(), c.wantResend ? 6 : 5);
}

INSTANTIATE_TEST_SUITE_P(Owners, OfflineWinOwner,
    ::testing::Values(OfflineWin{"SameAccountAgain", 42, 42, true},
                      OfflineWin{"AnotherAccount", 42, 7, false},
                      OfflineWin{"NoAccountEverLoggedIn", std::nullopt, 7, true}),
    [](const auto& info) { return std::string(info.param.name); });

// initServerEnd must come even when the request fails, so that whoever waits for it is not left
// hanging. The stored stage 4 stays in use.
TEST_F(StageDataTest, FailedStageInfoKeepsTheStoredStageAndStillEnds)
{
    store().setString(stageData::kCurStageKey, "4");
    auto s = stageData::getInstance();
    auto end = recordEvent("initServerEnd");
    s->initServerData();
    answer(*sentOf(Proto::stage::info)[0], 0);
    EXPECT_EQ(s->getCurStage(), 4);
    EXPECT_EQ(end->size(), 1u);
}

TEST_F(StageDataTest, NewGuestClearsTheStoredWin)
{
    player::getInstance()->id = 42;
    stageData::storeWin(3, 100);
    // Cleared before the record is created, so it starts from stage 1 and not from the 4 that
    // storeWin() had written.
    stageData::clearStoredWin();
    auto s = stageData::getInstance();
    EXPECT_EQ(s->getCurStage(), 1);
    s->initServerData();
    answer(*sentOf(Proto::stage::info)[0], 1, {{"maxstage", 1}});
    EXPECT_TRUE(sentOf(Proto::stage::pass).empty());
}

// The win moves the player to stage 3 at once, yet the gift comes from stage 2, the one won.
// Nothing is granted until battleEndEvent, which also clears isWin, so a second event finds no win
// to reward.
TEST_F(StageDataTest, GiftOfTheWonStageIsGrantedOnceAfterTheBattle)
{
    store().setString(stageData::kCurStageKey, "2");
    auto s = stageData::getInstance();
    s->gotoNextStage(100, Value::object(), false);
    G_event->send("battleEndEvent");
    auto bag = knapsackData::getInstance();
    EXPECT_EQ(bag->getItemNumById(202001), 2);
    EXPECT_EQ(player::getInstance()->getDiamond(), 5);
    EXPECT_NE(scene->getChildByTag(ui::popupTag::getAwardPanle), nullptr);
    EXPECT_FALSE(s->isWin);
    G_event->send("battleEndEvent");
    EXPECT_EQ(bag->getItemNumById(202001), 2) << "granted once";
}

TEST_F(StageDataTest, DoubleCoinGiftAloneShowsNoRewards)
{
    store().setString(stageData::kCurStageKey, "3");
    auto s = stageData::getInstance();
    // Asked before the win, while stage 3 is still the current one.
    EXPECT_TRUE(s->judgeIsDoubleCoin());
    s->gotoNextStage(100, Value::object(), false);
    G_event->send("battleEndEvent");
    EXPECT_EQ(scene->getChildByTag(ui::popupTag::getAwardPanle), nullptr);
    EXPECT_TRUE(knapsackData::getInstance()->isEmpty());
}

// Buying a slot in battle takes two messages: the purchase goes out first, and the use follows
// only when the purchase is accepted.
TEST_F(StageDataTest, BoughtSlotIsReportedAsAUse)
{
    auto uses = recordEvent("useItemTask");
    stageData::getInstance()->buyItemAndUse(202002);
    const Sent& buy = *sentOf(Proto::buy::item)[0];
    EXPECT_EQ(*buy.body, (Value{{"itemNum", 1}, {"itemId", 202002}}));
    EXPECT_TRUE(sentOf(Proto::Bag::useItem).empty());
    answer(buy, 1);
    ASSERT_EQ(sentOf(Proto::Bag::useItem).size(), 1u);
    EXPECT_EQ(*sentOf(Proto::Bag::useItem)[0]->body, (Value{{"itemNum", 1}, {"itemId", 202002}}));
    EXPECT_EQ(*uses, (std::vector<Value>{{{"num", 1}, {"id", 202002}}}));
}

} // namespace
} // namespace game::progtest
