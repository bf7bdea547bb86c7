#pragma once
// shopView: the shop layer ("shop") with its two tabs, gift packages and items, each offer paid
// with a currency or with real money; shopDiamonView: the diamond shop ("shop_diamon"), whose
// packs are all real money. Purchases follow shopData. The shop always opens on the package
// tab and rebuilds a tab's rows whenever it is shown; the diamond shop builds its rows once.
#include <memory>
#include <vector>

#include "game/layers/base_layer.h"
#include "platform/core/Geometry.h"

namespace platform::ui {
class ScrollView;
}

namespace game {

class shopData;

class shopView : public base_layer {
public:
    static constexpr const char* kLayout = "lyt/shop/shop_nor.lyt";
    static constexpr int kItemType = 2;
    static constexpr int kPackageType = 1;

    void init_ctor() override;
    void showEvent(const Value& arg) override;
    void buttonClickEvent(platform::ui::Widget& button) override;

    /// Builds the item tab (true) or the package tab.
    void buildTab(bool items);
    void buy(const Value& row, platform::Node& rowNode);
    void updateSlider();
    /// The discount text of an offer ("{1}% off" with Discount x 10).
    static std::string discountText(const Value& row);
    /// The count left of a limited offer; "" without a limit.
    std::string surpText(const Value& row) const;

    std::shared_ptr<shopData> _data;
    bool isShowItem = false;
    std::vector<std::shared_ptr<platform::Node>> nodeList;
    platform::Vec2 btPos1, btPos2;
    float _sliderH = 0, _initY = 0, _sHeight = 0;
    NodeMap nodes;
    platform::ui::ScrollView* list = nullptr;

private:
    void build();
    std::shared_ptr<platform::Node> itemRow(const Value& row, platform::Node& temp);
    std::shared_ptr<platform::Node> packageRow(const Value& row, platform::Node& temp);
    void fillBuyButton(platform::Node& row, const Value& offer, bool itemTab);
};

class shopDiamonView : public base_layer {
public:
    static constexpr const char* kLayout = "lyt/shop/shop_zuanshi.lyt";

    void showEvent(const Value& arg) override;
    void buttonClickEvent(platform::ui::Widget& button) override;

    int shopType = 3;
    std::vector<std::shared_ptr<platform::Node>> nodeList;
    NodeMap nodes;
    platform::ui::ScrollView* list = nullptr;
};

} // namespace game
