/*
 * Builds the ranking panel in one pass and then answers presses on it. show loads the layout,
 * indexes its nodes by name, fills the left list from the reward tiers and the right list from the
 * rows it is given, and takes the player's own row from worldBossData, so the ranking must have
 * been fetched beforehand. tierIcon links the two sides by turning a place into its tier's
 * picture. Tips lie on a mask of their own above the panel, one at a time, and button callbacks
 * hold this node weakly because they live on its descendants.
 */
#include "game/events/worldBossRankNode.h"

#include "game/events/Awards.h"
#include "game/events/LayerKit.h"
#include "game/events/Reply.h"
#include "game/events/worldBossView.h"
#include "game/progression/player.h"
#include "game/shell/DesignTables.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/LayoutUt.h"
#include "game/shell/ui/ListSort.h"
#include "game/shell/ui/UiKit.h"
#include "platform/scene/Director.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
std::string tx(const Value& idOrKey) { return getUITx(idOrKey).value_or(""); }


// Falls back to a static empty array, so the returned reference stays valid and callers can loop
// without a check.
const Value& tiers()
{
    static const Value none = Value::array();
    const Value* rows = cfg.getAllData(cfg.fileName.worldBossAward);
    return rows && rows->is_array() ? *rows : none;
}

std::string tierPicture(long long icon) { return "tex/common/award_" + std::to_string(icon) + ".png"; }
} // namespace

std::shared_ptr<worldBossRankNode> worldBossRankNode::create() { return std::make_shared<worldBossRankNode>(); }

long long worldBossRankNode::tierIcon(long long place)
{
    // The first row whose MaxRank reaches the place wins, so the table has to run from the best
    // tier down. With limits 1, 3 and 10, place 2 takes the second row and place 11 gets 0. A row
    // without a readable MaxRank takes whatever place gets to it.
    for (const Value& row : tiers()) {
        if (!row.is_object())
            continue;
        const auto max = readInteger(row.value("MaxRank", Value()));
        if (!max || place <= *max)
            return readInteger(row.value("AwardIcon", Value())).value_or(0);
    }
    return 0;
}

