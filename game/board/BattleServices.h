#pragma once
// What the board needs of the battle scene: the events it sends (each a method here, answered
// as the scene's one listener answers), the sound effects it plays, and the platform's delayed
// calls. The battle scene implements it; tests and headless runs use a fake. Timing rule: a
// delayed function runs on a later frame, never inside delay(), whatever the duration.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace board {

class grid;

/// The payload of "triggerSpEff": a stage object's trigger.
struct TriggerRecord {
    int id = 0;         ///< config id of the cell
    int x = 0, y = 0;   ///< its cell
    std::string typeId; ///< its TilemapName
};

class BattleServices {
public:
    virtual ~BattleServices() = default;

    /// "checkSpace": the fall-and-refill pass (or, with speed and column, a column release).
    /// True when anything was set falling or moving; absent when the scene is busy or the pass
    /// was deferred for a swap.
    virtual std::optional<bool> checkSpace(
        std::optional<double> speed = std::nullopt, std::optional<int> column = std::nullopt)
        = 0;
    /// "checkAllElemGid": runs the apply pass at once; it has finished when this returns.
    virtual void checkAllElemGid() = 0;
    virtual void updateStep(int step) = 0;
    virtual void updateScore(double points) = 0;
    /// "gameActionEvent" {event, num}.
    virtual void gameActionEvent(int event, int num) = 0;
    /// "changeGameState": the animation brackets of the stage mechanics.
    virtual void changeGameState(int state) = 0;
    virtual void triggerComplete() = 0;
    /// "updateAllMap": the scene reshuffles the board.
    virtual void updateAllMap() = 0;
    /// "claerElem": the board view drops the object tile at the cell.
    virtual void claerElem(int x, int y) = 0;
    virtual void onElimSpElem(int n) = 0;
    virtual void triggerSpEff(const TriggerRecord& record) = 0;
    /// "shovelAction": a paper plane flies from obj to toObj; callFunc runs on arrival.
    virtual void shovelAction(std::shared_ptr<grid> obj, std::shared_ptr<grid> toObj, std::function<void()> callFunc)
        = 0;
    virtual void updateElemNumView() = 0;
    /// "bossAtkAction": the board view plays the boss's attack and calls done at its end. The
    /// default plays nothing and calls done on the next frame.
    virtual void bossAtkAction(std::function<void()> done) { delay(0, std::move(done)); }
    /// "bossDeathAction": the board view plays the boss's death and calls done at the end of its
    /// first movement (the second plays on by itself). The default plays nothing and calls done
    /// after that movement's usual length.
    virtual void bossDeathAction(std::function<void()> done) { delay(kBossDeathSeconds, std::move(done)); }
    static constexpr double kBossDeathSeconds = 0.5;
    /// A small creature's hit: the board view plays the hit effect on the cell and the cell's
    /// armature's movement, and calls done when the movement ends. The default plays nothing
    /// and calls done after a missing armature's usual length.
    virtual void cellHitAction(const grid& cell, const std::string& movement, std::function<void()> done)
    {
        (void)cell;
        (void)movement;
        delay(kCellHitSeconds, std::move(done));
    }
    static constexpr double kCellHitSeconds = 0.5;
    /// "beHitAction_boss": the board view plays the boss's hit.
    virtual void beHitAction_boss() = 0;
    virtual void gameStop() = 0;
    /// The battle's one exit path (the scene's exitGame), used when a stage cannot go on.
    virtual void exitGame() = 0;

    /// The flight of a collected object's picture to its target's panel picture; done runs when
    /// it arrives (a later frame).
    virtual void collectFlight(int cfgId, double fromX, double fromY, std::function<void()> done) = 0;

    /// A sound effect by id; an id without a record plays nothing.
    virtual void playEffById(const std::string& id) = 0;
    /// fn runs after `seconds` of game time, on a later frame (0 means the next frame). Calls
    /// still pending when the battle scene exits are dropped with it: the level state they
    /// reach lives exactly as long as the scene.
    virtual void delay(double seconds, std::function<void()> fn) = 0;
};

} // namespace board
