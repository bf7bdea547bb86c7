#pragma once
// The ranking layer ("rank"): the stage ranking and the rich list in two tabs over a pool of at
// most N recycled rows (N from the list's height), the player's own row, and the worship buttons
// on the top three stage rows. Every show asks both rankings again (with the waiting mask); the
// layer redraws on "updateRankView" and then always shows the stage tab.
//
// The pool's rows form a ring: head the top row, end the bottom one. Scrolling moves at most
// one row each way per movement, from the head to below the end or back, refilled for its new
// place; a refresh or tab switch lays the ring out again from place 1.
#include <deque>
#include <memory>
#include <vector>

#include "game/layers/base_layer.h"
#include "platform/core/Geometry.h"

namespace platform::ui {
class ScrollView;
class Widget;
} // namespace platform::ui

namespace game {

class rankView : public base_layer {
public:
    static constexpr const char* kLayout = "lyt/rank/rank_node.lyt";
    static constexpr float kGap = 12.0f;
    static constexpr float kTop = 7.0f;

    void init_ctor() override;
    void showEvent(const Value& arg) override;
    void buttonClickEvent(platform::ui::Widget& button) override;

    /// Redraws the tab (true: the stage ranking) from place 1.
    void showTab(bool stage);
    /// Moves pool rows after the list's content moved.
    void onScroll();
    /// The most rows the pool holds.
    int poolSize() const { return m_poolSize; }
    bool stageShown() const { return m_stageTab; }

    struct PoolRow {
        std::shared_ptr<platform::ui::Widget> node;
        int place = 0;
        int made = 0; ///< the order the row was made in
    };
    /// The shown rows in ring order, head first.
    std::deque<PoolRow> ring;
    /// Rows made and hidden, because the shown ranking is shorter than the pool.
    std::vector<PoolRow> m_spare;

private:
    void build();
    void fill(PoolRow& row, int place);
    void fillOwn();
    float rowY(int place) const;
    int placeCount() const;

    bool m_built = false;
    bool m_listening = false;
    bool m_stageTab = true;
    int m_poolSize = 0;
    float m_rowHeight = 0.0f;
    platform::ui::ScrollView* m_list = nullptr;
    platform::ui::Widget* m_temp = nullptr;
    platform::Vec2 m_stageTabPos;
    platform::Vec2 m_monTabPos;
};

} // namespace game
