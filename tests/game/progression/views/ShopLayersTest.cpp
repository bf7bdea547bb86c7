// The shop layers: tabs, rows and their texts, buying from a row, and the diamond shop.
#include "tests/game/progression/views/ViewsFixture.h"

#include "game/progression/views/shopView.h"
#include "game/shell/ui/Popups.h"
#include "platform/ui/ScrollView.h"

namespace game::progtest {
namespace {

// Opens the two shop layers over the shop configuration and reads their rows back by name. In the
// shop a flag, isShowItem, decides which tab's rows fill the list, and the two tab buttons trade
// places with it. Buying from a row goes through to the player's balance and rewrites that row's
// remaining count. The diamond shop builds its rows at the first opening and keeps them for later
// ones.
class ShopLayersTest : public ViewsTest {
protected:
    static platform::Node* rowOf(shopView& shop, long long id) { return shop.list->getChildByName("offer" + std::to_string(id)); }
    static std::string price(platform::Node* row) { return labelOf(row->findByName("buy_bt")->getChildByName("text")); }
};

TEST_F(ShopLayersTest, TheShopAlwaysOpensOnPackagesAndTheTabsSwapPlaces)
{
    auto& shop = open<shopView>("shop");
    EXPECT_FALSE(shop.isShowItem);
    auto* itemBt = shop.nodes.at("item_bt");
    auto* packageBt = shop.nodes.at("package_bt");
    EXPECT_EQ(itemBt->getPosition(), shop.btPos2) << "the disabled button marks the tab shown";
    EXPECT_EQ(labelOf(packageBt->getChildByName("text")), text("itemShopTitle"));
    // The same button leads back and forth: its text names the other tab, and a tap swaps both the
    // rows and the positions.
    ASSERT_TRUE(tap("package_bt"));
    EXPECT_TRUE(shop.isShowItem);
    EXPECT_EQ(itemBt->getPosition(), shop.btPos1);
    EXPECT_EQ(labelOf(packageBt->getChildByName("text")), text("package"));
    EXPECT_NE(rowOf(shop, 2001), nullptr);

    ASSERT_TRUE(tap("exit_bt"));
    runFor(0.2);
    open<shopView>("shop");
    // The layer was left on the item tab, so this fails if the choice survives closing. The
    // reference from the first opening is used again, as the view object is kept.
    EXPECT_FALSE(shop.isShowItem);
    EXPECT_NE(rowOf(shop, 1001), nullptr);
}

TEST_F(ShopLayersTest, RowsShowTheirDiscountCountAndPrice)
{
    auto& shop = open<shopView>("shop");
    EXPECT_EQ(shopView::discountText(Value{{"Discount", 0.7}}), fillText(text("discount"), {Value("7%")}));
    EXPECT_EQ(price(rowOf(shop, 1001)), "$1.99") << "a package shows its Dollar";
    EXPECT_EQ(price(rowOf(shop, 1003)), "120");
    // The two numbers are what is left and the limit, 3 of 3 before any purchase; one purchase
    // below makes it 2 of 3.
    EXPECT_EQ(labelOf(rowOf(shop, 1003)->findByName("surp_num")), fillText(text("surNum"), {Value(3), Value(3)}));
    EXPECT_EQ(labelOf(rowOf(shop, 1001)->findByName("surp_num")), "") << "no limit, no count";
    // Pieces stand in two columns: up to half in the first.
    auto plates = [](platform::Node* row) {
        std::vector<float> xs;
        for (const auto& c : row->getChildren())
            if (c->getName().rfind("piece", 0) == 0)
                xs.push_back(c->getPositionX());
        return xs;
    };
    const auto three = plates(rowOf(shop, 1001));
    // Half of three pieces rounds down to one, so the first column holds one and the second holds
    // two, which share an x. Two pieces split one and one.
    ASSERT_EQ(three.size(), 3u);
    EXPECT_LT(three[0], three[1]);
    EXPECT_EQ(three[1], three[2]);
    const auto two = plates(rowOf(shop, 1003));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_LT(two[0], two[1]);

    // A currency purchase rewrites the row's count at once.
    player::getInstance()->diamond = 200;
    press(rowOf(shop, 1003)->findByName("buy_bt"));
    EXPECT_EQ(labelOf(rowOf(shop, 1003)->findByName("surp_num")), fillText(text("surNum"), {Value(2), Value(3)}));
    // The price of 120 comes off the 200 held, leaving 80.
    EXPECT_EQ(player::getInstance()->diamond, 80);

    scene->getChildByTag(ui::popupTag::getAwardPanle)->removeFromParent(); // the package's award pop-up
    ASSERT_TRUE(tap("package_bt"));
    ASSERT_NE(rowOf(shop, 2101), nullptr);
    EXPECT_EQ(price(rowOf(shop, 2101)), "$2.99") << "a real-money item shows its Price amount";
}

TEST_F(ShopLayersTest, TheDiamondShopListsItsPacksOnceWithTheirBonus)
{
    auto& diamonds = open<shopDiamonView>("shop_diamon");
    ASSERT_EQ(diamonds.nodeList.size(), 4u);
    auto* first = diamonds.list->getChildByName("name_3001");
    auto* second = diamonds.list->getChildByName("name_3002");
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->findByName("zeng_img")->isVisible()) << "no bonus";
    EXPECT_TRUE(second->findByName("zeng_img")->isVisible());
    EXPECT_EQ(labelOf(second->findByName("z_txt")), "x30");
    EXPECT_EQ(labelOf(first->findByName("reward_txt")), "x60");
    EXPECT_EQ(labelOf(first->findByName("txt")), "$0.99");
    ASSERT_TRUE(tap("exit"));
    runFor(0.2);
    // Opening again must not append a second set of rows, so the list still has 4 children and not
    // 8.
    open<shopDiamonView>("shop_diamon");
    EXPECT_EQ(diamonds.list->getChildrenCount(), 4u) << "built once";
}

} // namespace
} // namespace game::progtest
