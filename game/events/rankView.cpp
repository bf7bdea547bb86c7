/*
 * Draws two ranking tabs over a small set of row nodes that are reused while the list scrolls. A
 * show asks rankData for fresh rankings and draws what is already held; the "updateRankView" event
 * then redraws through showTab. showTab sizes the scroll area, lays the ring out from place 1 and
 * fills the player's own row, while onScroll moves single rows between the ring's ends and refills
 * them. Both rely on rowY, which reads the scroll area's inner height, so that height must be set
 * before rows are placed.
 */
#include "game/events/rankView.h"

#include <algorithm>
#include <cmath>

#include "game/events/LayerKit.h"
#include "game/events/Reply.h"
#include "game/events/rankData.h"
#include "game/progression/player.h"
#include "game/progression/stageData.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/UiKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
constexpr platform::Color3B kNameColour{0xff, 0xef, 0x9e};


// A place's medal or number in the row's placeholder, the label fitted to 70.
void setPlace(platform::Node& row, long long place)
{
    auto* pos = row.getChildByName("rank_pos");
    if (!pos)
        return;
    // A recycled row still carries the mark of its last place, so the placeholder is emptied
    // first; if no mark comes back, it stays empty.
    pos->removeAllChildren();
    auto mark = ui::getRankNode(static_cast<int>(place));
    if (!mark)
        return;
    if (auto* text = dynamic_cast<platform::ui::Text*>(mark.get()))
        ui::textScale(text, 70.0, true);
    pos->addChild(mark);
}

void setHead(platform::Node& row, const Value& headId)
{
    auto* pos = row.getChildByName("head_pos");
    if (!pos)
        return;
    pos->removeAllChildren();
    if (auto head = ui::createHeadNode(headId)) {
        head->setScale(0.6f);
        pos->addChild(head);
    }
}

void setLabel(platform::Node& row, const char* name, std::string text, std::optional<double> fit = std::nullopt)
{
    auto* label = row.findByName<platform::ui::Text>(name);
    if (!label)
        return;
    label->setString(std::move(text));
    if (fit)
        ui::textScale(label, *fit, true);
}
} // namespace

void rankView::init_ctor()
{
    isNeedAction = true;
}

void rankView::build()
{
    // Leaves m_built false on failure, so the next show tries again.
    if (!events::buildPanel(*this, kLayout))
        return;
    events::bindButtons(*this, {"stage_bt", "money_bt", "exit_bt"}, true);
    events::setText(events::find<platform::ui::Text>(nodeAr_, "title"), getUITx("rankName").value_or(""));
    m_list = events::find<platform::ui::ScrollView>(nodeAr_, "scrollView");
    m_temp = events::find<platform::ui::Widget>(nodeAr_, "temp");
    if (auto* stage = events::find<platform::ui::Button>(nodeAr_, "stage_bt")) {
        // stage_bt marks the shown tab and takes no clicks; money_bt is the one that switches.
        // showTab swaps their positions and texts to match.
        stage->setEnabled(false);
        m_stageTabPos = stage->getPosition();
    }
    if (auto* money = events::find(nodeAr_, "money_bt"))
        m_monTabPos = money->getPosition();
    if (m_list && m_temp) {
        m_list->setScrollBarEnabled(false);
        m_rowHeight = m_temp->getContentSize().height;
        const float listHeight = m_list->getContentSize().height;
        // Rows needed for the list's height at one row plus gap each, rounded up: a list 600 high
        // with rows of 100 gives 607 / 112 = 5.4, so 6.
        m_poolSize = static_cast<int>(std::ceil((listHeight + kTop) / (m_rowHeight + kGap)));
        // Held weakly, so the listener does not keep the layer alive.
        std::weak_ptr<rankView> weak = std::static_pointer_cast<rankView>(shared_from_this());
        m_list->addEventListener([weak](platform::ui::ScrollView&, platform::ui::ScrollView::EventType type) {
            if (type != platform::ui::ScrollView::EventType::ContainerMoved)
                return;
            if (auto self = weak.lock())
                self->onScroll();
        });
    }
    m_built = true;
}

void rankView::showEvent(const Value&)
{
    if (!m_built)
        build();
    // One listener per layer: without the flag each further show would add another, and one event
    // would redraw several times.
    if (!m_listening && G_event) {
        m_listening = true;
        std::weak_ptr<rankView> weak = std::static_pointer_cast<rankView>(shared_from_this());
        G_event->add("updateRankView", [weak](const EventArgs&) {
            if (auto self = weak.lock())
                self->showTab(true);
        });
    }
    rankData::getInstance()->initServerData(true);
    showTab(true);
}

int rankView::placeCount() const
{
    auto data = rankData::getInstance();
    return static_cast<int>(m_stageTab ? data->getStageInfo().size() : data->getMonRank().size());
}

