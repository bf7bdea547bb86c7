// The board view's boss (entrance, HP bar, hit and attack) and the paper plane's shovel flight.
// Each animation tells the battle when it is over: the entrance gives the board back, the
// attack lands, the shovel's target is cleared, only at the end of its armature's movement.
#include <algorithm>
#include <cmath>

#include "game/battle/eliminateGmaeScene.h"
#include "game/battle/eliminateView.h"
#include "game/battle/elemAction.h"
#include "game/board/eliminateData.h"
#include "game/shell/DesignTables.h"
#include "game/shell/Log.h"
#include "game/shell/ui/UiKit.h"
#include "platform/armature/Armature.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/sprite/Sprite.h"
#include "platform/sprite/SpriteFrameCache.h"
#include "platform/tilemap/TileMap.h"
#include "platform/ui/LoadingBar.h"

namespace battle {

namespace gs = board::gameState;

namespace {

// Drawing order in the tile map: the boss lies just under its entrance and hit effects, cell hits
// and the shovel's plane lie above those, the death effect one higher, and the HP bar over
// everything listed here.
constexpr float kEntranceZ = 20, kBossZ = 19, kHitZ = 20, kCellHitZ = 30, kDeathZ = 31, kHpZ = 100, kAimZ = 30,
                kPlaneZ = 30, kImpactZ = 40;
constexpr float kBossScale = 0.85f;
/// The flight's arc: its control point stands this far above the midpoint.
constexpr float kShovelArc = 150;

using Movement = platform::ArmatureMovementEvent;

/// An effect armature at `at` that plays `movement` once, is removed at its end and then runs done.
void playOnce(platform::Node& parent, std::string_view folder, std::string_view name, std::string_view movement,
              platform::Vec2 at, float z, std::function<void()> done = {})
{
    // The effect belongs to the parent node alone. Nobody keeps a pointer to it, so its own end
    // callback has to take it away.
    auto arm = game::ui::loadDB(folder, name);
    arm->setPosition(at);
    std::string wanted(movement);
    arm->setMovementEventCallback([wanted, done = std::move(done)](platform::Armature& a, Movement ev,
                                                                   const std::string& m) {
        // Ends of other movements are ignored; only the requested one removes the effect and
        // reports back.
        if (ev != Movement::End || m != wanted)
            return;
        auto fn = done; // removing the armature drops this callback
        a.removeFromParent();
        if (fn)
            fn();
    });
    parent.addChild(arm, z);
    arm->play(movement, false);
}

/// The shovel's speed in map pixels per second: action row 1004, none when missing.
std::optional<double> shovelSpeed()
{
    const game::Value* row = game::cfg.getInfoByIndex(game::cfg.fileName.actionCfg, game::Value(1004));
    // The row, the key and a numeric value are tested in turn, because the conversion below needs
    // a number.
    if (!row || !row->is_object() || !row->contains("speed") || !(*row)["speed"].is_number())
        return std::nullopt;
    return (*row)["speed"].get<double>();
}

} // namespace

// The centre of the boss's block of 3 by 3 cells, in map pixels, worked out from its top-left
// cell. With that cell at (100, 300) and cells of 60, the block spans 180 to 360 vertically and
// the point is (190, 270). The origin comes back when there is no boss.
platform::Vec2 eliminateView::bossPoint() const
{
    const board::grid* boss = _data ? _data->bossCell() : nullptr;
    if (!boss)
        return {};
    return {static_cast<float>(boss->getPositionX() + 1.5 * elemWith),
            static_cast<float>(boss->getPositionY() - elemHeight / 2)};
}

// Builds the HP bar and starts the entrance. True means that an entrance is running and that play
// resumes through bossEntranceEnd; false means that there is nothing to wait for, though the bar
// may have been built all the same.
bool eliminateView::initBossHp()
{
    board::grid* boss = _data ? _data->bossCell() : nullptr;
    if (!boss || !tileMap || !_gameScene)
        return false;
    // The bar's lower edge lies 10 px above the lower edge of the 3-row block.
    if (auto bg = game::ui::sprite("tex/common/elemImg/boss_hp_bg.png")) {
        const auto size = bg->getContentSize();
        auto bar = platform::ui::LoadingBar::create("tex/common/elemImg/boss_hp.png", 100.0f);
        bar->setAnchorPoint({0.5f, 0.5f});
        bar->setPosition(size.width / 2, size.height / 2);
        // A plain pointer: the bar is owned by its background, which m_bossHpBg keeps alive.
        m_bossHpBar = bar.get();
        bg->addChild(bar, 1);
        bg->setAnchorPoint({0.5f, 0.5f});
        // With the boss cell at y = 300 and cells of 60, the block's lower edge is at 180, so the
        // background's lower edge comes to 190 and its centre half its height above that.
        bg->setPosition(static_cast<float>(boss->getPositionX() + 1.5 * elemWith),
                        static_cast<float>(boss->getPositionY() - 2 * elemHeight + size.height / 2 + 10));
        tileMap->addChild(bg, kHpZ, "bossHp");
        m_bossHpBg = bg;
    }
    // Shared with the boss cell, which is given the same object; syncBoss copies its percentage
    // and visibility onto the drawn bar.
    m_bossHp = std::make_shared<board::HpBar>();
    boss->bindHpNode(m_bossHp);

    if (boss->_animation1.empty()) {
        // No armature for this boss: its tiles stay as they are and play starts at once.
        Log::w("battle: boss %d has no armature; no entrance", boss->getCfgId());
        return false;
    }
    // The armature is drawn in place of the tiles, so these are hidden but stay in the layer.
    // Cells count from 1 and the layer from 0: a boss at x = 4 with a width of 3 hides the columns
    // 3, 4 and 5. A size of 0 is taken as 1.
    if (board::TileLayer* obj = _data->objLayer())
        for (int x = boss->getX(); x < boss->getX() + std::max(1, boss->_sizeX); ++x)
            for (int y = boss->getY(); y < boss->getY() + std::max(1, boss->_sizeY); ++y)
                obj->setTileVisible(x - 1, y - 1, false);

    // Set for the whole entrance, so that syncBoss does not take the armature away meanwhile.
    m_bossEntering = true;
    // The board is locked before the first movement starts and given back at the end of "start02".
    _gameScene->changeGameState(gs::onAction);
    _gameScene->gameStop();
    auto show = game::ui::loadDB("boss_show/bosschuxiantx", "bosschuxiantx");
    show->setPosition(bossPoint());
    std::weak_ptr<platform::Node> weakView = shared_from_this();
    // One armature plays two movements in a row. The end of "start" brings in the boss itself and
    // goes on with "start02"; the end of that one removes the effect and hands the board back.
    show->setMovementEventCallback([this, weakView](platform::Armature& a, Movement ev, const std::string& m) {
        if (ev != Movement::End || weakView.expired() || !_data || !_data->bossCell())
            return;
        if (m == "start") {
            board::grid& b = *_data->bossCell();
            auto arm = game::ui::loadDB(b._animation1, b._animation1Num);
            arm->setPosition(bossPoint());
            arm->setScale(kBossScale);
            // The boss's armature stays for the whole battle, so unlike an effect it is not
            // removed at the end of a movement; onBossMovement decides what follows.
            arm->setMovementEventCallback([this, weakView](platform::Armature&, Movement e, const std::string& name) {
                if (e == Movement::End && !weakView.expired())
                    onBossMovement(name);
            });
            tileMap->addChild(arm, kBossZ, "boss");
            arm->play("wait");
            _gameScene->playEffById(std::to_string(b.getCfgId()) + "-show");
            // This node stands for the living boss in the level data. syncBoss removes the
            // armature once it is gone, so it has to be in place before bossArmature is set.
            b._actionNode = std::make_shared<board::ActionNode>(board::ActionNode{b._animation1, b._animation1Num, "wait"});
            bossArmature = arm;
            a.play("start02", false);
        } else if (m == "start02") {
            a.removeFromParent();
            m_bossEntering = false;
            // The state is put back before the battle is told, so whatever bossEntranceEnd starts
            // finds the board in its normal state.
            _gameScene->changeGameState(gs::nor);
            _gameScene->bossEntranceEnd();
        }
    });
    tileMap->addChild(show, kEntranceZ, "bossShow");
    show->play("start", false);
    return true;
}

// Brings the boss back to "wait" after an attack or a hit. The ends of other movements, such as
// "wait" itself, need no answer.
void eliminateView::onBossMovement(const std::string& movement)
{
    if (!bossArmature)
        return;
    if (movement == "atk") {
        // The callback is taken out and the member cleared before it runs. If the landing starts
        // another attack, that one's callback is then kept, and a hit taken meanwhile sees no
        // attack pending.
        auto landing = std::move(bossAtkCall);
        bossAtkCall = nullptr;
        // Played before the landing runs, so that a movement which the landing starts is not
        // replaced by "wait".
        bossArmature->play("wait");
        if (landing)
            landing();
    } else if (movement == "byatk") {
        bossArmature->play("wait");
    }
}

void eliminateView::beHitAction_boss()
{
    if (!bossArmature || !_data || !_data->bossCell() || !tileMap)
        return;
    if (_gameScene)
        _gameScene->playEffById("10025");
    // The hit effect is an armature of its own and shows every time, even when the boss's own
    // reaction is left out below.
    playOnce(*tileMap, "boss_be_atk/bossshoujitx", "bossshoujitx", "start", bossPoint(), kHitZ);
    // A hit never cuts an attack short: the attack lands on the board at the end of its "atk".
    if (!bossAtkCall)
        bossArmature->play("byatk", false);
}

// Plays a cell's reaction to a hit and reports after the time which that movement should take. The
// wait is worked out first from the movement's data and then left to the scene's timer.
void eliminateView::cellHitAction(const board::grid& cell, const std::string& movement, std::function<void()> done)
{
    // The wait when there is no map, no armature for the cell or no such movement.
    double seconds = platform::Armature::getFallbackSeconds();
    if (tileMap) {
        // A cell that has only just got its armature may not be in the table yet, so the table is
        // brought up to date before the lookup.
        if (!m_armatures.count(&cell))
            syncArmatures();
        const auto [nx, ny] = cell.nodePosition();
        const platform::Vec2 centre{
            static_cast<float>(nx + cell.getWidth() / 2), static_cast<float>(ny + cell.getHeight() / 2)};
        playOnce(*tileMap, "sm_most_be_atk/xiaoguaishoujitx", "xiaoguaishoujitx", "start", centre, kCellHitZ);
        if (auto it = m_armatures.find(&cell); it != m_armatures.end() && it->second) {
            platform::Armature& arm = *it->second;
            const platform::ArmatureData* shape = arm.getData();
            // A movement of 1.2 s at a speed scale of 1.5 gives 0.8 s. The lower limit of 0.01
            // keeps a speed of 0 from dividing by zero.
            if (const platform::MovementData* m = shape ? shape->findMovement(movement) : nullptr)
                seconds = m->duration / std::max(arm.getSpeedScale(), 0.01f);
            arm.play(movement, false);
        }
    }
    // Timed rather than waiting for the armature's END: a cell cleared meanwhile drops its
    // armature, and the board must not wait for an end that never comes.
    if (_gameScene && done)
        _gameScene->delay(seconds, std::move(done));
}

// Starts the attack and leaves its effect on the board to `done`, which onBossMovement runs when
// "atk" ends.
void eliminateView::bossAtkAction(std::function<void()> done)
{
    if (!bossArmature) {
        // Nothing to wait for: the attack lands on the next frame all the same.
        if (_gameScene && done)
            _gameScene->delay(0, std::move(done));
        return;
    }
    // Stored before the movement starts, as beHitAction_boss reads it to tell whether an attack is
    // under way. There is room for one pending attack, so the next should start only after this
    // one has landed.
    bossAtkCall = std::move(done);
    if (_gameScene && _data && _data->bossCell())
        _gameScene->playEffById(std::to_string(_data->bossCell()->getCfgId()) + "-do");
    bossArmature->play("atk", false);
}

// Plays the death in two movements. `done` runs between them, so the battle goes on while the
// second one is still fading out the effect.
void eliminateView::bossDeathAction(std::function<void()> done)
{
    auto arm = game::ui::loadDB("boss_death/bossxiaoshitx", "bossxiaoshitx");
    const platform::ArmatureData* shape = arm ? arm->getData() : nullptr;
    // Checked before the effect is shown: without a "start" movement its end would never be
    // reported and `done` would never run.
    if (!tileMap || !shape || !shape->findMovement("start")) {
        // Without the effect the board still waits its usual length, so the death is counted.
        if (_gameScene && done)
            _gameScene->delay(board::BattleServices::kBossDeathSeconds, std::move(done));
        return;
    }
    arm->setPosition(bossPoint());
    arm->setMovementEventCallback([done = std::move(done)](platform::Armature& a, Movement ev, const std::string& m) mutable {
        if (ev != Movement::End)
            return;
        if (m == "start") {
            // Moved to the stack, so `done` can run once at most and does not depend on the
            // armature still being there.
            auto fn = std::move(done);
            a.play("start02", false);
            if (fn)
                fn();
        } else if (m == "start02") {
            a.removeFromParent();
        }
    });
    tileMap->addChild(arm, kDeathZ, "bossDeath");
    arm->play("start", false);
}

// Brings the drawn boss in line with the level data. It only reads that data, so it can be called
// again at any time with the same result.
void eliminateView::syncBoss()
{
    if (m_bossHp) {
        // The bar is missing when its background picture could not be loaded, while the HP object
        // exists all the same.
        if (m_bossHpBar)
            m_bossHpBar->setPercent(static_cast<float>(m_bossHp->percent));
        if (m_bossHpBg)
            m_bossHpBg->setVisible(m_bossHp->visible);
    }
    // The level state drops the boss's armature when the boss is beaten.
    const board::grid* boss = _data ? _data->bossCell() : nullptr;
    // The attack callback goes with the armature, so a boss beaten in the middle of an attack no
    // longer lands it.
    if (bossArmature && !m_bossEntering && (!boss || !boss->_actionNode)) {
        bossArmature->removeFromParent();
        bossArmature.reset();
        bossAtkCall = nullptr;
    }
}

// Flies a picture of `obj` to `toObj` and runs callFunc once the impact effect there has ended.
void eliminateView::shovelAction(
    std::shared_ptr<board::grid> obj, std::shared_ptr<board::grid> toObj, std::function<void()> callFunc)
{
    if (!_gameScene)
        return;
    // Raised before the check below, so the battle hears of it even when nothing can be drawn.
    _gameScene->gameActionEvent(board::actionEvent::hide, 1);
    if (!tileMap || !obj || !toObj) {
        _gameScene->delay(0, std::move(callFunc));
        return;
    }
    auto centre = [](const board::grid& c) {
        return platform::Vec2{static_cast<float>(c.getPositionX() + c.getWidth() / 2),
                              static_cast<float>(c.getPositionY() + c.getHeight() / 2)};
    };
    const platform::Vec2 from = centre(*obj), to = centre(*toObj);
    const std::string frame = obj->_nameType + ".png";
    // The picture is taken from a loaded sprite sheet when one has it, otherwise from its own file
    // in the map's element folder.
    platform::SpritePtr plane = platform::SpriteFrameCache::getInstance().hasSpriteFrame(frame)
        ? game::ui::sprite(frame, true)
        : game::ui::sprite("tileMap_m2/elem/" + frame);
    // Without a picture an empty node flies instead, because the flight's action is what leads to
    // callFunc.
    std::shared_ptr<platform::Node> flyer = plane ? std::static_pointer_cast<platform::Node>(plane) : platform::Node::create();
    flyer->setAnchorPoint({0.5f, 0.5f});
    flyer->setPosition(from);
    tileMap->addChild(flyer, kPlaneZ, "shovelPlane");

    // The flight time follows from the distance and the speed in the table; effMoveTimeJudge is
    // told when the table names no speed.
    const float seconds = static_cast<float>(elemAction::effMoveTimeJudge(from, to, shovelSpeed()));
    auto aim = game::ui::loadDB("shovel_1/miaozhun", "miaozhun");
    aim->setPosition(to);
    tileMap->addChild(aim, kAimZ, "shovelAim");
    // The aim loops, so it has no end of its own; the end of the flight removes it.
    aim->play("start", true);

    // A flight from (0, 0) to (300, 100) has its midpoint at (150, 50) and its control point at
    // (150, 200).
    const platform::Vec2 control{(from.x + to.x) / 2, (from.y + to.y) / 2 + kShovelArc};
    std::weak_ptr<platform::Node> weakView = shared_from_this();
    // Weak, because the plane's own action holds this closure and a strong pointer would keep the
    // plane alive through it.
    std::weak_ptr<platform::Node> weakFlyer = flyer, weakAim = aim;
    platform::runAction(*flyer,
        platform::Sequence::create({game::ui::parabola_action(from, to, control, seconds),
            platform::CallFunc::create([this, weakView, weakFlyer, weakAim, to, callFunc = std::move(callFunc)] {
                auto fn = callFunc; // removing the plane stops this action
                if (auto a = weakAim.lock())
                    a->removeFromParent();
                if (auto f = weakFlyer.lock())
                    f->removeFromParent();
                if (weakView.expired() || !tileMap)
                    return;
                // The clearing waits for the impact effect as well, not just for the plane to
                // arrive.
                playOnce(*tileMap, "shovel_trigger_hide/chanzidangexiaochu", "chanzidangexiaochu", "start", to, kImpactZ, std::move(fn));
            })}));
}

} // namespace battle
