// The battle's heads-up display: target panel with stage number, moves and target icons, the
// special gauge, the pause button and the prop bar, the combo banner, the start banner, and the
// flights of collected elements into their icons.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/battle/eliminateGmaeScene.h"
#include "game/battle/elemAction.h"
#include "game/battle/eliminateView.h"
#include "game/board/eliminateLogic.h"
#include "game/progression/knapsackData.h"
#include "game/progression/stageData.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/ButtonBinding.h"
#include "game/shell/ui/LayoutUt.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/UiKit.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/scene/Ease.h"
#include "platform/tilemap/TileMap.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/RadialProgress.h"
#include "platform/ui/Text.h"

namespace battle {

namespace gs = board::gameState;

namespace {

// Both sizes are fixed and the children are placed from them, so a change here moves the labels,
// the icons, the gauge and the prop slots with it.
constexpr platform::Size kTargetPanel{240, 330};
constexpr platform::Size kPropBar{100, 480};
// The slots are 72 + 22 = 94 apart. In a bar 480 high the first centre is at 480 - 14 - 36 = 430,
// then 336, 242, 148 and 54, so five fit; a sixth would sit at -40, under the bar.
constexpr float kSlotSize = 72, kSlotGap = 22;

platform::Size visible() { return platform::Director::getInstance().getVisibleSize(); }

/// A picture fitted into a box, keeping its shape.
void fitInto(platform::Node& node, float box)
{
    // The longer side decides the scale: a 120 by 60 picture in a box of 60 gets 0.5 and becomes
    // 60 by 30. A node without a size keeps its scale, which avoids a division by zero. Any
    // earlier scale is replaced, not multiplied.
    const auto s = node.getContentSize();
    const float longest = std::max(s.width, s.height);
    if (longest > 0)
        node.setScale(box / longest);
}

// Gives back a node even when the picture is missing: an empty one takes its place, so callers can
// read its size and add children without a null test. A small icon is not enlarged.
std::shared_ptr<platform::Node> targetIcon(
    int cfgId, const board::eliminateData& data, const board::BoardTables& tables, double cell)
{
    const auto img = board::eliminateLogic::getElemImgPathById(cfgId, &data, tables);
    std::shared_ptr<platform::Node> icon = game::ui::sprite(img.path, img.sheetFrame);
    if (!icon)
        icon = platform::Node::create();
    const auto s = icon->getContentSize();
    // An icon larger than a cell is shrunk to the cell.
    if (s.width > cell || s.height > cell)
        icon->setScale(static_cast<float>(cell / std::max(s.width, s.height)));
    icon->setAnchorPoint({0.5f, 0.5f});
    return icon;
}

} // namespace

// Builds the fixed parts of the display and keeps plain pointers to the nodes that later methods
// update, while the scene tree holds the nodes. A pointer is set only when its picture could be
// made, which is why the other methods test for null. The level data should be in place first,
// because it decides between the clock and the move counter.
void eliminateGmaeScene::createUILayer()
{
    const auto v = visible();
    if (auto bg = game::ui::sprite("tex/common/bg/battle_bg.png")) {
        bg->setAnchorPoint({0.5f, 0.5f});
        bg->setPosition(v.width / 2, v.height / 2);
        const auto s = bg->getContentSize();
        // The larger of the two ratios is taken so the picture covers the whole screen and
        // overflows on one axis: 500 by 500 on a 1000 by 500 screen is scaled by 2, not 1.
        if (s.width > 0 && s.height > 0)
            bg->setScale(std::max(v.width / s.width, v.height / s.height));
        addChild(bg, 0, "battle_bg");
    }
    // Top-left group: target panel and gauge.
    auto left = platform::Node::create();
    // The group's origin is the top-left corner of the screen, so its children lie at negative y.
    // The right-hand group is pinned to the top-right corner and uses negative x as well.
    left->setPosition(0, v.height);
    addChild(left, 12, "leftTopGroup");
    m_topLeft = left.get();
    auto panel = game::ui::sprite9Sacle("tex/common/battle/zuodi.png", {30, 30, 30, 30}, kTargetPanel);
    if (panel) {
        panel->setAnchorPoint({0, 1});
        panel->setPosition(20, -20);
        left->addChild(panel, 1, "targetBg");
        targetBg = panel.get();
    }
    if (targetBg) {
        const int stage = static_cast<int>(game::stageData::getInstance()->getCurStage());
        auto num
            = game::ui::ttfLabel(24, std::to_string(stage), platform::Vec2{0.5f, 0.5f}, platform::Color3B{90, 40, 10});
        num->setPosition(45, kTargetPanel.height - 28);
        targetBg->addChild(num, 2, "stageNumTx");
        stageNumTx = num.get();
        // A timed stage shows the clock and any other stage the move counter, so only one of
        // _stageTime and _stepTx is set here and users of either must test it.
        if (_eliminateData && _eliminateData->getStageTime()) {
            auto time = game::ui::ttfLabel(30, std::string(), platform::Vec2{0.5f, 0.5f}, platform::Color3B{60, 0, 0});
            time->setTextColor({255, 71, 51, 255});
            time->setPosition(kTargetPanel.width / 2 + 30, kTargetPanel.height - 30);
            targetBg->addChild(time, 2, "stageTime");
            _stageTime = time.get();
        } else {
            if (auto icon = game::ui::sprite("tex/common/battle/bushu.png")) {
                fitInto(*icon, 44);
                icon->setAnchorPoint({0.5f, 0.5f});
                icon->setPosition(kTargetPanel.width / 2 + 10, kTargetPanel.height - 30);
                targetBg->addChild(icon, 2, "stepIcon");
            }
            auto step
                = game::ui::ttfLabel(30, std::string("0"), platform::Vec2{0.5f, 0.5f}, platform::Color3B{90, 40, 10});
            step->setPosition(kTargetPanel.width / 2 + 65, kTargetPanel.height - 30);
            targetBg->addChild(step, 2, "stepTx");
            _stepTx = step.get();
        }
    }
    // The special gauge under the panel.
    const float ringY = -20 - kTargetPanel.height - 70;
    if (auto rope = game::ui::sprite("tex/common/battle/shenzi.png")) {
        fitInto(*rope, 60);
        rope->setAnchorPoint({0.5f, 0.5f});
        rope->setPosition(140, ringY + 60);
        left->addChild(rope, 1);
    }
    if (auto ring = game::ui::sprite("tex/common/battle/yuan.png")) {
        ring->setAnchorPoint({0.5f, 0.5f});
        ring->setPosition(140, ringY);
        left->addChild(ring, 2, "left_down_bg");
        downBg = ring.get();
        const auto rs = ring->getContentSize();
        auto fill = game::ui::create_count_down_round("tex/common/battle/huangyuan.png");
        fitInto(*fill, rs.width);
        fill->setAnchorPoint({0.5f, 0.5f});
        fill->setPosition(rs.width / 2, rs.height / 2);
        ring->addChild(fill, 1, "award_loading");
        award_loading = fill.get();
        if (auto shine = game::ui::sprite("tex/common/battle/gaoguang.png")) {
            fitInto(*shine, rs.width);
            shine->setAnchorPoint({0.5f, 0.5f});
            shine->setPosition(rs.width / 2, rs.height / 2);
            ring->addChild(shine, 3);
        }
        if (auto glow = game::ui::sprite("tex/common/battle/guang1.png")) {
            fitInto(*glow, 24);
            glow->setAnchorPoint({0.5f, 0.5f});
            ring->addChild(glow, 4, "loadingEff");
            loadingEff = glow.get();
        }
        // The glow was added without a position; this puts it at the starting point of the ring
        // before the first special is counted.
        updateLoadingImgPos();
    }
    // Top-right group: pause button and prop bar.
    auto right = platform::Node::create();
    right->setPosition(v.width, v.height);
    addChild(right, 15, "rightTopGroup");
    m_topRight = right.get();
    if (auto pause = game::ui::button("tex/common/button/zant.png")) {
        pause->setPosition(-70, -55);
        right->addChild(pause, 2, "stopBt");
        stopBt = pause.get();
        // The handler holds a weak pointer to the scene and tests it before using this, so a click
        // that arrives after the scene is gone does nothing. A strong pointer would let the
        // scene's own button keep the scene alive.
        std::weak_ptr<platform::Node> weak = shared_from_this();
        game::buttonClick(pause.get(), [this, weak](platform::ui::Widget&) {
            if (!weak.expired())
                createStopPanel();
        });
        // On a timed stage the pause button is still created, so stopBt is set, but it is hidden
        // and the settings strip is shown instead.
        if (_eliminateData && _eliminateData->getStageTime()) {
            pause->setVisible(false);
            createSettingsStrip(*right);
        }
    }
    if (auto bar = game::ui::sprite9Sacle("tex/common/battle/youdi.png", {30, 30, 30, 30}, kPropBar)) {
        bar->setAnchorPoint({0.5f, 1});
        bar->setPosition(-70, -105);
        right->addChild(bar, 1, "rightBg");
        rightBg = bar.get();
    }
    game::layoutUt::getScale(*left);
    game::layoutUt::getScale(*right);
}

// Runs after createUILayer, which makes the panel, and needs the board view for the cell size. It
// fills m_targetIcons, the map that syncTargets and collectFlight work from. A world boss stage
// gets a damage figure instead and leaves the map untouched, so those two find no icon made here.
void eliminateGmaeScene::createTargetView()
{
    if (!_eliminateData || !targetBg || !_eliminateView)
        return;
    if (subType && *subType == board::levelType::worldBoss) {
        auto damage = game::ui::ttfLabel(30, std::string("0"), platform::Vec2{0.5f, 0.5f});
        damage->setPosition(kTargetPanel.width / 2, kTargetPanel.height / 2);
        targetBg->addChild(damage, 2, "damageTx");
        return;
    }
    const double cell = _eliminateView->elemHeight;
    // Icons stack upwards from 330 - 230 = 100: one 60 high is centred at 130, and the next starts
    // at 100 + 60 + 10 = 170.
    float y = kTargetPanel.height - 230;
    auto& targets = _eliminateData->getTargetList_show();
    for (auto& [cfgId, entry] : targets) {
        auto icon = targetIcon(cfgId, *_eliminateData, *m_tables, cell);
        const float h = icon->getContentSize().height * icon->getScaleY();
        icon->setPosition(kTargetPanel.width / 2 - 10, y + h / 2);
        targetBg->addChild(icon, 2, "target" + std::to_string(cfgId));
        auto text = game::ui::ttfLabel(24, std::to_string(entry.num), platform::Vec2{1, 0}, platform::Color3B{0, 0, 0});
        const auto is = icon->getContentSize();
        text->setPosition(is.width, 0);
        // The text is a child of the icon and inherits its scale, so the inverse is applied to
        // keep the font at its own size: an icon at 0.5 gives the text 2. The floor of 0.01
        // prevents a division by zero.
        text->setScale(1.0f / std::max(0.01f, icon->getScaleX()));
        icon->addChild(text, 1, "text");
        // The target list and m_targetIcons share this one object. What is written to it through
        // the list reaches the screen at the next syncTargets, so replacing the pointer on one
        // side alone would cut the link.
        entry.node = std::make_shared<board::TargetNode>(board::TargetNode{std::to_string(entry.num), true, false});
        m_targetIcons[cfgId] = TargetIcon{icon.get(), text.get(), entry.node, false};
        y += h + 10;
    }
    if (_eliminateData->getType() == board::levelType::towerDe && _stepTx) {
        auto con = game::ui::ttfLabel(20, game::getUITx("forwardCon"), platform::Vec2{0.5f, 0.5f});
        con->setTextColor({150, 220, 255, 255});
        con->setAnchorPoint({0.5f, 1.0f});
        con->setPosition(kTargetPanel.width / 2, _stepTx->getPositionY() - 18);
        game::ui::textScale(con.get(), kTargetPanel.width - 10, true);
        targetBg->addChild(con, 2, "forwardCon");
    }
}

// Copies the state of each target model to its label, and can be called as often as needed. The
// ticked flag makes sure that the tick picture is added once per icon, however many calls find the
// target met.
void eliminateGmaeScene::syncTargets()
{
    for (auto& [cfgId, t] : m_targetIcons) {
        if (!t.model || !t.text)
            continue;
        t.text->setString(t.model->text);
        // Any one of three signs counts as met: the complete flag, a hidden text, or a remaining
        // count that reads exactly "0".
        const bool met = t.model->completeImg || !t.model->textVisible || t.model->text == "0";
        t.text->setVisible(!met);
        if (met && !t.ticked && t.icon) {
            t.ticked = true;
            if (auto tick = game::ui::sprite("tex/common/Tick.png")) {
                tick->setAnchorPoint({1, 0});
                const auto is = t.icon->getContentSize();
                tick->setPosition(is.width, 0);
                t.icon->addChild(tick, 2, "completeImg");
            }
        }
    }
}

// Hands done on whichever way it goes. When there is no icon to fly to, or no map, it is run after
// 0.3 seconds instead, so a caller waiting for the collection to finish is not left hanging.
void eliminateGmaeScene::collectFlight(int cfgId, double fromX, double fromY, std::function<void()> done)
{
    const auto it = m_targetIcons.find(cfgId);
    platform::TileMap* map = _eliminateView ? _eliminateView->getTileMap() : nullptr;
    if (it == m_targetIcons.end() || !it->second.icon || !map || !_eliminateData) {
        delay(0.3, std::move(done));
        return;
    }
    auto pic = targetIcon(cfgId, *_eliminateData, *m_tables, _eliminateView->elemHeight);
    // This replaces the fit made by targetIcon, so the picture flies at the scale of the map
    // rather than that of the panel icon.
    pic->setScale(map->getScale());
    // The start is given in map coordinates and turned into world ones, then used as a position
    // inside the scene. The two agree only while the scene itself is neither moved nor scaled.
    pic->setPosition(map->convertToWorldSpace({static_cast<float>(fromX), static_cast<float>(fromY)}));
    addChild(pic, 100);
    elemAction::playHideLayerCollAction(*pic, it->second.icon->getWorldCenter(), std::move(done));
}

void eliminateGmaeScene::create_init_uilayer()
{
    if (!downBg)
        return;
    if (auto icon = game::ui::sprite("tileMap_m2/elem/elem_10.png")) {
        const auto rs = downBg->getContentSize();
        icon->setAnchorPoint({0.5f, 0.5f});
        icon->setPosition(rs.width / 2, rs.height / 2);
        icon->setScale(0.75f);
        downBg->addChild(icon, 2, "onElimSpObj");
    }
}

// Serves both to build the prop bar and to refresh it. A slot is found by its item id and made
// only when absent, so later calls just update counts and marks. Items run from top to bottom in
// list order.
void eliminateGmaeScene::createItemView()
{
    if (!rightBg || !_eliminateData)
        return;
    float y = kPropBar.height - 14 - kSlotSize / 2;
    for (const auto& item : _eliminateData->getItemList()) {
        const std::string slotName = "item_bg" + std::to_string(item.id);
        auto* slot = rightBg->getChildByName(slotName);
        const bool unlocked = item.type == "unlock";
        if (!slot) {
            auto bg = game::ui::sprite("tex/common/battle/xiaoyuandi.png");
            if (!bg)
                continue;
            fitInto(*bg, kSlotSize);
            bg->setAnchorPoint({0.5f, 0.5f});
            bg->setPosition(kPropBar.width / 2, y);
            rightBg->addChild(bg, 1, slotName);
            slot = bg.get();
            const auto ss = bg->getContentSize();
            const auto icon = unlocked ? game::ui::getIconFilePath(game::Value(item.id))
                                       : game::ui::ElementImage{"tex/common/battle/lock.png", false};
            auto button = platform::ui::Button::create(icon.path, icon.path, icon.path, icon.fromSheet);
            button->setPosition(ss.width / 2, ss.height / 2);
            fitInto(*button, ss.width * 0.8f);
            bg->addChild(button, 1, "itemIcon");
            // The handler outlives this loop, so the id and the lock stage are copied rather than
            // reached through the item reference.
            const int id = item.id;
            const std::optional<int> lockStage = item.lockStage;
            game::buttonClick(
                button.get(),
                [this, id, unlocked, lockStage](platform::ui::Widget& w) {
                    // Clicks are ignored unless the board is in its normal state and items are
                    // allowed, which keeps a prop from being used in the middle of a running board
                    // action.
                    if (state() != gs::nor || _notUseItem)
                        return;
                    if (!unlocked) {
                        auto text = game::getUITx("stageUnlock").value_or("");
                        if (lockStage)
                            text += " " + std::to_string(*lockStage);
                        game::ui::itemTips(text, w.getWorldCenter(), true);
                        return;
                    }
                    // The count is read at the time of the click, so the same handler switches
                    // between using and buying as the stock changes, without being bound again.
                    if (propCount(id) > 0)
                        useItem(id);
                    else
                        createBuyPanle(id);
                },
                true);
            if (unlocked) {
                auto badge = game::ui::sprite("tex/common/battle/xiaobg.png");
                if (badge) {
                    fitInto(*badge, ss.width * 0.45f);
                    badge->setAnchorPoint({0.5f, 0.5f});
                    badge->setPosition(ss.width * 0.85f, ss.height * 0.15f);
                    bg->addChild(badge, 2, "numBg");
                    auto text = game::ui::ttfLabel(
                        16, std::string("0"), platform::Vec2{0.5f, 0.5f}, platform::Color3B{0, 0, 0});
                    const auto bs = badge->getContentSize();
                    text->setPosition(bs.width / 2, bs.height / 2);
                    text->setScale(1.0f / std::max(0.01f, badge->getScaleX()));
                    badge->addChild(text, 1, "text");
                }
            }
        }
        // The step down comes before the skip for locked items, so a locked slot takes up its
        // place in the bar too.
        y -= kSlotSize + kSlotGap;
        if (!unlocked)
            continue;
        const long long count = propCount(item.id);
        auto* badge = slot->getChildByName("numBg");
        if (count > 0) {
            if (game::qz.G_bag)
                game::qz.G_bag->bindUpdateId(item.id);
            if (badge) {
                badge->setVisible(true);
                if (auto* text = dynamic_cast<platform::ui::Text*>(badge->getChildByName("text"))) {
                    text->setString(std::to_string(count));
                    game::ui::textScale(text, 27, true);
                }
            }
            if (auto* add = slot->getChildByName("add"))
                add->setVisible(false);
        } else {
            if (badge)
                badge->setVisible(false);
            // The plus mark is made the first time the count is found at zero and afterwards only
            // shown or hidden. It takes the badge's place, since the two are never shown together.
            auto* add = slot->getChildByName("add");
            if (!add) {
                if (auto mark = game::ui::sprite("tex/common/battle/add_bt.png")) {
                    fitInto(*mark, slot->getContentSize().width * 0.45f);
                    mark->setAnchorPoint({0.5f, 0.5f});
                    mark->setPosition(badge ? badge->getPosition() : platform::Vec2{});
                    slot->addChild(mark, 2, "add");
                    add = mark.get();
                }
            }
            if (add)
                add->setVisible(true);
            // If the prop being used has just run out, its pending use is called off, so the
            // player is not left aiming an item that is no longer held.
            if (_curUseId && *_curUseId == item.id)
                cancelUseItem(true);
        }
    }
}

// Keeps the glow at the tip of the gauge's arc. The angle starts at the top and runs clockwise,
// because the sine is subtracted from y: 0 percent gives 270 degrees (top), 25 gives 0 (right), 50
// gives 90 (bottom) and 100 gives 270 again. The two branches meet at 25, where 270 + 90 is a full
// turn.
void eliminateGmaeScene::updateLoadingImgPos()
{
    if (!award_loading || !loadingEff || !downBg)
        return;
    const double p = award_loading->getPercent();
    const double deg = p >= 25 ? (p - 25) * 3.6 : 270 + p * 3.6;
    const double a = deg * std::numbers::pi / 180.0;
    const auto rs = downBg->getContentSize();
    const double cx = rs.width / 2, cy = rs.height / 2 - 4;
    loadingEff->setPosition(static_cast<float>(cx + 33.5 * std::cos(a)), static_cast<float>(cy - 33.5 * std::sin(a)));
}

// Adds cleared specials to a gauge of 15 and, once it is full, sends a bomb to a random plain
// element. Six specials show as 40 percent. A surplus is dropped when the bomb starts: 13 + 5 = 18
// goes back to 0, not 3.
void eliminateGmaeScene::onElimSpElem(int n)
{
    if (isOver() || !_eliminateData)
        return;
    curElimSpElemNum += n;
    const int full = 15;
    if (award_loading)
        award_loading->setPercent(std::min(100.0f, curElimSpElemNum * 100.0f / full));
    updateLoadingImgPos();
    if (curElimSpElemNum < full)
        return;
    // The bomb lands only on an element still plain and at rest when it arrives; picked now, it
    // is taken again on arrival if it changed in flight.
    board::GridPtr target = _eliminateData->getRandCanElimObj(std::nullopt, false);
    // This exit comes before the reset, so the count stays at 15 or more and the next call tries
    // again.
    if (!target) {
        Log::i("风车未找到可替换元素");
        return;
    }
    curElimSpElemNum = 0;
    if (award_loading)
        award_loading->setPercent(0);
    updateLoadingImgPos();
    playEffById("10027");
    // This +1 is paired with the -1 at the end of land. Both ways below, the plain delay and the
    // flight, end in land; a new path that skipped it would leave the pair open.
    gameActionEvent(board::actionEvent::hide, 1);
    auto land = [this](board::GridPtr e) {
        board::eliminateData* data = _eliminateData.get();
        // An element qualifies only if it exists, is not empty or being cleared, is a base
        // element, is in the normal state and is not moving. The check is made on arrival, and a
        // replacement picked there has to pass it as well.
        auto usable = [](const board::GridPtr& c) {
            return c && !c->empty() && !c->isClear() && c->judgeIsBaseElem() && c->getState() == board::elmeState::nor
                && !c->isOnMOve_;
        };
        if (data && !usable(e))
            e = data->getRandCanElimObj(std::nullopt, false);
        if (data && !usable(e)) {
            // Nothing left to turn into the bomb: the gauge stays full for the next special.
            Log::i("风车未找到可替换元素");
            // Specials may have been counted while the bomb was in flight, so the larger value is
            // kept: 4 is raised to 15, while 17 stays 17.
            curElimSpElemNum = std::max(curElimSpElemNum, 15);
            if (award_loading)
                award_loading->setPercent(100);
            updateLoadingImgPos();
        } else if (data) {
            // The bomb's tile id is an offset from the first id of the object tiles, with 1 as the
            // base when none is found. The element is then set up again from the level data, so
            // that it stops behaving as the plain one it was.
            const int first = data->getFirstIdByName(board::tileLayerName::object).value_or(1);
            e->setGid(first + board::elmeChangeGid::alikeColor, data->objLayer());
            e->setCfg(data);
            e->norRecState();
            e->initType();
        }
        gameActionEvent(board::actionEvent::hide, -1);
    };
    platform::TileMap* map = _eliminateView ? _eliminateView->getTileMap() : nullptr;
    auto* icon = downBg ? downBg->getChildByName("onElimSpObj") : nullptr;
    auto copy = game::ui::sprite("tileMap_m2/elem/elem_10.png");
    if (!map || !icon || !copy) {
        delay(0.3, [land, target] { land(target); });
        return;
    }
    copy->setAnchorPoint({0.5f, 0.5f});
    copy->setScale(0.75f * map->getScale());
    // The position has to be set before the flight time is worked out, because that calculation
    // reads it back from the copy.
    copy->setPosition(icon->getWorldCenter());
    addChild(copy, 100);
    const auto [tx, ty] = target->getSetNodePos();
    const auto to = map->convertToWorldSpace({static_cast<float>(tx), static_cast<float>(ty)});
    const float seconds = static_cast<float>(elemAction::effMoveTimeJudge(copy->getPosition(), to, 900));
    // The copy's own action holds this pointer, so it is weak: a strong one would have the node
    // kept alive by its own action.
    std::weak_ptr<platform::Node> weakCopy = copy;
    platform::runAction(*copy,
        platform::Sequence::create(
            {platform::MoveTo::create(seconds, to), platform::CallFunc::create([weakCopy, land, target] {
                 // Removing the copy can destroy the running action and this lambda with it, so
                 // the callback and the target are first moved to locals that stay valid for the
                 // last call.
                 auto fn = land;
                 auto e = target;
                 if (auto c = weakCopy.lock())
                     c->removeFromParent();
                 fn(e);
             })}));
}

// Shows a combo banner from the third clear in a row. Counts 3 to 8 index the table of six, so 3
// takes "ls_tip_6" and 8 takes "ls_tip_1"; from 9 on the picture is "ls_tip_7". A lower count must
// return first, as the index would be negative.
void eliminateGmaeScene::continuationAction(int count)
{
    if (count < 3)
        return;
    static constexpr const char* kPictures[] = {"ls_tip_6", "ls_tip_5", "ls_tip_4", "ls_tip_3", "ls_tip_2", "ls_tip_1"};
    const std::string name = count >= 9 ? "ls_tip_7" : kPictures[count - 3];
    auto banner = game::ui::sprite("tex/common/elemImg/" + name + ".png");
    if (!banner)
        return;
    const auto v = visible();
    banner->setAnchorPoint({0.5f, 0.5f});
    banner->setPosition(0, v.height);
    banner->setOpacity(0);
    addChild(banner, 50, "contiNImg");
    _contiNImg = banner.get();
    // The entrance lasts 0.5 seconds for the flight from the top-left corner and 0.35 for the
    // squash and stretch, 0.85 in all, so it is over before the exit begins at 1.0.
    platform::runAction(*banner,
        platform::Sequence::create({
            platform::Spawn::create({platform::FadeIn::create(0.5f),
                platform::BezierTo::create(0.5f, {v.width / 4, v.height - 20}, {v.width / 2, v.height / 2})}),
            platform::ScaleTo::create(0.15f, 1.1f, 0.8f),
            platform::ScaleTo::create(0.1f, 0.95f, 1.05f),
            platform::ScaleTo::create(0.05f, 1.03f, 0.95f),
            platform::ScaleTo::create(0.05f, 1.0f, 1.0f),
        }));
    std::weak_ptr<platform::Node> weak = banner;
    delay(1.0, [this, weak, v] {
        auto b = weak.lock();
        if (!b)
            return;
        platform::stopAllActions(*b);
        platform::runAction(*b,
            platform::Sequence::create({
                platform::Spawn::create(
                    {platform::FadeOut::create(0.3f), platform::MoveTo::create(0.3f, {v.width / 2, 0})}),
                platform::RemoveSelf::create(),
            }));
        // A newer banner may have taken over _contiNImg within that second, so the pointer is
        // cleared only if it still refers to this one.
        if (_contiNImg == b.get())
            _contiNImg = nullptr;
    });
}

void eliminateGmaeScene::showTriggerImg_statr()
{
    if (subType && *subType == board::levelType::worldBoss) {
        onChangeELemOnItem();
        return;
    }
    const auto v = visible();
    auto mask = game::ui::craeteMask();
    if (mask)
        addChild(mask, 799, "startBannerMask");
    auto group = platform::Node::create();
    group->setPosition(v.width / 2, v.height / 2 + 300);
    addChild(group, 800, "startBanner");
    if (auto panel = game::ui::sprite("tex/common/panel_1.png")) {
        const auto ps = panel->getContentSize();
        panel->setAnchorPoint({0.5f, 0.5f});
        // The panel is stretched separately on each axis, to the full screen width and a height of
        // 220, so its shape is not kept.
        if (ps.width > 0 && ps.height > 0)
            panel->setScale(v.width / ps.width, 220 / ps.height);
        group->addChild(panel, 0);
    }
    if (auto title = game::ui::sprite("tex/common/battle/title_.png")) {
        title->setAnchorPoint({0.5f, 0.5f});
        title->setPosition(0, 80);
        fitInto(*title, 300);
        group->addChild(title, 1);
    }
    auto caption = game::ui::ttfLabel(
        30, game::getUITx("stageTrigger"), platform::Vec2{0.5f, 0.5f}, platform::Color3B{90, 40, 10});
    caption->setPosition(0, 80);
    group->addChild(caption, 2, "stageTrigger");
    if (_eliminateData && _eliminateView) {
        // The icons are gathered before any is placed, because centring the row needs its whole
        // width.
        std::vector<std::shared_ptr<platform::Node>> icons;
        for (const auto& [cfgId, entry] : _eliminateData->getTargetList_show()) {
            auto icon = targetIcon(cfgId, *_eliminateData, *m_tables, _eliminateView->elemHeight);
            auto text
                = game::ui::ttfLabel(24, std::to_string(entry.num), platform::Vec2{1, 0}, platform::Color3B{0, 0, 0});
            text->setPosition(icon->getContentSize().width, 0);
            text->setScale(1.0f / std::max(0.01f, icon->getScaleX()));
            icon->addChild(text, 1, "text");
            icons.push_back(icon);
        }
        float total = 0;
        for (auto& i : icons)
            total += i->getContentSize().width * i->getScaleX();
        // Two icons 60 wide make 60 + 60 + 50 = 170, so the row starts at -85 and the centres fall
        // at -55 and 55. The empty case is handled apart because size() - 1 would wrap round to a
        // huge unsigned number.
        total += 50.0f * (icons.empty() ? 0 : static_cast<float>(icons.size() - 1));
        float x = -total / 2;
        for (auto& i : icons) {
            const float w = i->getContentSize().width * i->getScaleX();
            i->setPosition(x + w / 2, -20);
            group->addChild(i, 2);
            x += w + 50;
        }
    }
    std::weak_ptr<platform::Node> weakMask = mask;
    platform::runAction(*group,
        platform::Sequence::create({
            platform::MoveTo::create(0.2f, {v.width / 2, v.height / 2}),
            platform::DelayTime::create(1.0f),
            platform::MoveTo::create(0.2f, {v.width / 2, -200}),
            platform::CallFunc::create([this, weakMask] {
                // The mask may never have been made or may already be gone, and the weak pointer
                // covers both cases. It is removed here by hand since it is a sibling of the
                // banner, not its child.
                if (auto m = weakMask.lock())
                    m->removeFromParent();
                removeChildByName("startBanner");
                onChangeELemOnItem();
            }),
        }));
}

} // namespace battle
