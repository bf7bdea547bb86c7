#pragma once
// The sign-in layer ("signIn"): the 30-day calendar, the days left, the sign and make-up
// buttons. It grants the day just signed when the data sends "signSuccUpdateViwe"; the layer
// listens to that once, from its creation, so a day is granted once however often it opened.
// The calendar is built at the first show and then changed cell by cell.
#include <map>
#include <memory>

#include "game/layers/base_layer.h"
#include "game/shell/ui/Schedule.h"

namespace platform::ui {
class Text;
}

namespace game {

class signInView : public base_layer {
public:
    static constexpr const char* kLayout = "lyt/signin/signin.lyt";
    static constexpr int kPerRow = 6;

    void init_ctor() override;
    void showEvent(const Value& arg) override;
    void buttonClickEvent(platform::ui::Widget& button) override;

    void initItemView();
    void setCanSuSignTx(int signedDays, int remaining, bool animate);
    void signSuccess();

    /// The scroll position (per cent from the top) that shows the row of the next day to sign.
    static float rowPercent(int signedDays);

    struct Cell {
        std::shared_ptr<platform::ui::Widget> node;
        int itemType = 0;
        long long itemId = 0;
        long long itemNum = 0;
    };
    std::map<int, Cell> cells;
    bool isScrolling() const { return m_scroll.isPending(); }

private:
    void build();
    void markSigned(Cell& cell);
    void markNext(Cell& cell);
    void scrollStep(float step, float target, int left);

    bool m_built = false;
    platform::ui::Text* m_daysLabel = nullptr;
    platform::ui::Text* m_tipsLabel = nullptr;
    DelayEntry m_scroll;
};

} // namespace game
