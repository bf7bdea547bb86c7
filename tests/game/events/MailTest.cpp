// The mail layer over its data: rows, ages, slots, claims once the server confirms.
#include "EventsFixture.h"

#include <cmath>
#include <limits>

#include "game/events/mailData.h"
#include "game/events/mailView.h"
#include "game/link/Proto.h"
#include "game/shell/ui/Popups.h"

namespace game {
namespace {

// Plays the server's side of the mailbox and checks what the layer shows and what the player
// receives. openWith fills the box through a reply and then opens the layer, claimRow taps a row's
// button, and a reply to that claim decides whether anything is granted. Item counts are read
// before and after, and badge follows the hub's mail mark. The MailAge tests need no scene and
// call the static age helpers directly.
class Mail : public testing::EventsTest {
protected:
    void SetUp() override
    {
        EventsTest::SetUp();
        G_event->add("setMailTips", [this](const EventArgs& a) { badge = a.num<bool>(0); });
    }
    /// The box the server sends, then the layer opened over it.
    std::shared_ptr<mailView> openWith(Value mails)
    {
        // The request goes out first so the reply has something to answer, and the layer opens
        // last so its rows are built from the filled box.
        mailData::getInstance()->initServerData();
        reply(Proto::Mail::info, ok(std::move(mails)));
        return open<mailView>(C_::layerName::mail);
    }
    // The age is in seconds. The attachment lists item_count pairs joined by "|", so
    // "101001_10|101002_5" is two rewards; an empty content or attachment falls back on the mail's
    // template.
    static Value mail(int number, std::string content, long long age, std::string attachment)
    {
        return Value{{"peEmailNo", number}, {"peContent", content}, {"peInfo", age}, {"peAttachment", attachment}};
    }
    // The key is the row's place counted from 1, not the mail number: mail 7 alone at the top is
    // row 1. A failed assertion only leaves this helper, and the calling test goes on.
    void claimRow(mailView& v, int key)
    {
        auto* bt = v.rows.at(key).node->getChildByName<platform::ui::Widget>("draw_bt");
        ASSERT_NE(bt, nullptr);
        tapAt(bt->getWorldCenter());
    }
    bool popupShown() const { return scene->getChildByTag(ui::popupTag::getAwardPanle) != nullptr; }

