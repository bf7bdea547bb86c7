/*
 * Shows the mails as rows cloned from a hidden template and turns confirmed claims into granted
 * items. Each show adds rows for the list keys that have none yet, then updateShow lays them out
 * and sets the claim-all button. A press only sends a request; the grant happens in the reply and
 * reads the rewards stored in the row, so it has to come before the row is deleted. Rows and the
 * mailData list share the same keys and are deleted together.
 */
#include "game/events/mailView.h"
#include "game/shell/Value.h"


#include "game/events/LayerKit.h"
#include "game/events/mailData.h"
#include "game/shell/DesignTables.h"
#include "game/shell/Texts.h"
#include "game/shell/WireNumber.h"
#include "game/shell/ui/ListSort.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/ShaderUtl.h"
#include "game/shell/ui/UiKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
platform::ui::Text* labelOf(platform::Node* owner, const char* name)
{
    return owner ? owner->getChildByName<platform::ui::Text>(name) : nullptr;
}

// A number counts as text whatever its value, even 0. Null, an object or an empty string does not,
// which makes setItem fall back to the design table.
bool isNonEmptyText(const Value& v) { return v.is_string() ? !v.get<std::string>().empty() : v.is_number(); }

// Totals per item, in the order the items first come.
void addTotal(std::vector<events::AwardEntry>& totals, const events::AwardEntry& e)
{
    // Entries (5, 2), (7, 1), (5, 3) as id and count end up as (5, 5), (7, 1).
    for (auto& t : totals)
        if (t.id == e.id) {
            t.num += e.num;
            return;
        }
    totals.push_back(e);
}
} // namespace

// Division rounds down to the largest unit that fits: 7199 seconds give 1 "h". A month counts as
// 30 days and a year as twelve such months, 360 days. A negative age becomes 0 "s". The unit is a
// key for getUITx, so it must match the text table exactly.
std::pair<long long, std::string> mailView::mailAge(long long s)
{
    if (s < 60)
        return {s < 0 ? 0 : s, "s"};
    if (s < 3600)
        return {s / 60, "m"};
    if (s < 86400)
        return {s / 3600, "h"};
    if (s < 2592000)
        return {s / 86400, "d"};
    if (s < 31104000)
        return {s / 2592000, "mothe"};
    return {s / 31104000, "year"};
}

std::string mailView::mailAgeText(const Value& peInfo)
{
    // A value that yields no number is treated as age 0.
    const auto [n, unit] = mailAge(wire::number<long long>(peInfo, "peInfo").value_or(0));
    return std::to_string(n) + getUITx(std::string_view(unit)).value_or("") + getUITx("before").value_or("");
}

void mailView::init_ctor() { isNeedAction = true; }

void mailView::showEvent(const Value&)
{
    // m_built is set only after the panel was built, so a failed build is tried again on the next
    // show.
    if (!m_built) {
        if (!events::buildPanel(*this, kLayout))
            return;
        events::bindButtons(*this, {"exit_bt", "on_key_load"}, true);
        if (auto* scroll = events::find<platform::ui::ScrollView>(nodeAr_, "ScrollView"))
            scroll->setScrollBarEnabled(false);
        // temp stays in the layout as the pattern for the rows; initMailView makes each clone
        // visible.
        if (auto* temp = events::find(nodeAr_, "temp"))
            temp->setVisible(false);
        m_built = true;
    }
    auto* bg = events::find(nodeAr_, "bg");
    events::setText(labelOf(bg, "title_txt"), getUITx("mail").value_or(""));
    events::setText(labelOf(bg, "explain_tx"), getUITx("mailSaveTime").value_or(""));
    // Set on the template before initMailView clones it, because setItem puts no text on a row's
    // draw_bt.
    if (auto* temp = events::find(nodeAr_, "temp"))
        events::setText(labelOf(temp->getChildByName("draw_bt"), "txt"), getUITx("receive").value_or(""));
    initMailView();
    updateShow();
}

