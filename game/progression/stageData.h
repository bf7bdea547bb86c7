#pragma once
// stageData: where the player stands on the one line of stages: the stage to play next and its
// Checkpoint row, the four pre-battle item slots, the entry power, and the reports of an entry,
// a win and a loss. A win not yet acknowledged survives a restart in local storage ("curStage",
// "curScore" and the account it belongs to, "curStageOwner") and is reported again at the
// next login of that account; a login never leaves that account below it, and a resend the
// server refuses is dropped. Made on first use and kept for the whole run.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "game/shell/Value.h"
#include "game/shell/Singleton.h"

namespace game {

class stageData : public KeptInstance<stageData> {
public:
    /// One pre-battle slot: `type` "lock" or "unlock"; lockStage only while locked and named.
    struct Slot {
        long long id = 0;
        long long timeItemId = 0;
        bool isInfinite = false;
        std::string type = "lock";
        std::optional<long long> lockStage;
    };

    static constexpr const char* kCurStageKey = "curStage";
    static constexpr const char* kCurScoreKey = "curScore";
    static constexpr const char* kOwnerKey = "curStageOwner";
    /// The account of the last login on this device: the owner of a win stored offline.
    static constexpr const char* kLastAccountKey = "lastAccount";

    stageData();
    /// Listens for "battleEndEvent" on the bus of the moment (none: logged, no listener).
    void onMade();

    long long getCurStage() const { return curStage; }
    /// The stage to play next for this run only (debug starts and tests): its row is read
    /// again; nothing is stored or reported.
    void setCurStage(long long stage)
    {
        curStage = stage;
        reloadRow();
    }
    /// The current row; nullptr when the table has none (every stage passed).
    const Value* getCurCfgInfo() const;
    Value getCfgStageId() const;
    const std::array<Slot, 4>& getLockInfo() const { return itemFrameId; }

    /// Login: 151, then (in its reply, once the account is known) the stored win again.
    void initServerData();
    /// Reports entering the current stage (152, sent once) and takes the entry power.
    void inStage();
    /// Buys one item (701) and reports its use (303).
    void buyItemAndUse(long long itemId);
    /// Records and reports a win. collected: element id -> count.
    void gotoNextStage(const Value& score, const Value& collected, bool heroSkillFired);
    /// Reports a loss. collected: the map, or its "id_count|..." text.
    void passFail(const Value& collected);
    bool judgeIsDoubleCoin() const;
    bool isExcessAward() const;
    /// "battleEndEvent": grants the kind-1 Gift items of the stage just won, once.
    void judgeIsExcessAward();
    /// Marks the slots of these item ids (one id or a list) free until the next win.
    void event_infinite(const Value& ids);
    void infinite_end();
    void onUnlockInfo();

    /// Stores a won stage for the resend: "curStage" = wonStage + 1, its score, and the account
    /// of the player record (offline: the last account logged in here; none when no account
    /// ever logged in, and the first login takes it). The battle calls it before reporting.
    static void storeWin(long long wonStage, const Value& score);
    /// Forgets a stored win (a new guest account).
    static void clearStoredWin();
    /// The collected map as entries "id_count" joined by "|".
    static std::string collectText(const Value& collected);

    long long curStage = 1;
    Value _curCfgInfo = Value::object();
    bool isFirstIn = false;
    std::array<Slot, 4> itemFrameId;
    int _onStagePower = 3;
    bool isHaveDePower = false;
    bool isWin = false;

private:
    /// The stored "curStage" when the stored record belongs to the logged-in account.
    static std::optional<long long> ownStoredStage();
    void reloadRow();
    void refreshHub() const;
    void onStageInfo(const Value& reply);
    void resendStoredWin();
    /// Zeroes "curScore" when the acknowledged stage is the one stored; a newer stored win stays.
    static void acknowledge(long long stage);

    /// The stage the server last gave at login; absent before (or without) a login.
    std::optional<long long> m_serverStage;
};

} // namespace game
