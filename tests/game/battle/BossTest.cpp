// The boss's entrance, hit and attack on a boss stage, a dog's hit, and the paper plane's shovel
// flight.
#include "tests/game/battle/BattleTest.h"

#include <functional>

#include "game/battle/elemAction.h"
#include "game/layers/CountdownMgr.h"
#include "platform/ui/LoadingBar.h"
#include "platform/ui/Text.h"

namespace battle::testing {
namespace {

namespace gs = board::gameState;

/// Seconds of a shipped armature's movement (anim/animation/<folder>).
double movementSeconds(const char* folder, const char* name, const char* movement)
{
    // The length is read from the armature itself, so the timing checks follow the art when a
    // movement gets longer or shorter.
    auto arm = platform::Armature::create(std::string(folder) + "/" + name, name);
    const auto* data = arm->getData();
    const auto* m = data ? data->findMovement(movement) : nullptr;
    // Not fatal: the caller goes on with 0 seconds, and this message names the movement that was
    // not found.
    EXPECT_NE(m, nullptr) << folder << "/" << name << " has no " << movement;
    return m ? m->duration : 0;
}

// Timings are checked by counting frames with framesUntil and comparing them with movementSeconds
// * 60, the headless clock's frames per second, within a few frames.
class Boss : public BattleTest {
protected:
    /// Frames run until pred holds (checked before each frame); -1 when maxFrames ran out.
    int framesUntil(const std::function<bool()>& pred, int maxFrames = 3000)
    {
        // The bound is inclusive, so pred gets a last look after the final frame. A result of 0
        // means that pred already held and no frame was run.
        for (int i = 0; i <= maxFrames; ++i) {
            if (pred())
                return i;
            runFrames(1);
        }
        return -1;
    }
    // Looks among the direct children of the tile map; null means that the effect has not been
    // added or is gone again, and the tests use it both ways.
    platform::Node* onMap(const char* name) { return view().getTileMap()->getChildByName(name); }
    /// Stage 9 (boss 303007, a 3 x 3 block) up to the moment its entrance starts.
    void openBoss()
    {
        // The ASSERT macros return from the function they stand in, which is why the opening
        // helpers are void.
        ASSERT_NE(startBattle(9), nullptr);
        ASSERT_NE(data().bossCell(), nullptr);
        ASSERT_GE(framesUntil([&] { return view().isBossEntering(); }), 0) << "the loading never ended";
    }
    /// Stage 9 with its entrance over and the board taking moves.
    void openBossAndWait()
    {
        openBoss();
        ASSERT_GE(framesUntil([&] { return !view().isBossEntering(); }), 0);
        // The end of the entrance does not yet mean that the board takes a move, so this waits for
        // that separately.
        ASSERT_TRUE(runUntilIdle());
    }
    bool objTileVisible(int x, int y)
    {
        // Cells count from 1 and the tile layer from 0. A cell with no sprite also reads as not
        // visible.
        auto sprite = view().getObjLayer()->getTileSprite(x - 1, y - 1);
        return sprite && sprite->isVisible();
    }
};

TEST_F(Boss, EntranceHoldsTheBoardUntilItsSecondMovementEnds)
{
    openBoss();
    // Both lengths are needed: the boss appears after "start", and the board is released only
    // after "start02".
    const double start = movementSeconds("boss_show", "bosschuxiantx", "start");
    const double start02 = movementSeconds("boss_show", "bosschuxiantx", "start02");
    const board::grid& boss = *data().bossCell();
    EXPECT_EQ(battle().state(), gs::stop) << "onAction, then stop, while the entrance plays";
    EXPECT_EQ(battle()._curRevState, 1) << "the entrance holds one bracket";
    EXPECT_NE(onMap("bossShow"), nullptr);
    EXPECT_EQ(view().bossArmature, nullptr) << "the boss comes out at the end of \"start\"";
    ASSERT_NE(onMap("bossHp"), nullptr) << "the HP bar is there from the start";
    // The boss cell is the block's corner with the smallest x and y, so the nine tiles run from it
    // to +2 in each direction.
    for (int x = boss.getX(); x < boss.getX() + 3; ++x)
        for (int y = boss.getY(); y < boss.getY() + 3; ++y)
            EXPECT_FALSE(objTileVisible(x, y)) << "block tile " << board::cellKey(x, y) << " hidden";

    // Counted from the first frame of the entrance, where openBoss stopped.
    const int toBoss = framesUntil([&] { return view().bossArmature != nullptr; });
    EXPECT_NEAR(toBoss, start * 60, 3);
    EXPECT_EQ(view().bossArmature->getCurrentMovement(), "wait");
    EXPECT_FLOAT_EQ(view().bossArmature->getScale(), 0.85f);
    EXPECT_EQ(view().bossArmature->getPosition(), view().bossPoint());
    EXPECT_TRUE(boss.judgeIsHaveAction()) << "bound to the boss cell: its attacks wait for the armature";
    EXPECT_EQ(battle().state(), gs::stop) << "still held during \"start02\"";
    EXPECT_FALSE(battle().isIdleForInput());

    // This count starts when the boss came out, so it covers "start02" alone and not the whole
    // entrance.
    const int toBoard = framesUntil([&] { return !view().isBossEntering(); });
    EXPECT_NEAR(toBoard, start02 * 60, 3);
    EXPECT_EQ(onMap("bossShow"), nullptr) << "removed at its end";
    EXPECT_NE(battle().state(), gs::stop);
    EXPECT_EQ(battle()._curRevState, 0);
    EXPECT_TRUE(runUntilIdle());
}

TEST_F(Boss, ABossWithoutAnArmatureHasNoEntranceAndPlayStarts)
{
    // startBattle runs a single frame, so the battle is still loading and the armature name can be
    // cleared before an entrance begins.
    ASSERT_NE(startBattle(9), nullptr);
    // As a boss whose config id has no ResourceConfig row.
    data().bossCell()->_animation1.clear();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_FALSE(view().isBossEntering());
    EXPECT_EQ(view().bossArmature, nullptr);
    EXPECT_EQ(onMap("bossShow"), nullptr);
    EXPECT_NE(onMap("bossHp"), nullptr) << "the HP bar still shows";
    EXPECT_TRUE(objTileVisible(data().bossCell()->getX(), data().bossCell()->getY())) << "its own tiles stand for it";

    bool landed = false;
    view().bossAtkAction([&] { landed = true; });
    // The callback is put off to a later frame even with nothing to play, so a caller can finish
    // its own work before the board changes.
    EXPECT_FALSE(landed) << "never inside the call";
    runFrames(1);
    EXPECT_TRUE(landed) << "no armature to wait for: the attack lands at once";
}

TEST_F(Boss, TheAttackLandsAtTheEndOfAtkAndAHitDoesNotCutItShort)
{
    openBossAndWait();
    auto& arm = *view().bossArmature;
    const double atk = movementSeconds("board", "boss", "atk");
    int landed = 0;
    view().bossAtkAction([&] { ++landed; });
    EXPECT_EQ(arm.getCurrentMovement(), "atk");
    // These five frames put the hit in the middle of "atk". They are added back below, since
    // framesUntil counts only from its own call.
    runFrames(5);
    view().beHitAction_boss();
    EXPECT_EQ(arm.getCurrentMovement(), "atk") << "the hit shows its effect only";
    const int frames = framesUntil([&] { return landed > 0; });
    EXPECT_NEAR(frames + 5, atk * 60, 3) << "the board changes when \"atk\" ends, not when the event came";
    EXPECT_EQ(arm.getCurrentMovement(), "wait");
    // Two more seconds, in which a callback fired a second time by the hit or by the return to
    // "wait" would show.
    runFrames(120);
    EXPECT_EQ(landed, 1);
}

TEST_F(Boss, DeathCountsWhenItsFirstMovementEndsAndTheEffectGoesAfterItsSecond)
{
    openBossAndWait();
    int counted = 0;
    view().bossDeathAction([&] { ++counted; });
    // Looked up right after the call with no frame between, so the effect has to be on the map as
    // soon as bossDeathAction returns.
    auto* effect = dynamic_cast<platform::Armature*>(onMap("bossDeath"));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getPosition().x, view().bossPoint().x);
    const int frames = framesUntil([&] { return counted > 0; });
    EXPECT_NEAR(frames, movementSeconds("boss_death", "bossxiaoshitx", "start") * 60, 3);
    // The death counts while the effect still stands there, so the two waits measure one movement
    // each.
    EXPECT_EQ(effect->getCurrentMovement(), "start02");
    // effect is a bare pointer to a node that the map drops during this wait, so it is not used
    // afterwards.
    const int gone = framesUntil([&] { return onMap("bossDeath") == nullptr; });
    EXPECT_NEAR(gone, movementSeconds("boss_death", "bossxiaoshitx", "start02") * 60, 3);
    EXPECT_EQ(counted, 1);
}

TEST_F(Boss, AHitPlaysByatkOnceThenWait)
{
    openBossAndWait();
    auto& arm = *view().bossArmature;
    view().beHitAction_boss();
    EXPECT_EQ(arm.getCurrentMovement(), "byatk");
    const int frames = framesUntil([&] { return arm.getCurrentMovement() == "wait"; });
    EXPECT_NEAR(frames, movementSeconds("board", "boss", "byatk") * 60, 3);

    // The HP bar follows the boss cell's hit points.
    data().bossCell()->addHitNum(data().bossCell()->getBossHp() / 2);
    // beHitAction_boss above is the picture only; the hit points go down here. Half of them are
    // taken from an unharmed boss, so the bar should read about 50.
    data().bossCell()->hitBoss();
    runFrames(1);
    // The bar must stay the first child of "bossHp"; any other node type there makes the cast null
    // and stops the test below.
    auto* bar = dynamic_cast<platform::ui::LoadingBar*>(onMap("bossHp")->getChildren().front().get());
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR(bar->getPercent(), 50.0f, 2.0f);
}

TEST_F(Boss, ADogsHitPlaysTheHitEffectOverItAndByatkAndEndsWithIt)
{
    ASSERT_NE(startBattle(33), nullptr);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_FALSE(data().dogs.getDogList().empty()) << "stage 33 has a dog";
    board::grid* dog = data().findCell(data().dogs.getDogList().front());
    ASSERT_NE(dog, nullptr);
    // A cell's position is its lower left corner, so half the size is added. The lookup below
    // compares positions exactly, so this must come out as the very point where the armatures are
    // placed.
    const platform::Vec2 centre{static_cast<float>(dog->getPositionX() + dog->getWidth() / 2),
        static_cast<float>(dog->getPositionY() + dog->getHeight() / 2)};
    // Searches by armature name and place together, because another dog on the stage would have a
    // figure of the same name.
    auto armatureAt = [&](const char* name) -> platform::Armature* {
        for (const auto& child : view().getTileMap()->getChildren())
            if (auto* arm = dynamic_cast<platform::Armature*>(child.get()))
                if (arm->getArmatureName() == name && arm->getPosition() == centre)
                    return arm;
        return nullptr;
    };
    platform::Armature* figure = armatureAt("dog");
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->getCurrentMovement(), "wait");