float rankView::rowY(int place) const
{
    const float height = m_list ? m_list->getInnerContainerSize().height : 0.0f;
    // The centre of the row, counted down from the top because y grows upwards. With an inner
    // height of 1127 and rows of 100, place 1 is at 1127 - 7 - 50 = 1070 and place 2 is 112 lower,
    // at 958.
    return height - kTop - static_cast<float>(place - 1) * (m_rowHeight + kGap) - m_rowHeight / 2;
}

void rankView::showTab(bool stage)
{
    m_stageTab = stage;
    if (!m_list || !m_temp)
        return;
    auto* stageBt = events::find(nodeAr_, "stage_bt");
    auto* moneyBt = events::find(nodeAr_, "money_bt");
    if (stageBt && moneyBt) {
        // Each ranking's title keeps its spot on screen; what moves is the disabled button, which
        // goes under the title of the shown tab.
        events::setText(stageBt->getChildByName<platform::ui::Text>("text"), getUITx(stage ? "stageRank" : "monRank").value_or(""));
        events::setText(moneyBt->getChildByName<platform::ui::Text>("text"), getUITx(stage ? "monRank" : "stageRank").value_or(""));
        stageBt->setPosition(stage ? m_stageTabPos : m_monTabPos);
        moneyBt->setPosition(stage ? m_monTabPos : m_stageTabPos);
    }
    const int count = placeCount();
    const auto size = m_list->getContentSize();
    // Ten rows of 100 need 7 + 10 * 112 = 1127. The height never drops below the list's own, so a
    // short ranking still starts at the top.
    m_list->setInnerContainerSize({size.width, std::max(size.height, kTop + static_cast<float>(count) * (m_rowHeight + kGap))});

    // The ring starts again from place 1: rows are taken in the order they were made.
    std::vector<PoolRow> rows(ring.begin(), ring.end());
    // Shown and hidden rows together are all the rows made so far, so their count is also the next
    // free number for made.
    rows.insert(rows.end(), m_spare.begin(), m_spare.end());
    std::sort(rows.begin(), rows.end(), [](const PoolRow& a, const PoolRow& b) { return a.made < b.made; });
    ring.clear();
    m_spare.clear();
    // A ranking of 3 with a pool of 6 shows 3 rows; the others wait in m_spare for a longer one.
    const int shown = std::min(count, m_poolSize);
    std::weak_ptr<rankView> weak = std::static_pointer_cast<rankView>(shared_from_this());
    for (int place = 1; place <= shown; ++place) {
        // Rows are cloned only when a ranking first needs them, and then kept for later draws.
        if (rows.size() < static_cast<std::size_t>(place)) {
            PoolRow made;
            made.made = static_cast<int>(rows.size());
            made.node = m_temp->clone();
            made.node->setName("rank" + std::to_string(place));
            if (auto* bg = dynamic_cast<platform::ui::ImageView*>(made.node.get()))
                bg->loadTexture("tex/common/rank_bg.png");
            if (auto* name = made.node->findByName<platform::ui::Text>("name"))
                name->setTextColor({kNameColour.r, kNameColour.g, kNameColour.b, 255});
            if (auto* bt = made.node->findByName<platform::ui::Widget>("worship_bt")) {
                events::setText(bt->getChildByName<platform::ui::Text>("text"), getUITx("worship").value_or(""));
                // The pointer only identifies the row. Its place is looked up in the ring at the
                // click, because recycling may have given the node another place since the handler
                // was bound.
                platform::ui::Widget* rowNode = made.node.get();
                buttonClick(bt, [weak, rowNode](platform::ui::Widget& button) {
                    auto self = weak.lock();
                    if (!self)
                        return;
                    for (const PoolRow& r : self->ring)
                        if (r.node.get() == rowNode) {
                            rankData::getInstance()->worship(r.place);
                            button.setVisible(false);
                        }
                }, true);
            }
            m_list->addChild(made.node);
            rows.push_back(std::move(made));
        }
        PoolRow& row = rows[static_cast<std::size_t>(place - 1)];
        row.node->setVisible(true);
        fill(row, place);
        // The ring stores a copy that shares the node, so fill has to set the place before the
        // copy is taken.
        ring.push_back(row);
    }
    for (std::size_t i = static_cast<std::size_t>(shown); i < rows.size(); ++i) {
        rows[i].node->setVisible(false);
        rows[i].place = 0;
        m_spare.push_back(rows[i]);
    }
    // The ring now covers the first places, so the view must go back to the top to show them.
    m_list->jumpToTop();
    fillOwn();
}