void mailView::initMailView()
{
    auto data = mailData::getInstance();
    auto* all = events::find<platform::ui::Button>(nodeAr_, "on_key_load");
    if (data->getMail().empty() && rows.empty()) {
        if (all) {
            all->setVisible(false);
            events::setText(labelOf(all, "txt"), getUITx("Unablereceive").value_or(""));
            all->setEnabled(false);
        }
        return;
    }
    auto* scroll = events::find<platform::ui::ScrollView>(nodeAr_, "ScrollView");
    auto* temp = events::find<platform::ui::Widget>(nodeAr_, "temp");
    if (!scroll || !temp)
        return;
    for (const auto& [key, mail] : data->getMail()) {
        // A key that already has a row is skipped, so showing the layer again adds only new mails
        // and keeps the existing nodes.
        if (rows.contains(key))
            continue;
        Row row;
        row.node = temp->clone();
        row.node->setVisible(true);
        row.mail = mail;
        // The row is filled while still a local and then moved into the map, so setItem must not
        // let a handler keep a reference to it; the handler captures the key instead.
        setItem(row, key);
        scroll->addChild(row.node);
        rows[key] = std::move(row);
    }
}

void mailView::setItem(Row& row, int key)
{
    auto& n = *row.node;
    const Value& mail = row.mail;
    const Value templ = cfg.getInfoById(cfg.fileName.mail, mail.value("peEmailNo", Value()));
    const Value content = mail.value("peContent", Value());
    // The mail's own content wins; the table's Title is used only when the content is empty or
    // absent. The attachment and the table's Reward follow the same order below.
    const Value title = isNonEmptyText(content) ? content : templ.value("Title", Value());
    events::setText(labelOf(&n, "center_tx"), getUITx(title).value_or(""));
    events::setText(labelOf(&n, "time_tx"), mailAgeText(mail.value("peInfo", Value(0))));

    const Value attachment = mail.value("peAttachment", Value());
    const auto entries = events::parseAward(isNonEmptyText(attachment) ? attachment : templ.value("Reward", Value()));
    auto* first = n.getChildByName<platform::ui::Widget>("award_bg");
    row.rewards.clear();
    for (std::size_t i = 0; i < entries.size() && first; ++i) {
        platform::ui::Widget* slot = events::awardSlot(*first, i, kSlotGap);
        // Removes an icon the slot may already carry under this name, so that the new one is not
        // added beside it.
        slot->removeChildByName("item_icon");
        if (auto* place = slot->getChildByName("award_icon")) {
            auto icon = ui::createClickIcon(Value(entries[i].id), true);
            if (icon) {
                icon->setPosition(place->getPosition());
                icon->setScale(0.4f);
                slot->addChild(icon, place->getLocalZOrder(), "item_icon");
            }
            // award_icon only marks the place: the real icon takes its position and z order, and
            // the marker is hidden.
            place->setVisible(false);
        }
        events::setText(labelOf(slot, "award_num"), std::to_string(entries[i].num));
        row.rewards.push_back(entries[i]);
    }

    // The layer owns the rows and their buttons, so a strong pointer in the click handler would
    // keep the layer alive through its own child.
    std::weak_ptr<mailView> weak = std::static_pointer_cast<mailView>(shared_from_this());
    const Value number = mail.value("peEmailNo", Value());
    buttonClick(n.getChildByName<platform::ui::Widget>("draw_bt"), [weak, key, number](platform::ui::Widget&) {
        mailData::getInstance()->receiveMail(number, [weak, key] {
            if (auto self = weak.lock())
                self->getOnceMailAward(key);
            else
                mailData::getInstance()->deleteMailById(key);
        });
    }, true);
}

