#pragma once
// heroView: the hero layer ("card"). Right: the battle card's slot, then the other owned cards
// and the locked cards in a grid; left: one owned card in large with its level, texts, skill and
// level-up button. A locked card opens the recruit panel. Built on the first opening and kept;
// every opening redraws both sides with the battle card on the left.
#include <memory>
#include <optional>

#include "game/layers/base_layer.h"

namespace platform::ui {
class ScrollView;
class Text;
} // namespace platform::ui

namespace game {

struct HeroCard;

class heroView : public base_layer {
public:
    static constexpr const char* kLayout = "lyt/card/card_node.lyt";
    static constexpr const char* kRecruitLayout = "lyt/card/unlock_card_node.lyt";

    void init_ctor() override;
    void showEvent(const Value& arg) override;
    void buttonClickEvent(platform::ui::Widget& button) override;
    bool hasCancelEvent() const override { return true; }
    void cancelEvent(const std::string& name) override;

    /// The layout node of that name (the tutorial asks for up_lv_bt).
    platform::Node* getButton(std::string_view name) const;

    void updateRight();
    /// Redraws the left panel, first switching it to the card when one is given.
    void updateLeft(std::optional<long long> cardId = std::nullopt);
    void upLevel(long long cardId);
    void openRecruit(long long cardId);
    void closeRecruit();

    NodeMap nodes;
    /// The card the left panel shows.
    std::optional<long long> leftId;
    platform::ui::ScrollView* list = nullptr;
    std::shared_ptr<platform::Node> recruitPanel;
    std::shared_ptr<platform::Node> recruitMask;

private:
    void build();
    /// A slot like the battle card's: background, name line and a head button for the card.
    std::shared_ptr<platform::Node> makeSlot(const HeroCard& card, bool owned);
    void fillSlot(platform::Node& slot, const HeroCard& card, bool owned);

    std::shared_ptr<platform::Node> m_slotTemplate;
    std::shared_ptr<platform::ui::Text> m_desc;
    std::shared_ptr<platform::ui::Text> m_skill;
    std::shared_ptr<platform::ui::Text> m_tip;
    NodeMap m_recruitNodes;
};

} // namespace game
