/*
 * Draws the panel from which a stage is started and carries the player's choices into the battle.
 * initRes loads the layout once and builds the stage list; showEvent then clears the old picks,
 * redraws for the current stage and runs the opening, which ends with the start button growing in.
 * Taps on the four slots fill two shared maps, the picks by item id and the prices already taken
 * by currency. A start goes from buttonClickEvent through stageBattle and the flying power
 * pictures to pushBattle, which spends the picks once the battle manager has accepted the battle.
 * Closing or leaving before that gives the held prices back.
 */
#include "game/battle/stageView.h"

#include <algorithm>

#include "game/battle/GoalPlate.h"
#include "game/battle/battleMgr.h"
#include "game/battle/eliminateGmaeScene.h"
#include "game/layers/CountdownMgr.h"
#include "game/progression/ProgressionHooks.h"
#include "game/progression/heroData.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/progression/stageData.h"
#include "game/progression/views/heroChangeDialog.h"
#include "game/shell/Constants.h"
#include "game/shell/DesignTables.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/UiKit.h"
#include "game/shell/EventMgr.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

namespace battle {

namespace {

constexpr const char* kStageTex = "tex/common/stage/";
constexpr float kStageNodeScale = 0.65f;
constexpr float kSlotGap = 130.0f;
// Sizes the two tables in starAction and fixes its timing: copies leave 0.1 s apart and fly for
// 0.5 s, so the fifth leaves at 0.4 s and arrives at 0.9 s. Another count needs another closing
// delay there.
constexpr int kPowerCopies = 5;

// A key without a text comes back as itself, so a missing entry shows up on the panel as its key
// rather than as a blank.
std::string tx(const char* key) { return game::getUITx(key).value_or(key); }

// Null or a node that is no Text is passed over, which lets callers hand in a getButton result
// without testing it.
void setText(platform::Node* node, const std::string& text)
{
    if (auto* t = dynamic_cast<platform::ui::Text*>(node))
        t->setString(text);
}

std::string stagePicture(const char* name) { return std::string(kStageTex) + name; }

/// A picture named `name` under the node, replacing one of that name.
platform::Node* putPicture(platform::Node& parent, const std::string& path, const std::string& name, platform::Vec2 at,
    float z = 1.0f, float scale = 1.0f)
{
    // The old picture goes before the new one is loaded, so a file that fails to load leaves the
    // parent with neither. The pointer returned is owned by the parent.
    parent.removeChildByName(name);
    auto picture = game::ui::sprite(path);
    if (!picture)
        return nullptr;
    picture->setAnchorPoint({0.5f, 0.5f});
    picture->setPosition(at);
    picture->setScale(scale);
    parent.addChild(picture, z, name);
    return picture.get();
}

/// The node's background picture (the stage nodes and slots are image views).
void setBackground(platform::Node& node, const std::string& path)
{
    if (auto* image = dynamic_cast<platform::ui::ImageView*>(&node))
        image->loadTexture(path);
}

// A row whose Id does not read as a number counts as stage 0.
long long stageRowId(const game::Value& row) { return static_cast<long long>(game::readNumber(row.value("Id", game::Value())).value_or(0)); }

} // namespace

std::shared_ptr<game::base_layer> makeStageView(const std::string& id)
{
    return game::base_layer::create<stageView>(id);
}

void stageView::init_ctor()
{
    isNeedAction = false;
    openEff_ = "1006";
}

// Both showEvent and setAgainStage come through here, and node is the guard that lets the building
// happen once. When the layout fails to load, node stays null and the lookups in the redraw
// methods must cope with missing nodes, which is why they test what getButton returns.
void stageView::initRes()
{
    if (node)
        return;
    const auto visible = platform::Director::getInstance().getVisibleSize();
    createMask();
    node = platform::ui::loadLayout(kLayout);
    if (!node) {
        game::Log::e("stage panel: %s did not load", kLayout);
        return;
    }
    node->setPosition(visible.width / 2, visible.height / 2);
    addChild(node, 2.0f);
    // The map holds plain pointers by node name and owns nothing. Code that removes a named node
    // has to erase or replace its entry as well, as updateView and drawSlot do for the slots.
    game::getAllChild(node.get(), &nodeAr_);
    if (mask)
        game::getAllChild(mask.get(), &nodeAr_);
    auto self = std::dynamic_pointer_cast<stageView>(shared_from_this());
    for (const char* name : {"start_bt", "exit_bt", "mask", "card_change_bt"})
        if (auto* w = dynamic_cast<platform::ui::Widget*>(getButton(name)))
            game::clickEvent(w, self, std::string(name) == "start_bt");
    setText(getButton("start_tx"), tx("start"));
    if (auto* change = getButton("card_change_bt"))
        setText(change->getChildByName("text"), tx("change"));
    // This node is the pattern that initStageNodeView clones for the list, so it is hidden and not
    // removed.
    if (auto* temp = getButton("temp"))
        temp->setVisible(false);
    initStageNodeView();
}

platform::Node* stageView::getButton(const std::string& name) const
{
    const auto it = nodeAr_.find(name);
    return it == nodeAr_.end() ? nullptr : it->second;
}

// --- the stage list ---------------------------------------------------------------------------

void stageView::initStageNodeView()
{
    // Builds the list once, from the bottom up: one node for each level row and a closing one
    // after the last. Later redraws do not rebuild it; updateView just moves the marker and
    // restyles the node that carried it.
    auto* view = dynamic_cast<platform::ui::ScrollView*>(getButton("scrollView"));
    auto* temp = dynamic_cast<platform::ui::Widget*>(getButton("temp"));
    if (!view || !temp)
        return;
    const long long cur = game::stageData::getInstance()->getCurStage();
    const game::Value* rows = game::cfg.getAllData(game::cfg.fileName.level_all);
    std::vector<const game::Value*> list;
    if (rows && rows->is_array())
        for (const game::Value& row : *rows)
            list.push_back(&row);
    const platform::Size viewSize = view->getContentSize();
    const platform::Size cell{temp->getContentSize().width * kStageNodeScale, temp->getContentSize().height * kStageNodeScale};
    const float step = cell.height + 5.0f;
    // One more than the rows, for the closing node. With 12 rows k runs from 1 to 13; k 13 is the
    // closing node and must not index list, which ends at list[11].
    const std::size_t count = list.size() + 1;
    // Never less than the view itself, so a short list still fills it. With cells 95 high the step
    // is 100, and 13 nodes need 1310.
    const float height = std::max(viewSize.height, step * static_cast<float>(count) + 10.0f);
    view->setInnerContainerSize({viewSize.width, height});
    auto placeOf = [&](std::size_t k) { // k from 1, from the bottom; odd on the right
        const float x = viewSize.width * (k % 2 == 1 ? 0.68f : 0.32f);
        // With cells 95 high and a step of 100, node 1 has its centre at 5 + 47.5 = 52.5 and node
        // 2 at 152.5.
        return platform::Vec2{x, 5.0f + cell.height / 2 + step * static_cast<float>(k - 1)};
    };
    for (std::size_t k = 1; k <= count; ++k) {
        auto stageNode = temp->clone();
        // The pattern was hidden in initRes before this runs, so each clone has to be shown
        // explicitly.
        stageNode->setVisible(true);
        stageNode->setScale(kStageNodeScale);
        const platform::Vec2 at = placeOf(k);
        stageNode->setPosition(at);
        const platform::Size size = stageNode->getContentSize();
        const platform::Vec2 middle{size.width / 2, size.height / 2};
        auto* label = dynamic_cast<platform::ui::Text*>(stageNode->getChildByName("text"));
        const bool closing = k == count;
        if (closing) {
            setText(label, "");
            setBackground(*stageNode, stagePicture("not_stage_bg.png"));
            putPicture(*stageNode, stagePicture("not_stage_bg2.png"), "expectImg", middle, 1.0f, 0.6f);
        } else {
            const game::Value& row = *list[k - 1];
            setText(label, std::to_string(stageRowId(row)));
            // The label sits inside a node drawn at 0.65, so the limit is divided by that scale:
            // 44 in the list's units is about 67.7 in the node's own.
            if (label)
                game::ui::textScale(label, 44.0 / kStageNodeScale, true);
        }
        std::string badge;
        if (closing) {
            // Stages below the current one get no badge, special background or gift picture. Among
            // the others a boss stage wins over a new element, while the gift is tested separately
            // and can appear beside either.
            badge = tx("expect");
        } else if (const game::Value& row = *list[k - 1]; stageRowId(row) >= cur) {
            if (game::readNumber(row.value("Type", game::Value())).value_or(0) == C_::levelType::boss) {
                setBackground(*stageNode, stagePicture("stage_bg_4.png"));
                badge = tx("bossStage");
            } else if (game::readNumber(row.value("ElementsDisplay", game::Value())).value_or(0) != 0) {
                setBackground(*stageNode, stagePicture("stage_bg_3.png"));
                badge = tx("newElem");
            }
            if (const game::Value gift = row.value("Gift", game::Value()); gift.is_string() && !gift.get<std::string>().empty()) {
                // On the side facing the middle of the list.
                const float side = k % 2 == 1 ? -0.1f : 1.1f;
                putPicture(*stageNode, stagePicture("award_.png"), "award", {size.width * side, size.height / 2}, 3.0f, 0.8f);
            }
        }
        if (!badge.empty())
            if (auto* sp = putPicture(*stageNode, stagePicture("new.png"), "spImg", {size.width / 2, size.height * 1.02f}, 4.0f, 1.5f)) {
                auto t = game::ui::ttfLabel(16, badge, platform::Vec2{0.5f, 0.5f}, platform::Color3B{90, 20, 10});
                const auto ss = sp->getContentSize();
                t->setPosition(ss.width / 2, ss.height / 2);
                game::ui::textScale(t.get(), 60.0, true);
                sp->addChild(t, 1);
            }
        if (k < count)
            if (auto dots = game::ui::sprite(stagePicture("xiaoyuandian.png"))) {
                const platform::Vec2 next = placeOf(k + 1);
                dots->setPosition((at.x + next.x) / 2, (at.y + next.y) / 2);
                dots->setScale(k % 2 == 1 ? 1.0f : -1.0f, 1.0f);
                view->addChild(dots, 0.0f);
            }
        view->addChild(stageNode, 1.0f);
        // Nodes are stored in stage order, so stage n is found at index n - 1.
        stageNodeList.push_back(stageNode);
    }
}

// Null before a marker has been placed, and after a redraw that found no marker picture.
platform::Node* stageView::markedStageNode() const
{
    if (!_curStageImg)
        return nullptr;
    return _curStageImg->getParent();
}

// --- redraw -------------------------------------------------------------------------------------

void stageView::showEvent(const game::Value&)
{
    // Must come first, since the steps below look up nodes it creates. Clearing the picks makes
    // each show start with nothing chosen, and clearing m_started allows a new battle to be
    // started.
    initRes();
    _curPackOnItem.clear();
    _onBackUpPNum.clear();
    m_started = false;
    if (auto* view = dynamic_cast<platform::ui::ScrollView*>(getButton("scrollView")); view && !stageNodeList.empty()) {
        // The current stage's node near the lower edge of the view.
        const std::size_t index = std::min<std::size_t>(
            static_cast<std::size_t>(std::max<long long>(1, game::stageData::getInstance()->getCurStage())), stageNodeList.size()) - 1;
        const float y = stageNodeList[index]->getPositionY();
        const float range = view->getInnerContainerSize().height - view->getContentSize().height;
        // The node is placed 80 above the lower edge unless the list ends first. With y 752.5, a
        // view 600 high and 1310 of content, the range is 710 and the shift 672.5, which leaves
        // the node at 80. The inner maximum keeps the upper bound from falling below the lower
        // one, which std::clamp does not allow.
        const float below = std::clamp(y - 80.0f, 0.0f, std::max(0.0f, range));
        view->setInnerContainerPosition({0.0f, -below});
    }
    cardUpNode();
    startFeatureGuides();
    // Closing with the exit button or the mask shrinks the panel to scale 0, so a panel shown
    // again has to be restored to full size here.
    setScale(1.0f);
    if (mask)
        mask->setScale(1.0f);
    updateView();
    openingAnimation();
}

// The opening is a chain: the panel shrinks from 1.2 to 1, dropPlates lets the goal plates fall,
// and platesLanded brings the start button in. Both flags are reset first because they record how
// far the chain has come.
void stageView::openingAnimation()
{
    if (!node)
        return;
    m_platesShown = false;
    m_landed = false;
    if (auto* start = getButton("start_bt")) {
        // The button may still be pulsing from an earlier show; that endless action would
        // overwrite the zero scale set next.
        platform::stopAllActions(*start);
        start->setScale(0.0f);
    }
    node->setScale(1.2f);
    // The callbacks hold the panel weakly, here and in the methods below, so an action that
    // outlives the panel does nothing and does not keep it alive.
    std::weak_ptr<stageView> weak = std::dynamic_pointer_cast<stageView>(shared_from_this());
    platform::runAction(*node, platform::Sequence::create({
        platform::ScaleTo::create(0.1f, 1.0f),
        platform::CallFunc::create([weak] {
            if (auto self = weak.lock())
                self->dropPlates();
        }),
    }));
}

void stageView::dropPlates()
{
    m_platesShown = true;
    // Without plates nothing would report a landing and the start button would stay at scale 0, so
    // the next link of the chain is called directly.
    if (iconList.empty()) {
        platesLanded();
        return;
    }
    std::weak_ptr<stageView> weak = std::dynamic_pointer_cast<stageView>(shared_from_this());
    bool first = true;
    for (const auto& plate : iconList) {
        // The resting place comes from drawGoals. A plate starts 100 above it, falls to 5 below
        // it, is squashed and recovers, then rises back to it.
        const platform::Vec2 home = plate->getPosition();
        plate->setPosition(home.x, home.y + 100.0f);
        plate->setVisible(true);
        std::vector<platform::IntervalActionPtr> steps{
            platform::MoveTo::create(0.2f, {home.x, home.y - 5.0f}),
            platform::ScaleTo::create(0.05f, 1.1f, 0.9f),
            platform::ScaleTo::create(0.05f, 1.0f, 1.0f),
            platform::MoveTo::create(0.1f, home),
        };
        if (first)
            steps.insert(steps.begin() + 1, platform::CallFunc::create([weak] {
                if (auto self = weak.lock())
                    self->platesLanded();
            }));
        first = false;
        platform::runAction(*plate, platform::Sequence::create(std::move(steps)));
    }
}

void stageView::platesLanded()
{
    // The first plate's callback and drawGoals can both get here during one opening. The flag
    // keeps the sound, the growth and the event to a single time.
    if (m_landed)
        return;
    m_landed = true;
    game::playEffect("1002");
    std::weak_ptr<stageView> weak = std::dynamic_pointer_cast<stageView>(shared_from_this());
    if (auto* start = getButton("start_bt"))
        platform::runAction(*start, platform::Sequence::create({
            platform::ScaleTo::create(0.3f, 1.0f),
            platform::CallFunc::create([weak] {
                auto self = weak.lock();
                // The pulse starts after the growth has finished, so the two never set the
                // button's scale at the same time. One beat takes 2 s, up to 1.05 and back.
                if (auto* start = self ? self->getButton("start_bt") : nullptr)
                    platform::runAction(*start, platform::RepeatForever::create(platform::Sequence::create(
                        {platform::ScaleTo::create(1.0f, 1.05f), platform::ScaleTo::create(1.0f, 1.0f)})));
            }),
        }));
    // The tutorial may look for the panel's controls from now on.
    if (!ID_.empty() && game::G_event)
        game::G_event->send("openViewEnd" + ID_);
}

void stageView::updateView()
{
    // Brings the marker, cost, title, goals and slots in line with the current stage. When that
    // stage has no row, the panel shows the "expect" text in place of the slots and hides the
    // title, the goal strip and the start button.
    auto data = game::stageData::getInstance();
    const long long stage = data->getCurStage();
    // The node that carried the marker is a passed stage now.
    if (platform::Node* was = markedStageNode()) {
        setBackground(*was, stagePicture("stage_bg_1.png"));
        for (const char* name : {"spImg", "award", "expectImg"})
            was->removeChildByName(name);
        _curStageImg->removeFromParent(true);
    }
    _curStageImg.reset();
    if (!stageNodeList.empty()) {
        const std::size_t index = std::min<std::size_t>(static_cast<std::size_t>(std::max<long long>(1, stage)), stageNodeList.size()) - 1;
        auto& holder = *stageNodeList[index];
        const auto size = holder.getContentSize();
        if (auto marker = game::ui::sprite(stagePicture("curstage.png"))) {
            marker->setAnchorPoint({0.5f, 0.5f});
            marker->setPosition(size.width / 2, size.height / 2);
            holder.addChild(marker, 2.0f, "curStageImg");
            platform::runAction(*marker, platform::RepeatForever::create(platform::Sequence::create(
                {platform::FadeIn::create(1.0f), platform::FadeOut::create(1.0f)})));
            _curStageImg = marker;
        }
    }
    setText(getButton("power_tx"), "-" + std::to_string(data->_onStagePower));
    const game::Value* row = data->getCurCfgInfo();
    for (const char* name : {"item_bg", "title_bg", "title", "start_bt"})
        if (auto* n = getButton(name))
            n->setVisible(row != nullptr);
    auto* slots = getButton("right_bg");
    // Removed on every redraw, since it belongs to the state without a row: it would otherwise lie
    // over the slots once a row is there.
    if (slots)
        slots->removeChildByName("expectTx");
    if (!row) {
        for (auto& plate : iconList)
            plate->removeFromParent(true);
        iconList.clear();
        if (slots) {
            for (int k = 1; k <= kSlots; ++k) {
                slots->removeChildByName("item_lock_" + std::to_string(k));
                // The slot node was just removed from the panel, so its plain pointer must leave
                // the map too, or getButton would hand out a dead node.
                nodeAr_.erase("item_lock_" + std::to_string(k));
            }
            auto expect = game::ui::ttfLabel(32, tx("expect"), platform::Vec2{0.5f, 0.5f}, platform::Color3B{90, 45, 10});
            const auto size = slots->getContentSize();
            expect->setPosition(size.width / 2, size.height / 2);
            slots->addChild(expect, 1.0f, "expectTx");
        }
        return;
    }
    // A row without a name text falls back to the bare placeholder, which is filled with the stage
    // number: stage 12 is then titled 12.
    const std::string name = game::getUITx(row->value("Name", game::Value())).value_or("{1}");
    setText(getButton("title"), game::fillText(name, {game::Value(stage)}));
    drawGoals();
    updateView_item();
}

void stageView::drawGoals()
{
    for (auto& plate : iconList)
        plate->removeFromParent(true);
    iconList.clear();
    auto* strip = getButton("item_bg");
    const game::Value* row = game::stageData::getInstance()->getCurCfgInfo();
    if (!strip || !row)
        return;
    // Collection holds the goals separated by '|', each an element id with a count. An empty entry
    // is skipped silently and an unreadable one is logged; the remaining goals are still drawn.
    for (const std::string& entry : game::splitText(game::toText(row->value("Collection", game::Value())), '|')) {
        const auto goal = game::progression::readIdCount(game::Value(entry));
        if (!goal) {
            if (!entry.empty())
                game::Log::e("stage panel: goal \"%s\" of stage %d is no element and count", entry.c_str(),
                    static_cast<int>(game::stageData::getInstance()->getCurStage()));
            continue;
        }
        auto plate = goalPlate(static_cast<int>(goal->first), goal->second, nullptr, loadedBoardTables());
        // Hidden until the opening drops them; a redraw after that shows them in place.
        plate->setVisible(m_platesShown);
        strip->addChild(plate, 1.0f);
        iconList.push_back(plate);
    }
    const auto size = strip->getContentSize();
    // Centres the row of plates with gaps of 10. Three plates 60 wide in a strip of 300 take 200,
    // so x starts at 50 and the centres fall at 80, 150 and 220. The test for an empty list is
    // needed because size() - 1 would wrap around on an unsigned zero.
    float width = 0;
    for (const auto& p : iconList)
        width += p->getContentSize().width;
    width += 10.0f * static_cast<float>(iconList.empty() ? 0 : iconList.size() - 1);
    float x = size.width / 2 - width / 2;
    for (const auto& p : iconList) {
        const float w = p->getContentSize().width;
        p->setPosition(x + w / 2, size.height / 2);
        x += w + 10.0f;
    }
    // Plates replaced while they were dropping: the start button comes all the same.
    if (m_platesShown)
        platesLanded();
}

// --- the four slots -----------------------------------------------------------------------------

void stageView::updateView_item()
{
    for (int k = 1; k <= kSlots; ++k)
        drawSlot(k);
}

// Rebuilds one slot from the lock info and the bag: first its state in m_slots, then its pictures,
// the countdown and the tap handler. tapSlot and changeItemView later work from that stored state,
// so it has to match what was drawn. Slot numbers run from 1, the arrays from 0.
void stageView::drawSlot(int number)
{
    auto* area = getButton("right_bg");
    if (!area)
        return;
    const std::string name = "item_lock_" + std::to_string(number);
    const auto& info = game::stageData::getInstance()->getLockInfo()[static_cast<std::size_t>(number - 1)];
    auto bag = game::knapsackData::getInstance();
    SlotState& st = m_slots[static_cast<std::size_t>(number - 1)];
    st = SlotState{};
    st.itemId = info.id;
    st.isLocked = info.type == "lock";
    std::shared_ptr<game::Item> stack;
    if (!st.isLocked) {
        // The stack under timeItemId is looked for first and the one under the plain id just as a
        // fallback, so when the player holds both, the first is shown and spent.
        stack = bag->getItmeMinObjById(info.timeItemId);
        if (!stack)
            stack = bag->getItemObjById(info.id);
    }
    // The states are ranked: locked, then infinite, then a stack with a time, then a plain stack.
    // isHave means a pick costs no currency. stackKey is left unset for an infinite item even if a
    // stack exists, so no stack is charged for it.
    st.isInfinite = !st.isLocked && info.isInfinite;
    st.isRed = !st.isLocked && !st.isInfinite && stack && stack->getTimes().has_value();
    st.isHave = !st.isLocked && (st.isInfinite || stack);
    if (stack && !st.isInfinite)
        st.stackKey = stack->getIndexId();

    area->removeChildByName(name);
    const std::string background = st.isLocked ? "sm_bg_4.png" : st.isRed ? "small_bg.png" : "s_bg2.png";
    auto slot = platform::ui::ImageView::create(stagePicture(background.c_str()));
    slot->setName(name);
    slot->setAnchorPoint({0.5f, 0.5f});
    const auto areaSize = area->getContentSize();
    // Spreads four slots evenly about the centre: numbers 1 to 4 give offsets of -195, -65, 65 and
    // 195. The 2.5 is the middle of 1 to 4 and depends on there being four.
    slot->setPosition(areaSize.width / 2 + kSlotGap * (static_cast<float>(number) - 2.5f), areaSize.height / 2 + 8.0f);
    slot->setTouchEnabled(true);
    area->addChild(slot, 1.0f);
    // Replaces the pointer to the slot removed above; later lookups by this name must reach the
    // new node.
    nodeAr_[name] = slot.get();
    const auto size = slot->getContentSize();
    const platform::Vec2 middle{size.width / 2, size.height / 2};
    const platform::Vec2 foot{size.width / 2, 0.0f};

    std::string label;
    std::string labelPicture;
    if (st.isLocked) {
        putPicture(*slot, "tex/common/lock.png", "lockImg", middle, 1.0f, 0.9f);
        labelPicture = "yuanj4.png";
        label = tx("notLock");
    } else {
        const auto icon = game::ui::getIconFilePath(game::Value(info.id));
        if (auto img = game::ui::sprite(icon.path, icon.fromSheet)) {
            img->setAnchorPoint({0.5f, 0.5f});
            const auto is = img->getContentSize();
            // Fits the longer side to 70, so an icon of 140 by 100 is scaled by 0.5. The width
            // test avoids dividing by zero for an empty picture.
            if (is.width > 0)
                img->setScale(70.0f / std::max(is.width, is.height));
            img->setPosition(middle);
            slot->addChild(img, 1.0f, "icon");
        }
        if (st.isInfinite) {
            putPicture(*slot, stagePicture("tiemLimit.png"), "limitImg", {22.0f, size.height - 22.0f}, 2.0f);
            labelPicture = "yuanj2.png";
            label = tx("curInfinite");
        } else if (!stack) {
            // Nothing is owned, so the slot offers the item for sale. A missing currency becomes
            // type 0, which tapSlot takes as not for sale.
            const auto price = bag->getPriceInfo(info.id);
            st.pirceType = price.currency1.value_or(0);
            st.price = price.amount1.value_or(0);
            labelPicture = "yuanj3.png";
            label = std::to_string(st.price);
        } else if (st.isRed) {
            labelPicture = "yuanj1.png";
        } else {
            // The pill's picture name stays empty in this case, so no pill is made and the count
            // is the only figure on the slot.
            st.isHide = true;
        }
        if (stack && !st.isInfinite) {
            auto count = game::ui::ttfLabel(22, std::to_string(bag->getItemNumOnAll(st.stackKey)), platform::Vec2{1.0f, 0.0f},
                platform::Color3B{60, 30, 10});
            count->setPosition(size.width - 6.0f, 14.0f);
            slot->addChild(count, 3.0f, "num");
        }
    }
    if (!labelPicture.empty())
        if (auto* pill = putPicture(*slot, stagePicture(labelPicture.c_str()), "labelBg", foot, 4.0f)) {
            pill->setVisible(!st.isHide);
            const auto ps = pill->getContentSize();
            auto text = game::ui::ttfLabel(18, label, platform::Vec2{0.5f, 0.5f}, platform::Color3B{40, 30, 20});
            text->setName("label");
            text->setPosition(ps.width / 2, ps.height / 2);
            pill->addChild(text, 1.0f);
            if (st.pirceType != 0 && !stack && !st.isInfinite) {
                // Moves the price to the right to make room for the currency's icon at the left
                // end of the pill.
                text->setPosition(ps.width / 2 + 12.0f, ps.height / 2);
                const auto coin = game::ui::getIconFilePath(game::Value(st.pirceType));
                if (auto c = game::ui::sprite(coin.path, coin.fromSheet)) {
                    c->setAnchorPoint({0.5f, 0.5f});
                    c->setScale(0.35f);
                    c->setPosition(18.0f, ps.height / 2);
                    pill->addChild(c, 2.0f);
                }
            }
        }
    if (st.isRed)
        if (auto* pill = slot->getChildByName("labelBg"); pill && game::qz.G_countDMgr) {
            auto shared = std::dynamic_pointer_cast<platform::ui::Text>(pill->getChildByName("label")->shared_from_this());
            const std::string key = "stageForItem" + std::to_string(number);
            // The present time is brought to seconds before the stack's remaining time is added:
            // 5000000 and 90 give an end of 5090.
            const long long end = game::get_curtimes() / 1000 + static_cast<long long>(*stack->getTimes());
            std::weak_ptr<stageView> weak = std::dynamic_pointer_cast<stageView>(shared_from_this());
            // The callback gets copies of the key and ids because the slot's state is overwritten
            // by each redraw and may describe another stack when the time runs out.
            const game::Value stackKey = st.stackKey;
            const long long timeItem = info.timeItemId;
            const long long itemId = info.id;
            game::qz.G_countDMgr->add(shared, end, key, false, [weak, stackKey, timeItem, itemId] {
                auto self = weak.lock();
                auto bag = game::knapsackData::getInstance();
                // The expired stack is deleted even when the panel is gone, so this comes before
                // the test on self.
                bag->deleteItem(stackKey);
                if (!self)
                    return;
                // The pick is dropped when neither kind of stack is left. Otherwise it stays, and
                // the redraw below points it at the stack that remains.
                if (!bag->getItmeMinObjById(timeItem) && !bag->getItemObjById(itemId))
                    self->_curPackOnItem.erase(itemId);
                self->updateView_item();
            });
            game::qz.G_countDMgr->addLen(82.0, key);
        }

    std::weak_ptr<stageView> weak = std::dynamic_pointer_cast<stageView>(shared_from_this());
    // The handler captures the slot's number and not its state, so a tap acts on what m_slots
    // holds at that moment.
    game::buttonClick(
        slot.get(),
        [weak, number](platform::ui::Widget& w) {
            w.setScale(1.0f);
            if (auto self = weak.lock())
                self->tapSlot(number);
        },
        false, {}, [](platform::ui::Widget& w) { w.setScale(0.9f); }, [](platform::ui::Widget& w) { w.setScale(1.0f); });
    // A redraw keeps the picks made before it; one that named a stack gone since (a timed
    // stack run out) names the stack the slot shows now, so the start spends what is there.
    st.isPickOn = _curPackOnItem.count(info.id) != 0;
    if (st.isPickOn && stack && !st.isInfinite) {
        // A mark of 1 stands for an item bought here and -1 for an infinite one. Other marks are
        // stack keys, and just those are checked against the bag.
        game::Value& mark = _curPackOnItem[info.id];
        if (mark != game::Value(1) && mark != game::Value(-1) && !bag->getItemList().contains(mark))
            mark = st.stackKey;
    }
    changeItemView(number);
}

// Updates the pick signs on an existing slot without rebuilding it. The picked pill sits where the
// slot's own pill is, so that one is hidden while the pick lasts and restored afterwards.
void stageView::changeItemView(int number)
{
    auto* slot = getButton("item_lock_" + std::to_string(number));
    if (!slot)
        return;
    const SlotState& st = m_slots[static_cast<std::size_t>(number - 1)];
    slot->removeChildByName("pickOnBg");
    slot->removeChildByName("pickOnImg");
    auto* label = slot->getChildByName("labelBg");
    if (st.isPickOn) {
        if (label)
            label->setVisible(false);
        const auto size = slot->getContentSize();
        if (auto* pill = putPicture(*slot, stagePicture("yuanj2.png"), "pickOnBg", {size.width / 2, 0.0f}, 4.0f)) {
            const auto ps = pill->getContentSize();
            auto text = game::ui::ttfLabel(18, tx("onPick"), platform::Vec2{0.5f, 0.5f}, platform::Color3B{40, 30, 20});
            text->setPosition(ps.width / 2, ps.height / 2);
            pill->addChild(text, 1.0f);
        }
        putPicture(*slot, "tex/common/Tick.png", "pickOnImg", {size.width - 12.0f, 18.0f}, 5.0f, 0.6f);
    } else if (label) {
        label->setVisible(!st.isHide);
    }
}

void stageView::tapSlot(int number)
{
    // The order of the cases matters: locked slots explain themselves, owned items toggle freely,
    // a bought pick is undone, and an unowned item is bought if the currency suffices. Owned items
    // are not spent here but in consumePicks, whereas a price is taken at once.
    SlotState& st = m_slots[static_cast<std::size_t>(number - 1)];
    const auto& info = game::stageData::getInstance()->getLockInfo()[static_cast<std::size_t>(number - 1)];
    auto bag = game::knapsackData::getInstance();
    if (st.isLocked) {
        if (info.lockStage) {
            auto* slot = getButton("item_lock_" + std::to_string(number));
            const auto at = slot ? std::optional<platform::Vec2>(slot->getWorldCenter()) : std::nullopt;
            game::ui::itemTips(game::fillText(tx("stageUnlock"), {game::Value(*info.lockStage)}), at);
        }
    } else if (st.isHave) {
        st.isPickOn = !st.isPickOn;
        if (st.isPickOn)
            _curPackOnItem[st.itemId] = st.isInfinite ? game::Value(-1) : st.stackKey;
        else
            _curPackOnItem.erase(st.itemId);
        changeItemView(number);
    } else if (st.isPickOn) {
        // Un-picking a bought slot gives its price back.
        st.isPickOn = false;
        _curPackOnItem.erase(st.itemId);
        // Never returns more than is held for that currency. With 50 held for two slots,
        // un-picking the one priced 30 gives 30 back and leaves 20; a currency that reaches zero
        // is dropped from the map.
        const long long back = std::min(st.price, _onBackUpPNum[st.pirceType]);
        _onBackUpPNum[st.pirceType] -= back;
        if (_onBackUpPNum[st.pirceType] <= 0)
            _onBackUpPNum.erase(st.pirceType);
        bag->setItemNumById(game::Value(st.pirceType), game::Value(back));
        changeItemView(number);
    } else if (st.pirceType != 0 && bag->getItemNumById(game::Value(st.pirceType)) >= st.price) {
        st.isPickOn = true;
        _curPackOnItem[st.itemId] = game::Value(1);
        // The price leaves the bag now, so a second slot cannot be bought with the same money. The
        // amount is noted by currency, and slots sharing one add up: 20 and 30 make 50.
        bag->setItemNumById(game::Value(st.pirceType), game::Value(-st.price));
        _onBackUpPNum[st.pirceType] += st.price;
        changeItemView(number);
    } else {
        game::ui::item_tips_supr(static_cast<int>(st.pirceType));
    }
    // Reached after each of the cases above, including refused taps, so the guide hears of the tap
    // whatever came of it.
    if (const auto& tell = game::progression::hubHooks().guideFunClick)
        tell();
}

void stageView::refundDeposit()
{
    // The map is emptied before anything is paid out, so a second call finds nothing to refund.
    // Picks are left alone; this deals with the money only.
    auto deposit = std::move(_onBackUpPNum);
    _onBackUpPNum.clear();
    for (const auto& [currency, amount] : deposit)
        if (amount > 0)
            game::knapsackData::getInstance()->setItemNumById(game::Value(currency), game::Value(amount));
}

// After a started battle consumePicks has already emptied the deposit, so closing then refunds
// nothing.
void stageView::closeEvent(const game::Value&) { refundDeposit(); }

void stageView::consumePicks()
{
    auto data = game::stageData::getInstance();
    auto bag = game::knapsackData::getInstance();
    // Infinite items cost nothing, a bought one is bought and used in one call, and a stack key is
    // passed to the bag to be used up. pushBattle calls this after the battle was accepted, so a
    // refused start spends nothing.
    for (const auto& [itemId, mark] : _curPackOnItem) {
        if (mark == game::Value(-1))
            continue;
        if (mark == game::Value(1))
            data->buyItemAndUse(itemId);
        else
            bag->useItemDeNum(mark);
    }
    // The prices held back are spent now.
    _onBackUpPNum.clear();
}

// --- the rest of the panel ----------------------------------------------------------------------

void stageView::startFeatureGuides()
{
    // Each guide needs two answers: the newcomer object must allow it, and the feature object must
    // find its trigger met. The second is asked only after the first says yes. Without G_hero the
    // hero count is 0.
    auto& newcomer = eliminateGmaeScene::newcomer();
    auto& feature = eliminateGmaeScene::tutorial();
    const long long heroes = game::qz.G_hero ? static_cast<long long>(game::qz.G_hero->getHaveHeroNum()) : 0;
    if (newcomer.judgeIsCanFuncGuide(std::string(C_::funcGuideType::change_card))
        && feature.judgeTrigger(heroes, "partner_num"))
        feature.startGide();
    if (newcomer.judgeIsCanFuncGuide(std::string(C_::funcGuideType::stage_use_item))
        && feature.judgeTrigger(game::stageData::getInstance()->getCurStage(), "stage_use_item"))
        feature.startGide();
}

void stageView::cancelEvent(const std::string& buttonName)
{
    if (buttonName == "start_bt")
        eliminateGmaeScene::newcomer().click_fail_button();
}

void stageView::changeCard()
{
    // The dialog is made at the first tap and kept. Since the panel owns it, its callback refers
    // back weakly; a shared pointer would make the two keep each other alive.
    if (!m_heroChange) {
        std::weak_ptr<stageView> weak = std::dynamic_pointer_cast<stageView>(shared_from_this());
        m_heroChange = std::make_shared<game::heroChangeDialog>([weak] {
            if (auto self = weak.lock())
                self->cardUpNode();
        });
    }
    if (!m_heroChange->isOpen())
        m_heroChange->open(*this);
}

platform::Node* stageView::getChangCardNode() const
{
    return m_heroChange ? m_heroChange->getChangCardNode() : nullptr;
}

void stageView::cardUpNode()
{
    auto* slot = getButton("card_up_img");
    if (!slot)
        return;
    // Emptied before the hero is looked up, so the old portrait does not stay when there is no
    // battle hero.
    slot->removeAllChildren();
    const game::HeroCard* hero = game::heroData::getInstance()->getBattleHero();
    if (!hero)
        return;
    if (auto head = game::ui::sprite(game::heroData::getCardHead_stage(hero->display)))
        slot->addChild(head);
}

void stageView::setAgainStage(std::function<void()> leave, bool retry)
{
    // Prepares the panel for use over an ended battle. It may be called before the first show,
    // hence initRes. The stored leave function is run later by either the exit button or the
    // start, and a tap on the mask no longer closes the panel.
    initRes();
    m_leave = std::move(leave);
    _isNoMaskClose = true;
    if (retry)
        setText(getButton("start_tx"), tx("againPlay"));
    game::Log::i("stage panel: %s of stage %d", retry ? "retry" : "next stage",
        static_cast<int>(game::stageData::getInstance()->getCurStage()));
    updateView();
}

void stageView::buttonClickEvent(platform::ui::Widget& button)
{
    const std::string name = button.getName();
    if (name == "start_bt") {
        eliminateGmaeScene::newcomer().click_button();
        game::playEffect("1007");
        stageBattle();
        // A second start cannot follow within a second.
        button.setEnabled(false);
        std::weak_ptr<platform::Node> held = button.shared_from_this();
        platform::runAction(*this, platform::Sequence::create({platform::DelayTime::create(1.0f), platform::CallFunc::create([held] {
            if (auto b = std::dynamic_pointer_cast<platform::ui::Widget>(held.lock()))
                b->setEnabled(true);
        })}));
    } else if (name == "card_change_bt") {
        changeCard();
        if (const auto& tell = game::progression::hubHooks().guideFunClick)
            tell();
    } else if (name == "exit_bt" || name == "mask") {
        // While the power pictures fly, a start is already under way; closing now would refund the
        // prices and could remove the panel before the battle is pushed.
        if (isOnAction)
            return;
        if (_isNoMaskClose) {
            // The refund comes before leave() runs outside code. The function is moved to a local
            // first and the member cleared, so it runs at most once and does not depend on the
            // panel's member while running.
            if (name == "exit_bt" && m_leave) {
                refundDeposit();
                auto leave = std::move(m_leave);
                m_leave = nullptr;
                leave();
            }
            return;
        }
        std::weak_ptr<stageView> weak = std::dynamic_pointer_cast<stageView>(shared_from_this());
        platform::runAction(*this, platform::Sequence::create({platform::ScaleTo::create(0.1f, 0.0f), platform::CallFunc::create([weak] {
            if (auto self = weak.lock())
                self->toClose();
        })}));
    }
}

void stageView::starAction(std::function<void()> done)
{
    // Runs the flight of the power pictures and calls done when its time is up. isOnAction is set
    // for that time and blocks a second start and the exit; done is skipped when the panel is gone
    // by then.
    if (isOnAction)
        return;
    isOnAction = true;
    game::playEffect("1008");
    std::weak_ptr<stageView> weak = std::dynamic_pointer_cast<stageView>(shared_from_this());
    auto* target = getButton("power_bg");
    // The copies become children of the panel, so both ends of the flight are converted from world
    // space to the panel's. Without a target node they fly to its origin.
    const platform::Vec2 to = target ? convertToNodeSpace(target->getWorldCenter()) : platform::Vec2{};
    const auto& powerImg = game::progression::hubHooks().powerImg;
    // One entry for each copy. An entry left out would be zero, which makes that copy invisible.
    static constexpr float kScale[kPowerCopies] = {1.0f, 0.8f, 1.0f, 0.7f, 0.6f};
    static constexpr std::uint8_t kOpacity[kPowerCopies] = {255, 140, 130, 120, 110};
    for (int i = 0; i < kPowerCopies; ++i) {
        auto [copy, from] = powerImg ? powerImg() : std::pair<std::shared_ptr<platform::Node>, platform::Vec2>{};
        if (!copy)
            continue;
        const platform::Vec2 start = convertToNodeSpace(from);
        copy->setPosition(start);
        copy->setScale(kScale[i]);
        copy->setOpacity(kOpacity[i]);
        // A copy stays hidden until its own delay has passed, or the later ones would be seen
        // waiting at the starting point.
        copy->setVisible(false);
        addChild(copy, 100.0f);
        auto land = platform::CallFunc::create([weak, to] {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto burst = game::ui::animateSprite(0.7f, "tex/common/star_action/", 7, false, ".png", "")) {
                burst->setPosition(to);
                self->addChild(burst, 101.0f);
                std::weak_ptr<platform::Node> b = burst;
                burst->runActionAndFun([b] {
                    if (auto n = b.lock())
                        n->removeFromParent(true);
                });
            }
        });
        platform::runAction(*copy, platform::Sequence::create({
            platform::DelayTime::create(0.1f * static_cast<float>(i)),
            platform::Show::create(),
            platform::Spawn::create({game::ui::parabola_action(start, to, {100.0f, 150.0f}, 0.5f),
                platform::RotateBy::create(1.0f, -360.0f)}),
            land,
            platform::RemoveSelf::create(),
        }));
    }
    // The last copy lands 0.9 s after the start, pictures or not.
    platform::runAction(*this, platform::Sequence::create({platform::DelayTime::create(0.9f), platform::CallFunc::create([weak, done] {
        if (auto self = weak.lock()) {
            // Cleared before done() so that the code it calls no longer finds the panel busy.
            self->isOnAction = false;
            if (done)
                done();
        }
    })}));
}

