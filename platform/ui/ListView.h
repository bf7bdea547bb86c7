#pragma once
// A scroll view whose children are items stacked one after another: from the top down
// (vertical) or from the left (horizontal), `itemsMargin` apart, each centred across the list
// (or at the gravity's side). The inner container grows to hold them (never below the view), and
// the stack is laid out again at once after every change of items, margin or gravity.
// Items are widgets; an item's own size and anchor are kept.
#include "platform/ui/ScrollView.h"

#include <vector>

namespace platform::ui {

class ListView : public ScrollView {
public:
    enum class Gravity { Left, Right, CenterHorizontal, Top, Bottom, CenterVertical };

    ListView();
    static std::shared_ptr<ListView> create();

    void pushBackCustomItem(std::shared_ptr<Widget> item);
    /// Index past the end appends.
    void insertCustomItem(std::shared_ptr<Widget> item, std::size_t index);
    /// No-op past the end.
    void removeItem(std::size_t index);
    void removeLastItem();
    void removeAllItems();
    /// Null past the end.
    Widget* getItem(std::size_t index) const;
    const std::vector<std::shared_ptr<Widget>>& getItems() const { return m_items; }
    /// The item's index, or npos.
    std::size_t getIndex(const Widget& item) const;

    void setItemsMargin(float margin);
    float getItemsMargin() const { return m_margin; }
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return m_gravity; }
    void setContentSize(Size size) override;

    /// Lays the items out now (after an item changed its own size).
    void refreshView();

protected:
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget& from) override;

private:
    std::vector<std::shared_ptr<Widget>> m_items;
    float m_margin = 0.0f;
    Gravity m_gravity = Gravity::CenterHorizontal;
};

using ListViewPtr = std::shared_ptr<ListView>;

} // namespace platform::ui