void worldBossRankNode::show(worldBossView* layer, const std::vector<worldBossData::RankRow>& rows)
{
    // The mask belongs to the layer, so this node keeps a weak link and does not prolong its life.
    if (layer)
        m_layerMask = layer->innerMask;
    auto panel = ui::loadLyt(kLayout);
    if (!panel)
        return;
    const auto visible = platform::Director::getInstance().getVisibleSize();
    panel->setPosition(visible.width / 2, visible.height / 2);
    layoutUt::getScale(*panel);
    addChild(panel, 2.0f, "panel");
    // The index is refilled from the panel just loaded, and the lookups below depend on it.
    nodes.clear();
    getAllChild(panel.get(), &nodes);
    events::setText(events::find<platform::ui::Text>(nodes, "title"), tx("wroldBossRankTitle"));
    events::setText(events::find<platform::ui::Text>(nodes, "award_title"), tx("awardLook"));
    events::setText(events::find<platform::ui::Text>(nodes, "explain_tx"), tx("worldBossRankExplain"));
    std::weak_ptr<worldBossRankNode> weak = std::static_pointer_cast<worldBossRankNode>(shared_from_this());
    // The button hangs below this node, so a strong pointer in its callback would close a cycle
    // and the panel would never be freed.
    buttonClick(events::find<platform::ui::Widget>(nodes, "exit_bt"), [weak](platform::ui::Widget&) {
        auto self = weak.lock();
        if (!self)
            return;
        // This exit does not pass through the layer's closePanels, so it has to hide the layer's
        // inner mask itself; otherwise the shade would stay over the layer.
        if (auto mask = self->m_layerMask.lock())
            mask->setVisible(false);
        ui::scaleAcIn(*self, true);
    }, true);

    // Tiers, each its name and its picture as a button that shows the tier's rewards.
    if (auto* left = events::find<platform::ui::ScrollView>(nodes, "scrollView_left")) {
        NodeList entries;
        for (const Value& row : tiers()) {
            if (!row.is_object())
                continue;
            auto entry = platform::Node::create();
            // Positions inside the entry are in this unscaled 200 by 120 box: x 100 is its middle,
            // with the name at 14 below the picture at 70.
            entry->setContentSize({200.0f, 120.0f});
            entry->setAnchorPoint({0.5f, 0.5f});
            entry->setScale(0.9f);
            auto name = ui::ttfLabel(20, tx(row.value("Class", Value())));
            name->setTextColor({106, 58, 16, 255});
            name->setPosition(100.0f, 14.0f);
            entry->addChild(name);
            auto pic = ui::button(tierPicture(readInteger(row.value("AwardIcon", Value())).value_or(0)));
            pic->setPosition(100.0f, 70.0f);
            pic->setName("tier_bt");
            const Value award = row.value("Award", Value());
            // A plain pointer is enough here: the callback sits on the same button it points to. A
            // shared one would make the button own itself.
            platform::Node* anchor = pic.get();
            buttonClick(pic.get(), [weak, anchor, award](platform::ui::Widget&) {
                if (auto self = weak.lock())
                    self->showTip(*anchor, award);
            });
            entry->addChild(pic);
            left->addChild(entry);
            entries.push_back(entry);
        }
        // The last argument repeats the entries' own scale of 0.9, and the two should change
        // together.
        scro_vertical_sort(left, 8.0f, entries, 0.9f);
        left->jumpToTop();
        auto* bar = events::find(nodes, "loading");
        auto* track = events::find(nodes, "loading_bg");
        if (bar && track) {
            // The slider's travel stops half its height short of either end of the track. A track
            // of 200 and a bar of 40 give 180 at the top and 20 at the bottom.
            const float top = track->getContentSize().height - bar->getContentSize().height / 2;
            const float bottom = bar->getContentSize().height / 2;
            bar->setPositionY(top);
            left->addEventListener([bar, top, bottom](platform::ui::ScrollView& view, platform::ui::ScrollView::EventType type) {
                if (type != platform::ui::ScrollView::EventType::ContainerMoved)
                    return;
                const float p = view.getScrolledPercentVertical() / 100.0f;
                // Scrolling down lowers the bar: at 50 percent, 180 + (20 - 180) * 0.5 = 100. The
                // clamp holds it on the track when the list is pulled past its ends.
                bar->setPositionY(top + (bottom - top) * std::clamp(p, 0.0f, 1.0f));
            });
        }
    }

    // The ranking rows, then the own row on the template itself.
    auto* right = events::find<platform::ui::ScrollView>(nodes, "scrollView_right");
    // The template has two uses: it is cloned for the ranking rows, and then shows the player's
    // own row itself.
    auto* temp = events::find<platform::ui::Widget>(nodes, "right_temp");
    if (right && temp) {
        NodeList list;
        for (const auto& r : rows) {
            auto row = temp->clone();
            row->setName("rank_row" + std::to_string(r.rank));
            fillRow(*row, r.rank, r.hurt, r.name, r.headId);
            right->addChild(row);
            list.push_back(row);
        }
        scro_vertical_sort(right, 6.0f, list);
        right->jumpToTop();
        // The own row comes from the record and not from rows, so it is filled even when the
        // player is not in the list. Without a player the name is empty and the head is 1.
        const auto own = worldBossData::getInstance()->getOneselfInfo();
        fillRow(*temp, own.rank, own.hurt, qz.G_player ? events::textOf(qz.G_player->getName()) : std::string(),
            qz.G_player ? qz.G_player->headIcon : Value(1));
    }
}

