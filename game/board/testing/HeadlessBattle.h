#pragma once
// A stand-in for the battle scene that plays the board model without nodes: it answers the
// board's events as the scene's listeners do, runs delayed calls on 1/60 s frames, and settles
// falls at once (the logical board is final after a fall pass; only the on-screen motion is
// skipped). For tests, benchmarks and headless play; the real scene comes with the battle.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/board/BattleServices.h"
#include "game/board/eliminateData.h"
#include "game/board/fallDriver.h"

namespace board {

class HeadlessBattle : public BattleServices {
public:
    HeadlessBattle() = default;

    /// The level state this scene drives; set once it is built.
    void attach(eliminateData* data) { m_data = data; }
    /// Shows falls frame by frame with the real fall driver instead of settling them at once;
    /// call after attach. The driver's first settle ends a first turn.
    void enableFallDriver();
    fallDriver* driver() { return m_driver.get(); }

    // BattleServices
    std::optional<bool> checkSpace(std::optional<double> speed, std::optional<int> column) override;
    void checkAllElemGid() override;
    void updateStep(int step) override { steps.push_back(step); }
    void updateScore(double points) override
    {
        scores.push_back(points);
        score += points;
    }
    void gameActionEvent(int event, int num) override;
    void changeGameState(int state) override;
    void triggerComplete() override { ++triggerCompleteCount; }
    void updateAllMap() override;
    /// Drops the object tile at the cell, as the board view does.
    void claerElem(int x, int y) override;
    void onElimSpElem(int n) override { spGauge += n; }
    void triggerSpEff(const TriggerRecord& record) override;
    void shovelAction(std::shared_ptr<grid> obj, std::shared_ptr<grid> toObj, std::function<void()> callFunc) override;
    void collectFlight(int cfgId, double fromX, double fromY, std::function<void()> done) override;
    void updateElemNumView() override {}
    void beHitAction_boss() override { ++bossHitShown; }
    void gameStop() override { ++gameStopCount; }
    void exitGame() override { ++exitCount; }
    void playEffById(const std::string& id) override { sounds.push_back(id); }
    void delay(double seconds, std::function<void()> fn) override;

    /// One frame of 1/60 s: due delayed calls, then the driver (settle, cascade, turn end).
    void runFrame();
    /// Frames until the turn has ended (or the limit); true when it ended.
    bool runUntilIdle(int maxFrames = 6000);
    /// The player's swap, as the board view resolves it. False when it was refused or matched
    /// nothing (the elements are swapped back).
    bool swap(int x1, int y1, int x2, int y2);
    /// A player's move has begun (a swap that matched, a tap, an item): its turn end runs the
    /// step-end triggers and the stage mechanics once.
    void moveStarted() { m_mechanicsPending = true; }
    /// The end of a turn as the scene's moveEndEvent: step-end triggers and stage mechanics once
    /// per move, then the settlement when no bracket is open (else when the last one closes).
    void moveEndEvent();
    /// Plays falls at once: every element placed or queued by a fall pass is at rest.
    void settleFalls();

    bool isIdle() const;
    /// What keeps the scene from being idle (for test messages).
    std::string busyReason() const;
    long frame() const { return m_frame; }

    // What the board sent, for tests.
    std::vector<int> steps;
    /// Column releases asked with "checkSpace" (speed, column).
    std::vector<std::pair<double, int>> releases;
    std::vector<double> scores;
    double score = 0;
    std::vector<std::string> sounds;
    std::vector<std::pair<int, int>> cleared;
    std::vector<TriggerRecord> triggers;
    std::vector<std::pair<int, int>> actionEvents; ///< (event, num)
    int hideActionNum = 0;
    int bracket = 0;
    int triggerCompleteCount = 0;
    int gameStopCount = 0;
    int exitCount = 0;
    int updateAllMapCount = 0;
    int spGauge = 0;
    int bossHitShown = 0;
    int turnsEnded = 0;
    bool applyRunning = false;
    /// Set when an animation end arrived inside the apply pass (must never happen).
    bool endDuringApply = false;

private:
    struct Timer {
        long due;
        std::function<void()> fn;
    };
    eliminateData* m_data = nullptr;
    /// By due frame, ties in registration order.
    std::vector<Timer> m_timers;
    /// The frame's due timers while it runs, kept across frames.
    std::vector<Timer> m_due;
    long m_frame = 0;
    bool m_settlePending = false;
    bool m_reshuffling = false;
    bool m_waitHide = false;
    std::unique_ptr<fallDriver> m_driver;
    bool m_mechanicsPending = false;
    bool m_settleOnClose = false;
    bool m_bracketClosed = false;

    void settlement();
    /// The frame's work once its due timers have run.
    void frameAfterTimers();

    void kickDriver();
};

} // namespace board
