#pragma once
// knapsackData (qz.G_bag): the player's items in stacks, and the door through which every
// feature grants or takes items and currencies; ids that are no item go to the player record.
// The server keeps the items: it sends them at hub start (301) and hears of every use (303).
// Stacks are keyed by the item id (the main stack) or "ident" + id + counter (extra stacks made
// by splits at 999 and by further time-limited grants). A tick once a second counts time-limited
// stacks down by the clock's elapsed seconds and lets at most one expired stack go per tick.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/progression/Item.h"
#include "game/shell/Value.h"
#include "game/shell/ui/Schedule.h"
#include "game/shell/Singleton.h"

namespace platform::ui {
class Text;
}

namespace game {

class knapsackData : public KeptInstance<knapsackData>, public Updatable, public ui::BagServices, public std::enable_shared_from_this<knapsackData> {
public:
    static constexpr long long kMaxNum = 999;
    /// The most of one item the bag holds, over all its stacks: a wilder grant would make
    /// millions of stacks.
    static constexpr long long kMaxHeld = kMaxNum * kMaxNum;

    knapsackData();
    /// Starts the bag's once-a-second tick over its timed stacks.
    void onMade();

    void initServerData();
    void onItemInfo(const Value& reply);

    /// Grants (positive) or takes (negative) items; ids without an ItemConfig row go to the
    /// player record. seconds: a time-limited grant.
    void setItemNumById(const Value& itemId, const Value& delta, std::optional<double> seconds = std::nullopt);
    void addItem(long long id, long long count, std::optional<double> seconds = std::nullopt);

    long long getItemNumById(const Value& itemId) const;
    long long getItemNumOnAll(const Value& key) const;
    std::shared_ptr<Item> getItemObjById(long long id) const;
    /// The stack to spend first: the stacks of the row's Limited twin, then the main stack;
    /// time-limited before plain, fewer seconds first.
    std::shared_ptr<Item> getItmeMinObjById(long long id) const;
    bool useOnMinTimes(long long id);
    /// Takes one unit from the stack under key, reported as a use.
    void useItemDeNum(const Value& key);
    void deleteItem(const Value& key);
    const std::map<Value, std::shared_ptr<Item>>& getItemList() const { return itemObjList; }
    bool isEmpty() const { return itemObjList.empty(); }

    struct PriceInfo {
        std::optional<long long> currency1, amount1, currency2, amount2;
    };
    PriceInfo getPriceInfo(long long id) const;
    std::optional<int> getItemType(long long id) const;
    bool isLimitItem(long long id) const;
    std::string getItemName(const Value& id) const;
    std::string getItemDesc(const Value& id) const override;
    /// The ItemConfig row, else the GameResources row; an empty record when neither has it.
    const Value& getAllItemCfgById(const Value& id) const;
    /// Buys one unit through 701 and uses it at once; done hears whether the server sold it
    /// (false also for a request given up), so a caller that took the price can give it back.
    void buyItemAndUse(long long id, std::function<void(bool sold)> done = {});
    void bindShowItemNode(const std::shared_ptr<platform::ui::Text>& label, const Value& key) override;
    void bindUpdateId(long long id) { updateIdOnTimes.insert(id); }

    /// A stack from the id's row; null (and a log line) for an id without a usable row.
    std::shared_ptr<Item> makeItem(long long id, long long count, std::optional<double> seconds, Value key);
    /// Reports a use to the daily tasks and the server.
    static void reportUse(long long id, long long num);

    /// The second-by-second tick; dt is ignored, the clock's seconds count.
    void update(float dt) override;
    void tick(long long nowSeconds);

    std::map<Value, std::shared_ptr<Item>> itemObjList;
    std::map<long long, Value> cfgInfoList;
    double orderDis = 0.1;
    std::optional<long long> previousTick;
    std::set<long long> updateIdOnTimes;

private:
    /// The smallest counter k from 1 whose key "ident" + id + k is free.
    int freeCounter(long long id) const;
    static Value extraKey(long long id, int k);
    void split(long long id);
    void addTimedExtra(long long id, double seconds);
    void take(long long id, long long count);

    std::weak_ptr<platform::ui::Text> m_boundLabel;
    Value m_boundKey;
};

} // namespace game