void worldBossRankNode::fillRow(platform::Node& row, long long place, long long hurt, const std::string& name, const Value& headId)
{
    if (auto* pos = row.findByName("rank_pos")) {
        // The slot is emptied before it is filled, as are the head and reward slots below, so
        // filling a row again replaces its pictures instead of stacking them.
        pos->removeAllChildren();
        if (auto mark = ui::getRankNode(static_cast<int>(place))) {
            // The mark can be a text or some other node; a text is fitted to a width of 51, so
            // that a long number stays within its column.
            if (auto* t = dynamic_cast<platform::ui::Text*>(mark.get()))
                ui::textScale(t, 51.0, true);
            pos->addChild(mark);
        }
    }
    if (auto* pos = row.findByName("head_pos")) {
        pos->removeAllChildren();
        if (auto head = ui::createHeadNode(headId)) {
            head->setScale(0.5f);
            pos->addChild(head);
        }
    }
    if (auto* n = row.findByName<platform::ui::Text>("name")) {
        n->setString(name);
        n->setTextColor({0xff, 0xef, 0x9e, 255});
    }
    events::setText(row.findByName<platform::ui::Text>("hurt_tx"), tx("allHurt"));
    events::setText(row.findByName<platform::ui::Text>("hurt_num"), std::to_string(hurt));
    if (auto* pos = row.findByName("award_pos")) {
        pos->removeAllChildren();
        if (auto pic = ui::sprite(tierPicture(tierIcon(place)))) {
            pic->setScale(0.5f);
            pic->setName("tier");
            pos->addChild(pic);
        }
    }
}

void worldBossRankNode::showTip(platform::Node& anchor, const Value& award)
{
    // An open tip is removed first, so pressing one tier after another leaves a single tip on
    // screen.
    if (m_tipMask)
        m_tipMask->removeFromParent(true);
    m_tipMask = ui::craeteMask();
    if (!m_tipMask)
        return;
    addChild(m_tipMask, 5.0f, "tip_mask");
    std::weak_ptr<worldBossRankNode> weak = std::static_pointer_cast<worldBossRankNode>(shared_from_this());
    if (auto* shade = m_tipMask->getChildByName<platform::ui::Widget>("mask"))
        buttonClick(shade, [weak](platform::ui::Widget&) {
            auto self = weak.lock();
            // The member is checked as well as the node, since the tip may already have been taken
            // away. Resetting it drops the last reference held here.
            if (self && self->m_tipMask) {
                self->m_tipMask->removeFromParent(true);
                self->m_tipMask.reset();
            }
        });
    auto tip = ui::sprite9Sacle("tex/common/tips.png", {20, 20, 20, 20}, platform::Size{220.0f, 70.0f});
    if (!tip)
        return;
    const auto entries = events::parseAward(award);
    const float x0 = 30.0f;
    float x = x0;
    for (const auto& e : entries) {
        auto icon = ui::createClickIcon(Value(e.id), true);
        // A skipped icon does not advance x, so the next one takes its place and no gap is left.
        if (!icon)
            continue;
        const float w = icon->getContentSize().width;
        // Icons of different sizes come out 34 wide: one of 68 is scaled by 0.5. The test avoids
        // dividing by zero for an icon without a size.
        if (w > 0)
            icon->setScale(34.0f / w);
        icon->setPosition(x, 42.0f);
        tip->addChild(icon);
        auto num = ui::ttfLabel(14, "x" + std::to_string(e.num));
        num->setPosition(x, 14.0f);
        tip->addChild(num);
        x += 60.0f;
    }
    // The background grows with the icons. Three leave x at 30 + 3 * 60 = 210, so the width stays
    // 220; four leave 270 and widen it to that.
    tip->setContentSize({std::max(220.0f, x), 70.0f});
    // The mask's root stands at the screen's centre.
    const auto world = anchor.getWorldCenter();
    const auto visible = platform::Director::getInstance().getVisibleSize();
    // Half the screen is taken off because positions on the mask count from the centre. On a
    // screen 1000 wide, a button at x 400 puts the tip at 400 + 150 - 500 = 50.
    tip->setPosition(world.x + 150.0f - visible.width / 2, world.y - visible.height / 2);
    tip->setName("tip");
    m_tipMask->addChild(tip, 1.0f);
}

} // namespace game
