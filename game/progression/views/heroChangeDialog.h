#pragma once
// The hero change dialog: a grid of the owned heroes with the battle hero marked, one pick at a
// time and a confirm that makes the pick the battle hero. The stage panel opens it (its
// changeCard and getChangCardNode forward here) and is told of a change through cardUpNode.
// The dialog and its mask live on the parent given to open; both are removed on close.
#include <functional>
#include <memory>
#include <vector>

#include "game/shell/ui/ButtonBinding.h"

namespace platform {
class Node;
namespace ui {
class ScrollView;
}
} // namespace platform

namespace game {

class heroChangeDialog : public ButtonEventHandler, public std::enable_shared_from_this<heroChangeDialog> {
public:
    static constexpr const char* kLayout = "lyt/card/choose_hero_node.lyt";

    /// cardUpNode runs after a confirmed change of the battle hero.
    explicit heroChangeDialog(std::function<void()> cardUpNode);

    /// changeCard: builds the dialog at z 10 on parent (its mask at z 9) and grows it in; sends
    /// "openViewEndchange_card" when it has opened.
    void open(platform::Node& parent);
    void close();
    bool isOpen() const { return m_root != nullptr; }

    /// getChangCardNode: the first card that is not the battle hero, or null.
    platform::Node* getChangCardNode() const;

    void buttonClickEvent(platform::ui::Widget& button) override;
    void tapCard(platform::Node& card);
    /// Places the scroll thumb for the list's offset.
    void updateSlider();

    struct Card {
        std::shared_ptr<platform::Node> node;
        long long id = 0;
        bool isUp = false;
    };
    std::vector<Card> heroNodeList;
    /// Index into heroNodeList of the pick; -1 for none.
    int _curPcikCard = -1;

private:
    void draw(const Card& card, bool picked);

    std::function<void()> m_cardUpNode;
    std::shared_ptr<platform::Node> m_root;
    std::shared_ptr<platform::Node> m_mask;
    NodeMap m_nodes;
    platform::ui::ScrollView* m_list = nullptr;
};

} // namespace game