    // Empty until the first event, so a badge that was never sent differs from one sent as false.
    std::optional<bool> badge;
};

TEST(MailAge, Bands)
{
    struct Case {
        long long seconds;
        long long n;
        const char* unit;
    };
    // Counts are cut to whole units: 60 s is 1 m and 7200 s is 2 h. 60 days make 2 months of 30
    // days, and 720 days make 2 years, which years of 365 days would not give.
    for (const Case c : {Case{59, 59, "s"}, Case{60, 1, "m"}, Case{7200, 2, "h"}, Case{2 * 86400, 2, "d"},
             Case{60 * 86400, 2, "mothe"}, Case{720 * 86400, 2, "year"}}) {
        const auto [n, unit] = mailView::mailAge(c.seconds);
        EXPECT_EQ(n, c.n) << c.seconds;
        EXPECT_EQ(unit, c.unit) << c.seconds;
    }
}

TEST(MailAge, AnAgeNoCountHoldsReadsAsNew)
{
    // None of these fits a signed 64-bit count, so each must read exactly like an age of 0.
    for (const Value& age : {Value(1e300), Value(std::nan("")), Value(std::numeric_limits<double>::infinity()),
             Value(std::numeric_limits<unsigned long long>::max())})
        EXPECT_EQ(mailView::mailAgeText(age), mailView::mailAgeText(Value(0))) << age.dump();
}

TEST_F(Mail, RowsShowTitleAgeAndOneSlotPerReward)
{
    auto view = openWith(Value::array({mail(1, "", 59, "101001_10|101002_5"), mail(3, "34002", 7200, "")}));
    ASSERT_EQ(view->rows.size(), 2u);
    auto& first = *view->rows.at(1).node;
    EXPECT_EQ(textOf(first.getChildByName("center_tx")), getUITx(34001).value_or("?")) << "the template's title";
    EXPECT_EQ(textOf(first.getChildByName("time_tx")), "59" + getUITx("s").value_or("") + getUITx("before").value_or(""));
    auto* slot1 = first.getChildByName("award_bg");
    auto* slot2 = first.getChildByName("award_bg2");
    ASSERT_TRUE(slot1 && slot2);
    // The second slot is placed one slot width plus a gap of 15 to the right of the first.
    EXPECT_FLOAT_EQ(slot2->getPositionX() - slot1->getPositionX(), slot1->getContentSize().width + 15.0f);
    EXPECT_EQ(textOf(slot2->getChildByName("award_num")), "5");
    auto& second = *view->rows.at(2).node;
    EXPECT_EQ(textOf(second.getChildByName("center_tx")), getUITx(34002).value_or("?")) << "peContent wins";
    EXPECT_EQ(textOf(second.getChildByName("time_tx")), "2" + getUITx("h").value_or("") + getUITx("before").value_or(""));
    EXPECT_EQ(view->rows.at(2).rewards.size(), 2u) << "the template's rewards";
    EXPECT_FALSE(view->nodeAr_.at("zwnr_img")->isVisible());
}

TEST_F(Mail, AClaimGrantsOnlyOnceConfirmedAndTotalsEachItem)
{
    // Mail 7 names the same item twice, so its claim must add 10 + 5 = 15.
    auto view = openWith(Value::array({mail(7, "", 10, "101002_10|101002_5"), mail(8, "", 10, "101001_3")}));
    const long long coins = held(101002);
    claimRow(*view, 1);
    ASSERT_EQ(sent(Proto::Mail::getOne).size(), 1u);
    EXPECT_EQ(sent(Proto::Mail::getOne)[0], (Value{{"peEmailNo", 7}}));
    EXPECT_EQ(held(101002), coins) << "nothing before the server confirms";
    reply(Proto::Mail::getOne, ok(nullptr));
    EXPECT_EQ(held(101002), coins + 15);
    EXPECT_TRUE(popupShown());
    EXPECT_FALSE(view->rows.contains(1));
    EXPECT_EQ(badge, true) << "one mail left";

    // The last mail: the claim-all button goes, the empty box shows, the badge goes off.
    dismissPopup();
    // Keys are not renumbered when a row goes: the second mail is still row 2 after row 1 has been
    // claimed.
    claimRow(*view, 2);
    reply(Proto::Mail::getOne, ok(nullptr));
    EXPECT_TRUE(view->rows.empty());
    EXPECT_FALSE(view->nodeAr_.at("on_key_load")->isVisible());
    EXPECT_TRUE(view->nodeAr_.at("zwnr_img")->isVisible());
    EXPECT_EQ(badge, false);
}

TEST_F(Mail, RefusedOrLateConfirmationsGrantNothing)
{
    auto view = openWith(Value::array({mail(1, "", 10, "101002_10")}));
    const long long coins = held(101002);
    claimRow(*view, 1);
    reply(Proto::Mail::getOne, Value{{"retStatus", 0}});
    EXPECT_EQ(held(101002), coins);
    EXPECT_TRUE(view->rows.contains(1)) << "a refused claim changes nothing";

    runFor(1.1); // the row's button takes taps again
    // Two claims for the same row go out before either is answered. Both are then confirmed, yet
    // the coins rise by 10 and not 20.
    claimRow(*view, 1);
    runFor(1.1);
    claimRow(*view, 1);
    reply(Proto::Mail::getOne, ok(nullptr));
    reply(Proto::Mail::getOne, ok(nullptr));
    EXPECT_EQ(held(101002), coins + 10) << "the second confirmation finds the row gone";
}

TEST_F(Mail, ClaimAllTotalsAcrossRowsOrToastsTheRefusal)
{
    // The coins are split over two mails, 10 + 5 = 15; the single 101001 is a different item and
    // stays out of that sum.
    auto view = openWith(Value::array({mail(1, "", 10, "101002_10"), mail(2, "", 10, "101002_5|101001_1")}));
    const long long coins = held(101002);
    ASSERT_TRUE(tap("on_key_load"));
    reply(Proto::Mail::getAll, Value{{"retStatus", 0}, {"retMsg", "The mailbox is empty"}});
    EXPECT_EQ(held(101002), coins);
    EXPECT_NE(scene->getChildByTag(ui::popupTag::tipsBan), nullptr) << "the refusal is toasted";
    EXPECT_EQ(view->rows.size(), 2u);

    runFor(1.1);
    ASSERT_TRUE(tap("on_key_load"));
    reply(Proto::Mail::getAll, ok(nullptr));
    EXPECT_EQ(held(101002), coins + 15);
    EXPECT_TRUE(view->rows.empty());
    EXPECT_EQ(badge, false);
    // The data behind the layer is emptied too, not only the rows on show.
    EXPECT_TRUE(mailData::getInstance()->getMail().empty());
}

} // namespace
} // namespace game