// Returns false without touching the picks or the deposit when there is no playable row or the
// battle manager refuses. The picks are spent after its approval, and the stage is entered last.
bool stageView::pushBattle(bool firstIn)
{
    auto data = game::stageData::getInstance();
    const game::Value id = data->getCfgStageId();
    if (!id.is_number_integer()) {
        game::Log::e("stage panel: stage %d has no row to play", static_cast<int>(data->getCurStage()));
        return false;
    }
    // The battle reads the picks by their item ids.
    std::map<int, bool> picked;
    // The battle learns which items were picked, not how they are paid for; the marks stay here
    // for consumePicks.
    for (const auto& [itemId, mark] : _curPackOnItem)
        picked[static_cast<int>(itemId)] = true;
    if (!battleMgr::getInstance()->startBattle(id.get<int>(), picked, firstIn))
        return false;
    consumePicks();
    data->inStage();
    return true;
}

bool stageView::stageBattle()
{
    // One battle per show: a second tap while the first is being pushed does nothing.
    if (m_started || isOnAction)
        return false;
    // The checks run before the animation, so a refused start shows no flight. True means that the
    // animation has begun; the battle itself is pushed when it ends, and pushBattle checks the row
    // again.
    auto data = game::stageData::getInstance();
    if (!data->getCfgStageId().is_number_integer()) {
        game::Log::e("stage panel: stage %d has no row to play", static_cast<int>(data->getCurStage()));
        return false;
    }
    auto p = game::player::getInstance();
    // Infinite power passes whatever the amount. Otherwise the power must cover the stage's cost:
    // 5 is enough for a cost of 5, 4 is not. It is compared here, not deducted.
    if (!p->isInfinPower() && p->power < data->_onStagePower) {
        game::ui::tipsBan(tx("powerNot"));
        return false;
    }
    // Set after the checks, so a refused tap can be tried again. showEvent clears it for the next
    // show.
    m_started = true;
    std::weak_ptr<stageView> weak = std::dynamic_pointer_cast<stageView>(shared_from_this());
    starAction([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        auto data = game::stageData::getInstance();
        if (self->m_leave) {
            // Leaving the ended battle comes first: its pop is queued before the new battle's push.
            auto leave = std::move(self->m_leave);
            self->m_leave = nullptr;
            leave();
            self->pushBattle(false);
            return;
        }
        // The first-entry flag is given up only once a battle has really started, so a refused
        // start keeps it for the next try. The panel closes in both cases, and after a refusal the
        // deposit is still there to be refunded.
        if (self->pushBattle(data->isFirstIn))
            data->isFirstIn = false;
        self->toClose();
    });
    return true;
}

} // namespace battle
