#pragma once
// The prize turntable's rules: the wheel's slots as the server lays them out (the last slot is
// the prize of the next spin), the bonus meter, the double-spin mode, the cooldown and its
// once-a-second tick, and the grants of a spin, a bonus claim and a purchase. The panel draws
// and animates; this record talks to the server and sends the events the panel hears:
// "initTurntableSrViwe" (redraw), "updateTurntableItemView" (slots), "startTurntableAction"
// (spin). A spin waits for its reply; claims and purchases apply at once.
#include <memory>
#include <utility>
#include <vector>

#include "game/shell/Singleton.h"
#include "game/shell/Value.h"
#include "game/shell/ui/Schedule.h"

namespace platform::ui {
class Text;
}

namespace game {

class TurntableData : public KeptInstance<TurntableData>, public Updatable {
public:
    static constexpr std::size_t kMaxSlots = 8;
    static constexpr long long kDoubleItem = 101005;
    static constexpr long long kDiamond = 101001;

    /// Starts the cooldown tick, once a second.
    void onMade();

    /// getServerData without forcing; sent at login.
    void initServerData() { getServerData(false); }
    /// Asks the state (401). force: the reply's cooldown replaces the one counted here.
    void getServerData(bool force = false);
    void onStateReply(const Value& reply, bool force);
    /// Asks for a spin (402); animate: the reply sends "startTurntableAction".
    void onTurntable(bool animate);
    void onSpinReply(const Value& reply, bool animate, bool doubled);

    const std::vector<Value>& getData() const { return _itemData; }
    /// The prize (the last slot); an empty record without slots.
    const Value& getCurPumpingItem() const;
    int getCurPumpingItemType() const;
    int getCurPumpIndex() const { return static_cast<int>(_itemData.size()); }
    /// winOrLost (0: the duel was won) and the gold of the last spin.
    std::pair<long long, long long> getWinOrLostAndCoin() const { return {winOrLost, getCoin}; }
    std::string getAwardNumTx() const;
    double getAwardRate() const { return static_cast<double>(awardNum) / awardMaxNum * 100.0; }
    int getAwardType() const { return awardType; }
    /// Grants the item prize (doubled in double mode), shows it and asks the state again.
    void grantPrize(bool doubled);
    /// Claims a full meter: one double-spin item (awardType 1) or 10 diamonds; 403.
    void drawAward();
    /// Buys n double-spin items at the bag's price; 404. The panel checks the funds first.
    void buyDoubleItem(long long n);
    bool getIsDoubleTur() const { return isDoubleTur; }
    void setIsDoubleTur(bool on) { isDoubleTur = on; }
    void bindTiemNode(std::shared_ptr<platform::ui::Text> label) { retTimeNode = std::move(label); }
    bool isCanStart() const { return resTime <= 0; }
    /// The cooldown tick.
    void update(float dt) override;

    std::vector<Value> _itemData;
    int awardNum = 0;
    int awardMaxNum = 20;
    int awardType = 0;
    bool isDoubleTur = false;
    long long resTime = 20;
    bool isFirst = true;
    long long getCoin = 0;
    long long winOrLost = 0;
    std::shared_ptr<platform::ui::Text> retTimeNode;
    long long _upTimes = 0;
};

} // namespace game
