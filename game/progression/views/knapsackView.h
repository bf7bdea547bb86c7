#pragma once
// knapsackView: the bag layer ("knapsack"). Every stack of the bag is a cell of a grid of seven
// per row, named "item" + the stack's key and kept on the stack as its node; a tap opens the
// item tips of the stack. Cells are made at openings, removed when their stack leaves the bag
// (open or not), and laid out again on every change of the bag while the layer shows.
#include <memory>

#include "game/layers/base_layer.h"

namespace platform::ui {
class ScrollView;
}

namespace game {

class Item;

class knapsackView : public base_layer {
public:
    static constexpr const char* kLayout = "lyt/knapsack/knapsack.lyt";
    static constexpr int kPerRow = 7;

    void init_ctor() override;
    void showEvent(const Value& arg) override;
    void buttonClickEvent(platform::ui::Widget& button) override;

    /// Counts and places every cell in the bag's order.
    void updateView();
    static std::string cellName(const Value& key);

    NodeMap nodes;
    platform::ui::ScrollView* list = nullptr;

private:
    void build();
    void addCell(Item& item);
};

} // namespace game