void mailView::updateShow()
{
    // Nothing is laid out while the layer is hidden; showEvent calls this again.
    if (!isVisible())
        return;
    auto* scroll = events::find<platform::ui::ScrollView>(nodeAr_, "ScrollView");
    if (scroll) {
        NodeList nodes;
        // One gap at the top, then each row with a gap below it: two rows 100 high give 16 + 116 +
        // 116 = 248. The result is raised to the scroll view's own height when the rows do not
        // fill it.
        float height = kRowGap;
        for (const auto& [key, row] : rows) {
            nodes.push_back(row.node);
            height += row.node->getContentSize().height + kRowGap;
        }
        height = std::max(height, scroll->getContentSize().height);
        scro_vertical_sort(scroll, kRowGap, nodes, 1.0f, height, kRowGap);
    }
    judgeShowNotTips();
    if (auto* all = events::find<platform::ui::Button>(nodeAr_, "on_key_load")) {
        // The button follows the mailData list, while the empty picture follows the rows, so both
        // must be updated before this runs.
        const bool any = mailData::getInstance()->isHaveMail();
        all->setVisible(any);
        all->setEnabled(any);
        if (any)
            shaderMgr().setOriginal(*all);
        else
            shaderMgr().setGray(*all);
        events::setText(labelOf(all, "txt"), getUITx(any ? "onekeyreceive" : "Unablereceive").value_or(""));
    }
}

void mailView::judgeShowNotTips()
{
    if (auto* empty = events::find(nodeAr_, "zwnr_img"))
        empty->setVisible(rows.empty());
}

void mailView::getOnceMailAward(int key)
{
    auto it = rows.find(key);
    if (it == rows.end()) {
        // The row went before the confirmation: nothing to grant, the list entry goes too.
        mailData::getInstance()->deleteMailById(key);
        return;
    }
    // The totals serve the pop-up only; the grant uses the row's entries as they are.
    std::vector<events::AwardEntry> totals;
    for (const auto& e : it->second.rewards)
        addTotal(totals, e);
    events::grantAward(it->second.rewards);
    if (!totals.empty())
        ui::getAwardPanle(events::awardRecords(totals));
    // Must stay after the last use of it, because deleteMail erases the row the iterator points
    // to.
    deleteMail(key);
    updateShow();
}

void mailView::getAllMailAward()
{
    std::vector<events::AwardEntry> totals;
    // Every row is granted separately, but the totals run across all rows, so the same item from
    // two mails appears once in the single pop-up.
    for (const auto& [key, row] : rows) {
        events::grantAward(row.rewards);
        for (const auto& e : row.rewards)
            addTotal(totals, e);
    }
    if (!totals.empty())
        ui::getAwardPanle(events::awardRecords(totals));
    deleteAllMail();
    updateShow();
}

void mailView::deleteMail(int key)
{
    // Erasing a key that the list no longer holds does nothing, so this also works when only the
    // row is left.
    mailData::getInstance()->deleteMailById(key);
    if (auto it = rows.find(key); it != rows.end()) {
        it->second.node->removeFromParent();
        rows.erase(it);
    }
}

void mailView::deleteAllMail()
{
    mailData::getInstance()->deleteAllMail();
    // The nodes are also children of the scroll view; clearing the map alone would leave them on
    // screen.
    for (auto& [key, row] : rows)
        row.node->removeFromParent();
    rows.clear();
}

// Handles the buttons that belong to the whole panel. A row's draw_bt is not looked up by name
// here, since setItem gives each one a handler carrying its mail's key.
void mailView::buttonClickEvent(platform::ui::Widget& button)
{
    const std::string name = button.getName();
    if (name == "mask" || name == "exit_bt") {
        toClose();
    } else if (name == "on_key_load") {
        std::weak_ptr<mailView> weak = std::static_pointer_cast<mailView>(shared_from_this());
        mailData::getInstance()->receiveAllMails([weak] {
            if (auto self = weak.lock())
                self->getAllMailAward();
        });
    }
}

} // namespace game