    bool ended = false;
    // The result tells that there is an action to wait for; the function passed in runs later,
    // when that action has ended.
    ASSERT_TRUE(dog->isHvaeBtAtkAction(data(), [&] { ended = true; }));
    platform::Armature* effect = armatureAt("xiaoguaishoujitx");
    ASSERT_NE(effect, nullptr) << "the hit effect stands over the dog";
    EXPECT_EQ(effect->getLocalZOrder(), 30.0f);
    EXPECT_EQ(figure->getCurrentMovement(), "byatk");
    const int gone = framesUntil([&] { return armatureAt("xiaoguaishoujitx") == nullptr; });
    EXPECT_NEAR(gone, movementSeconds("sm_most_be_atk", "xiaoguaishoujitx", "start") * 60, 3);
    EXPECT_EQ(figure->getCurrentMovement(), "byatk") << "the board's own frames leave the hit playing";
    // The effect is the shorter of the two, so its end must not be taken for the end of the hit.
    EXPECT_FALSE(ended);
    // The frames already spent on the effect are added, since "byatk" started together with it.
    const int end = gone + framesUntil([&] { return ended; });
    EXPECT_NEAR(end, movementSeconds("board", "dog", "byatk") * 60, 3);
}

TEST_F(Boss, ATimedBossStageStartsItsClockWhenTheEntranceEnds)
{
    ASSERT_NE(startBattle(9), nullptr);
    // As a timed stage shows it: a clock label, and seconds in place of moves.
    data().stageTime = 60;
    auto label = platform::ui::Text::create();
    // The scene shares ownership of the label. _stageTime is set from a bare pointer, and the
    // battle outlives the local variable, being released only in TearDown.
    battle().addChild(label);
    battle()._stageTime = label.get();
    auto countdowns = game::CountdownMgr::getInstance();
    ASSERT_GE(framesUntil([&] { return view().isBossEntering(); }), 0);
    // The clock is looked up by its key, so null means that it has not been started, not that it
    // stands at zero.
    EXPECT_EQ(countdowns->find(eliminateGmaeScene::kTimeKey), nullptr) << "no clock during the entrance";
    ASSERT_GE(framesUntil([&] { return !view().isBossEntering(); }), 0);
    EXPECT_NE(countdowns->find(eliminateGmaeScene::kTimeKey), nullptr);
}