void rankView::fill(PoolRow& row, int place)
{
    // Place and position are set even when the ranking has no such entry; in that case the row's
    // contents stay as they were.
    row.place = place;
    auto& n = *row.node;
    n.setPosition(m_list->getInnerContainerSize().width / 2, rowY(place));
    auto data = rankData::getInstance();
    const auto& list = m_stageTab ? data->getStageInfo() : data->getMonRank();
    if (place < 1 || place > static_cast<int>(list.size()))
        return;
    const rankData::Row& r = list[static_cast<std::size_t>(place - 1)];
    setPlace(n, place);
    setHead(n, r.headId);
    setLabel(n, "name", r.name);
    auto* monBg = n.findByName("mon_bg");
    auto* worship = n.findByName("worship_bt");
    // Both branches set the stage label, mon_bg and the worship button, since a reused row may
    // last have shown the other tab.
    if (m_stageTab) {
        setLabel(n, "stage_num", fillText(getUITx("onStage").value_or(""), {Value(r.value)}));
        if (monBg)
            monBg->setVisible(false);
        // The flag is false beyond place 3, so rows from place 4 on hide the button.
        if (worship)
            worship->setVisible(data->getWorshipInfoByIndex(place));
    } else {
        setLabel(n, "stage_num", "");
        if (monBg)
            monBg->setVisible(true);
        setLabel(n, "mon_num", fillText(getUITx("conDimNum").value_or(""), {Value(r.value)}), 195.0);
        if (worship)
            worship->setVisible(false);
    }
}

void rankView::fillOwn()
{
    if (!m_temp)
        return;
    auto data = rankData::getInstance();
    // The template that pool rows are cloned from doubles as the player's own row. showTab calls
    // this after its cloning loop; a row cloned on a later draw gets its own contents from fill.
    auto& own = *m_temp;
    own.setVisible(true);
    const Value name = qz.G_player ? qz.G_player->getName() : Value();
    setLabel(own, "name", events::textOf(name));
    setHead(own, qz.G_player ? qz.G_player->headIcon : Value(1));
    auto* monBg = own.findByName("mon_bg");
    if (auto* worship = own.findByName("worship_bt"))
        worship->setVisible(false);
    if (m_stageTab) {
        setPlace(own, data->getStageInfo_oneself());
        const auto record = stageData::peekInstance();
        // The current stage is the one still to be passed, so the last one passed is one less: 12
        // shows 11. Without a record it counts as stage 1 and shows 0.
        const long long stage = (record ? record->getCurStage() : 1) - 1;
        setLabel(own, "stage_num", fillText(getUITx("onStage").value_or(""), {Value(stage)}));
        if (monBg)
            monBg->setVisible(false);
    } else {
        const auto mine = data->getMonRank_oneself();
        setPlace(own, mine.rank);
        setLabel(own, "stage_num", "");
        if (monBg)
            monBg->setVisible(true);
        setLabel(own, "mon_num", fillText(getUITx("conDimNum").value_or(""), {Value(mine.mon)}), 195.0);
    }
}

void rankView::onScroll()
{
    if (!m_list || ring.empty())
        return;
    const int count = placeCount();
    // The container's y is negative while content lies below the view, so its negation is the
    // view's bottom edge in row coordinates. Inner height 1127, list height 600 and y at -527 give
    // a view from 527 to 1127.
    const float viewBottom = -m_list->getInnerContainerPosition().y;
    const float viewTop = viewBottom + m_list->getContentSize().height;
    const float half = m_rowHeight / 2;
    // Going down: the head row goes below the end row.
    if (ring.size() > 1 && ring.back().place < count && viewBottom < rowY(ring.back().place) - half) {
        // The view has passed the end row's lower edge. With rows of 100, six in the ring and an
        // inner height of 1127, place 6 ends at 460; at a view bottom of 400 the row of place 1 is
        // refilled as place 7.
        PoolRow head = ring.front();
        ring.pop_front();
        // The ring held at least two rows before the pop, so back() still exists here.
        fill(head, ring.back().place + 1);
        ring.push_back(head);
    }
    // Going up: the end row goes above the head row.
    if (ring.size() > 1 && ring.front().place > 1 && rowY(ring.front().place) + half < viewTop) {
        // The mirror case: the head row's upper edge is below the view's top and lower places
        // remain, so the end row is refilled for the place before the head.
        PoolRow end = ring.back();
        ring.pop_back();
        fill(end, ring.front().place - 1);
        ring.push_front(end);
    }
}

void rankView::buttonClickEvent(platform::ui::Widget& button)
{
    // The switch is a plain toggle, because money_bt stands for the tab not shown whichever that
    // is.
    const std::string name = button.getName();
    if (name == "money_bt")
        showTab(!m_stageTab);
    else if (name == "exit_bt" || name == "mask")
        toClose();
}

} // namespace game
