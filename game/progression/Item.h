#pragma once
// Item: one stack of the bag. Made only by the bag (knapsackData::makeItem), which keeps it in
// its map under indexId; a stack whose count drops to 0 or below leaves the bag at its check.
// Holds its bag weakly: a stack kept by a pop-up after the bag is gone changes nothing there.
#include <memory>
#include <optional>
#include <string>

#include "game/shell/Value.h"
#include "game/shell/ui/ProgressionServices.h"

namespace platform {
class Node;
}

namespace game {

class knapsackData;

class Item : public ui::BagItem, public std::enable_shared_from_this<Item> {
public:
    Item(std::weak_ptr<knapsackData> bag, const Value& row, std::optional<double> seconds);

    long long getNum() const { return Num; }
    /// Sets the count, then runs the check (removal at 0 or below, "updateKnapsackView").
    void setNum(long long n);
    void reduceNum(long long n);
    /// Adds a signed count; a negative one is a take, reported as a use.
    void addNum(long long n);
    std::optional<double> getTimes() const override { return times; }
    void setTimes(std::optional<double> seconds) { times = seconds; }
    Value getIndexId() const override { return indexId; }
    void setIndexId(Value key) { indexId = std::move(key); }
    std::string getDesc() const override { return toText(desc); }
    bool isCanBagUse() const override;
    /// Uses one unit with the item's own effect; boughtNow: the unit is in no stack. True when
    /// the item has an effect (power packs, infinite power); answers of a dialog come later.
    bool useEffect(bool boughtNow);
    void useEffect() override { useEffect(false); }
    platform::Node* node() const override { return m_node.lock().get(); }
    void setNode(std::weak_ptr<platform::Node> n) { m_node = std::move(n); }

    /// The check of a stack: out of the bag at 0 or below; "updateKnapsackView" in every case.
    void check();

    long long id = 0;
    Value indexId;
    Value name;
    Value desc;
    int type = 0;
    double order = 0;
    Value infiniteTime;
    std::optional<long long> limitItemId;
    std::optional<double> times;
    long long Num = 0;

private:
    std::weak_ptr<knapsackData> m_bag;
    std::weak_ptr<platform::Node> m_node;
};

} // namespace game