TEST_F(Boss, TheShovelFliesAtItsSpeedUnderTheAimMarkThenClears)
{
    EXPECT_DOUBLE_EQ(elemAction::effMoveTimeJudge({0, 0}, {600, 0}, 1200), 0.5) << "600 px at 1200 px/s";

    openBossAndWait();
    // Opposite corners, eight cells apart both ways, make the flight long enough to watch frame by
    // frame.
    const board::GridPtr from = data().getElemList().ptr(1, 9);
    const board::GridPtr to = data().getElemList().ptr(9, 1);
    ASSERT_TRUE(from && to && !from->empty() && !to->empty());
    const double dx = to->getPositionX() - from->getPositionX(), dy = to->getPositionY() - from->getPositionY();
    const double flight = std::hypot(dx, dy) / 1300; // action row 1004
    // Taken before the call, so the check is on the change and not on the count that the board
    // happens to have.
    const int hidesBefore = battle().hideActionNum();
    bool cleared = false;
    view().shovelAction(from, to, [&] { cleared = true; });
    EXPECT_EQ(battle().hideActionNum(), hidesBefore + 1) << "one more hide animation runs";
    ASSERT_NE(onMap("shovelPlane"), nullptr);
    ASSERT_NE(onMap("shovelAim"), nullptr);
    // Copied now, because the mark is gone once the plane arrives.
    const platform::Vec2 target = onMap("shovelAim")->getPosition();
    EXPECT_FLOAT_EQ(target.x, static_cast<float>(to->getPositionX() + to->getWidth() / 2));

    // The condition is evaluated before each frame, so it can also watch the flight: one frame
    // with the plane but no mark clears the flag for good.
    bool aimedThroughout = true;
    const int arrival = framesUntil([&] {
        if (onMap("shovelPlane") && !onMap("shovelAim"))
            aimedThroughout = false;
        return onMap("shovelPlane") == nullptr;
    });
    EXPECT_NEAR(arrival, flight * 60, 2);
    EXPECT_TRUE(aimedThroughout) << "the aim mark shows at the target for the whole flight";
    EXPECT_EQ(onMap("shovelAim"), nullptr) << "the aim mark goes with the plane";
    EXPECT_FALSE(cleared) << "the target goes when the impact ends";
    // Counted from the plane's arrival, so it measures the impact movement alone.
    const int impact = framesUntil([&] { return cleared; });
    EXPECT_NEAR(impact, movementSeconds("shovel_trigger_hide", "chanzidangexiaochu", "start") * 60, 3);
}

} // namespace
} // namespace battle::testing
