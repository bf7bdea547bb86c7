#pragma once
// The prize turntable's panel: the wheel and its slots, the turn button with the cooldown, the
// bonus meter at the wheel's centre, the double-mode switch, the spin and duel animations, the
// explanation and the purchase of double-spin items. A plain node the hub keeps hidden as its
// `turntable` for its whole life and shows on `mode4` (and from a task's go-to); the rules and
// the server traffic are TurntableData's. Its node's origin is the screen's bottom-left corner.
//
// Input mask (z 3): hidden at rest, clear while a spin is asked and turns, dark under the
// explanation, the duel and the purchase panel. A spin ends (and grants) 3.5 s after its reply.
#include <memory>

#include "game/shell/Value.h"
#include "game/shell/ui/ButtonBinding.h"
#include "game/shell/ui/Schedule.h"
#include "platform/scene/Node.h"

namespace platform::ui {
class Button;
class RadialProgress;
class Text;
class TextField;
class Widget;
} // namespace platform::ui

namespace game {

class TurntableData;

class TurntableView : public platform::Node, public ButtonEventHandler {
public:
    static constexpr const char* kLayout = "lyt/turntable/turntable_node.lyt";
    static constexpr const char* kExplainLayout = "lyt/turntable/truntable_explain_node.lyt";
    static constexpr const char* kPkLayout = "lyt/turntable/pk_node.lyt";
    static constexpr const char* kEndLayout = "lyt/turntable/end_node.lyt";
    static constexpr const char* kBuyLayout = "lyt/common/buy_item_node.lyt";
    static constexpr float rotateInitNum = 2880.0f;
    static constexpr float rotationTimes = 3.5f;

    /// Built at once, hidden; listens to the data's events for as long as it lives.
    static std::shared_ptr<TurntableView> create();

    void show();
    void close();
    void buttonClickEvent(platform::ui::Widget& button) override;

    /// The redraw on "initTurntableSrViwe" and after a spin.
    void refresh();
    /// Lays out the slot list on "updateTurntableItemView".
    void updateItems();
    /// Turns the wheel to the prize on "startTurntableAction".
    void startAction();

    /// Degrees a spin turns the wheel from `rotation` to stop with slot `index` under the pointer.
    static float spinDegrees(float rotation, int index);
    /// The purchase panel's count: the field's number, or 1 when it holds none.
    static long long countOf(const std::string& field);

    bool isRuning = false;
    std::shared_ptr<TurntableData> data;
    platform::Node* view = nullptr;
    std::shared_ptr<platform::ui::Widget> mask;
    std::shared_ptr<platform::Node> mask_;
    std::shared_ptr<platform::ui::RadialProgress> award_loading;
    std::shared_ptr<platform::ui::Text> btTime;
    std::shared_ptr<platform::ui::Button> awardIcon;
    std::shared_ptr<platform::Node> endNode;
    std::shared_ptr<platform::Node> expNode;
    std::shared_ptr<platform::Node> pkNode;
    std::shared_ptr<platform::Node> buyNode;
    NodeMap nodeAr;
    NodeMap buyNodes;

private:
    void build();
    void setMask(bool shown, bool dark);
    void spinEnded();
    void runDuel();
    void showDuelStep(int step);
    void showDuelResult();
    void showExplain();
    void closeExplain();
    void openBuy();
    void closeBuy();
    void buyButton(platform::ui::Widget& button);
    void setBuyCount(long long count, float fit);
    void setButtonImage(const char* name, const char* path);
    std::shared_ptr<TurntableView> self();

    std::shared_ptr<platform::ui::Widget> m_panel;
    long long m_unitPrice = 0;
    long long m_priceItem = 0;
    DelayEntry m_duel;
};

} // namespace game
