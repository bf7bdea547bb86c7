/*
 * Keeps the count of a bag stack and applies an item's effect when a unit is used. Count changes
 * through setNum, reduceNum and addNum end in check(), which drops an exhausted stack and
 * announces the change. Only addNum reports a take as a use by itself; useEffect lowers the count
 * with reduceNum and sends its own report, so a use is counted once.
 */
#include "game/progression/Item.h"

#include "game/progression/ProgressionHooks.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/shell/Constants.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/Popups.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"

namespace game {
namespace {

std::optional<long long> powerPackAmount(long long id)
{
    switch (id) {
    case itemIdMap::power_s: return 1;
    case itemIdMap::power_m: return 5;
    case itemIdMap::power_b: return 30;
    default: return std::nullopt;
    }
}

/// The kit shows one confirm dialog at a time and drops any question asked meanwhile.
bool confirmDialogOpen()
{
    auto* scene = platform::Director::getInstance().getRunningScene();
    return scene && scene->getChildByTag(ui::popupTag::tipsPanle);
}

} // namespace

Item::Item(std::weak_ptr<knapsackData> bag, const Value& row, std::optional<double> seconds)
    : m_bag(std::move(bag))
{
    id = readInteger(row.value("Id", Value())).value_or(0);
    name = row.value("Name", Value());
    desc = row.value("Description", Value());
    type = static_cast<int>(readInteger(row.value("Type", Value())).value_or(0));
    order = type;
    infiniteTime = row.value("Limited", Value());
    limitItemId = readInteger(infiniteTime);
    times = seconds;
}

void Item::check()
{
    if (Num <= 0) {
        if (auto bag = m_bag.lock()) {
            // The pointer comparison matters because another stack may by now sit under the same
            // key, and that one must stay.
            auto it = bag->itemObjList.find(indexId);
            if (it != bag->itemObjList.end() && it->second.get() == this)
                bag->deleteItem(indexId);
        }
    }
    if (G_event)
        G_event->send("updateKnapsackView");
}

void Item::setNum(long long n)
{
    Num = n;
    check();
}

void Item::reduceNum(long long n) { setNum(Num - n); }

void Item::addNum(long long n)
{
    if (n >= 0) {
        setNum(Num + n);
        return;
    }
    // Computed before Num changes, so only units that existed are reported: with Num 3 and n -5,
    // three are reported and Num becomes -2, which check() then removes.
    const long long taken = std::min(-n, std::max<long long>(0, Num));
    Num += n;
    if (taken > 0)
        knapsackData::reportUse(id, taken);
    check();
}

bool Item::isCanBagUse() const
{
    return type == C_::itemType::stagePro || type == C_::itemType::infinitePower;
}

bool Item::useEffect(bool boughtNow)
{
    // Keeps the item alive when reduceNum drops its last unit from the bag, and until a dialog is
    // answered. It requires the item to be owned by a shared_ptr.
    auto self = shared_from_this();
    // Only a bought unit needs returning, as it is in no stack yet; a unit from the bag is taken
    // only in apply, so declining leaves it there.
    auto putBack = [self, boughtNow] {
        if (!boughtNow)
            return;
        if (auto bag = self->m_bag.lock())
            bag->addItem(self->id, 1);
    };
    if (const auto amount = powerPackAmount(id)) {
        auto p = player::getInstance();
        auto apply = [self, boughtNow, amount] {
            player::getInstance()->setPower(*amount);
            if (!boughtNow)
                self->reduceNum(1);
            knapsackData::reportUse(self->id, 1);
        };
        if (p->isMaxPower()) {
            ui::tipsBan(getUITx("OnMaxPower").value_or(""));
            putBack();
        } else if (p->judgeIsAddPower(*amount)) {
            apply();
        } else if (boughtNow && confirmDialogOpen()) {
            // The open dialog would drop this question unanswered, and the bought unit with it.
            putBack();
        } else {
            ui::tipsPanle(getUITx("WasteSurPower").value_or(""), [apply, putBack](bool confirmed) {
                if (confirmed)
                    apply();
                else
                    putBack();
            });
        }
        return true;
    }
    if (type == C_::itemType::infinitePower) {
        // A bought unit was never counted in this stack, so taking one here would cost the player
        // a second.
        if (!boughtNow)
            reduceNum(1);
        const double seconds = readNumber(infiniteTime).value_or(0);
        if (progression::hubHooks().openInfinitePower)
            progression::hubHooks().openInfinitePower(seconds);
        knapsackData::reportUse(id, 1);
        return true;
    }
    return false;
}

} // namespace game
