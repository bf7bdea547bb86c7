/*
 * Draws one step of a tutorial run on the running scene and takes it away again. show chooses a
 * form from the row's Type: a dialogue, a highlighted control, a picture story, an item card or a
 * forced swap. A highlight borrows a live control from its layer, lifts it above the mask and, if
 * the layer is not open yet, first waits for its event. Nodes are held in weak slots that guideEnd
 * clears, and the control is handed back there. Timers, story steps and listeners check m_ended
 * before acting, and reach the tutorial through the weakly held owner.
 */
#include "game/events/guideView.h"

#include <array>
#include <utility>

#include "game/battle/eliminateGmaeScene.h"
#include "game/battle/stageView.h"
#include "game/events/guideRows.h"
#include "game/layers/base_layer.h"
#include "game/progression/heroData.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/progression/stageData.h"
#include "game/shell/Constants.h"
#include "game/shell/DesignTables.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/ui/LayoutUt.h"
#include "game/shell/ui/Schedule.h"
#include "game/shell/ui/UiKit.h"
#include "platform/armature/Armature.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"

namespace game {

namespace {

constexpr float kTop = C_::tiers::guide + 1;  // main node, lifted control, hint
constexpr float kMarkZ = C_::tiers::guide + 2; // arrow or finger
constexpr double kAutoCloseSeconds = 3.0;
constexpr const char* kGuideTex = "tex/common/guide/";

std::string tex(const char* name) { return std::string(kGuideTex) + name; }

// World coordinates are needed because a lifted control leaves its parent for the scene. Without a
// parent there is nothing to convert by, and the node's own position is returned.
platform::Vec2 worldOf(const platform::Node& n)
{
    const platform::Node* parent = n.getParent();
    return parent ? parent->convertToWorldSpace(n.getPosition()) : n.getPosition();
}

platform::Size screen() { return platform::Director::getInstance().getVisibleSize(); }

std::shared_ptr<platform::ui::Text> label(const std::string& text, int size, platform::Color3B colour, float wrap)
{
    auto t = ui::ttfLabel(size, text);
    t->setTextColor(platform::Color4B(colour, 255));
    if (wrap > 0)
        t->setWrapWidth(wrap);
    return t;
}

platform::ActionPtr bobbing(float dy)
{
    return platform::RepeatForever::create(platform::Sequence::create({
        platform::MoveBy::create(1.0f, {0.0f, dy}),
        platform::MoveBy::create(1.0f, {0.0f, -dy}),
    }));
}

// Dialogues drawn over the scene without the backdrop and the bars.
bool bareDialogue(long long id)
{
    static constexpr std::array kBare = {1003LL, 1006LL, 26LL, 30LL, 31LL, 32LL};
    for (long long b : kBare)
        if (b == id)
            return true;
    return false;
}

// Added to the base point (198, 233) in show, to move the hint figure on certain stages. On stage
// 3 it stands at (198 - 35, 233 + 70) = (163, 303); on stage 5 it keeps the base point.
platform::Vec2 hintOffset(long long stage)
{
    switch (stage) {
    case 1:
    case 2: return {-30, -45};
    case 3: return {-35, 70};
    case 4:
    case 6: return {-35, -100};
    default: return {0, 0};
    }
}

platform::Node* layerNode(std::string_view layer, std::string_view name)
{
    auto it = qz.layers.find(layer);
    if (it == qz.layers.end() || !it->second)
        return nullptr;
    const auto& nodes = it->second->nodeAr_;
    if (auto n = nodes.find(name); n != nodes.end() && n->second)
        return n->second;
    return it->second->findByName(name);
}

// A target found only once its layer has opened, and the event that says so.
std::optional<std::string> layerEventOf(const std::string& target)
{
    if (target == "start_bt" || target == "item_lock_1")
        return "openViewEnd" + std::string(C_::layerName::stage);
    if (target == "upLv_card")
        return "openViewEnd" + std::string(C_::layerName::card);
    if (target == "change_card")
        return std::string("openViewEndchange_card");
    return std::nullopt;
}

// Taken away on the next frame: removing a listener while its event is being sent would make
// that send skip the listener after it (another view waiting on the same layer).
void dropLater(eventMgr::Token token)
{
    if (token.name.empty())
        return;
    (void)delayTrigger(0.0, [token = std::move(token)] {
        if (auto bus = eventMgr::peekInstance())
            bus->remove(token);
    });
}

} // namespace

void setFuncMaskDimmed(bool dimmed)
{
    auto* running = platform::Director::getInstance().getRunningScene();
    auto* mask = running ? running->getChildByName("guideFunMask") : nullptr;
    // The lookup goes by the feature mask's name, so where that mask is not laid nothing changes.
    // 160 of 255 is a little under two thirds opaque.
    if (auto* panel = mask ? mask->findByName<platform::ui::Panel>("mask") : nullptr)
        panel->setBackGroundColorOpacity(dimmed ? 160 : 0);
}

std::shared_ptr<guideView> guideView::create(std::weak_ptr<GuideOwner> owner, std::shared_ptr<guideRows> rows)
{
    return std::shared_ptr<guideView>(new guideView(std::move(owner), std::move(rows)));
}

guideView::guideView(std::weak_ptr<GuideOwner> owner, std::shared_ptr<guideRows> rows)
    : m_owner(std::move(owner)), m_rows(std::move(rows))
{
}

guideView::~guideView() { dropLater(std::move(m_waitToken)); }

Value* guideView::row() const { return m_rows ? m_rows->row(m_rowId) : nullptr; }

bool guideView::touchesLiftedControl(platform::Vec2 location) const
{
    const auto control = liftedControl();
    // The box is in the coordinates of the control's parent. While lifted that parent is the
    // scene, so the tap can be compared without conversion.
    return control && control->getBoundingBox().containsPoint(location);
}

platform::Node* guideView::scene() const { return m_scene.lock().get(); }

void guideView::putOnScene(const std::shared_ptr<platform::Node>& node, float z, std::weak_ptr<platform::Node>& slot)
{
    if (!node)
        return;
    // The scene owns the node and the slot only watches it. Nodes go to the scene remembered by
    // show, even if another one is running by now, as when a layer event arrives late.
    if (auto* s = scene())
        s->addChild(node, z);
    slot = node;
}

void guideView::endOwner()
{
    if (auto owner = m_owner.lock())
        owner->endFromView();
}

void guideView::nextOwner()
{
    if (auto owner = m_owner.lock())
        owner->next();
}

void guideView::show(long long rowId)
{
    // A step that ends its run at once (a highlight with no control) lets the owner drop this
    // view while it is still being shown.
    const auto keep = shared_from_this();
    m_rowId = rowId;
    auto* running = platform::Director::getInstance().getRunningScene();
    if (running)
        m_scene = running->weak_from_this();
    Value* r = row();
    if (!r || !running)
        return;
    const auto type = readInteger((*r)["Type"]).value_or(0);
    const std::string who = guideField(*r, "Who");
    switch (type) {
    case 1: dialogue(*r); break;
    case 2: highlight(*r); break;
    case 3: pictureStory(who, *r); break;
    case 4: itemCard(*r); break;
    case 5: forcedSwap(*r); break;
    default: Log::e("tutorial: row %d has an unknown Type %s", rowId, guideField(*r, "Type")); break;
    }
    // No hint follows when the step has already ended the run, or while it waits for a layer, in
    // which case layerEndEvent draws its own. A Towho of "0" asks for the hint.
    if (m_ended || isWaitingForLayer() || guideField(*r, "Towho") != "0")
        return;
    const platform::Vec2 off = hintOffset(stageData::getInstance()->getCurStage());
    drawHint({198 + off.x, 233 + off.y}, getUITx((*r)["Content"]).value_or(""));
}

void guideView::dialogue(const Value& r)
{
    const auto size = screen();
    const platform::Vec2 centre{size.width / 2, size.height / 2};
    auto main = platform::Node::create();
    main->setPosition(centre);
    putOnScene(main, kTop, m_main);
    // Everything below is laid out in screen coordinates, while main has its origin at the
    // screen's centre. On a 960 by 640 screen the point (480, 16) becomes (0, -304).
    auto at = [&](float x, float y) { return platform::Vec2{x - centre.x, y - centre.y}; };

    if (!bareDialogue(m_rowId)) {
        if (auto bg = ui::sprite(tex("bg.png"))) {
            const auto bs = bg->getContentSize();
            // The larger ratio is taken so the picture covers the screen and overflows on the
            // other axis. A 1000 by 600 picture on 960 by 640 gives 0.96 and 1.07, so 1.07 is used
            // and the sides are cut off.
            if (bs.width > 0 && bs.height > 0)
                bg->setScale(std::max(size.width / bs.width, size.height / bs.height));
            main->addChild(bg, 0, "guide_bg");
        }
        for (bool top : {true, false}) {
            auto bar = ui::sprite(tex("black_bg.png"));
            if (!bar)
                continue;
            const auto bs = bar->getContentSize();
            if (bs.width > 0)
                bar->setScaleX(size.width / bs.width);
            bar->setAnchorPoint({0.5f, top ? 1.0f : 0.0f});
            bar->setPosition(at(centre.x, top ? size.height : 0.0f));
            main->addChild(bar, 1, top ? "guide_bar_top" : "guide_bar_bottom");
        }
    }

    auto panel = ui::sprite(tex("panel_1.png"));
    if (!panel)
        return;
    const auto ps = panel->getContentSize();
    panel->setAnchorPoint({0.5f, 0.0f});
    panel->setPosition(at(centre.x, 16.0f));
    main->addChild(panel, 3, "panel_1");
    const float panelLeft = centre.x - ps.width / 2, panelTop = 16.0f + ps.height;

    const std::string who = guideField(r, "Who");
    auto plate = ui::sprite(tex("guide_name_bg.png"));
    std::string name;
    // -1 is the player: own name, plate on the left, no portrait. Anything else is taken as a card
    // id, whose name plate goes on the right with the card's picture above it.
    if (who == "-1") {
        name = qz.G_player ? toText(qz.G_player->getName()) : std::string();
        if (plate) {
            plate->setAnchorPoint({0.0f, 0.5f});
            plate->setPosition(83.0f, ps.height);
        }
    } else {
        const Value& card = cfg.getInfoById(cfg.fileName.cardConfig, Value(who));
        name = getUITx(card.value("Name", Value())).value_or("");
        if (plate) {
            plate->setAnchorPoint({1.0f, 0.5f});
            plate->setPosition(ps.width - 83.0f, ps.height);
        }
        if (auto pic = ui::sprite(heroData::getCardImgAll(card.value("Display", Value())))) {
            // The plate is placed within the panel but the picture within main, so the plate's
            // middle is worked out on the screen. With a panel 600 wide on a 960 screen and a
            // plate of 120, that is 180 + 600 - 83 - 60 = 637.
            const float plateCentre = plate ? panelLeft + ps.width - 83.0f - plate->getContentSize().width / 2
                                            : centre.x;
            pic->setAnchorPoint({0.5f, 0.0f});
            // The picture's foot sits 18 below the panel's top edge; its z of 2 is under the
            // panel's 3, so the panel hides that strip.
            pic->setPosition(at(plateCentre, panelTop - 18.0f));
            main->addChild(pic, 2);
        }
    }
    if (plate) {
        auto plateText = label(name, 20, {255, 255, 255}, 0);
        const auto pls = plate->getContentSize();
        plateText->setPosition(pls.width / 2, pls.height / 2);
        plate->addChild(plateText, 1, "name");
        panel->addChild(plate, 1, "guide_name_bg");
    }
    const std::string towho = guideField(r, "Towho");
    if (!towho.empty() && towho != "0") {
        const Value& second = cfg.getInfoById(cfg.fileName.cardConfig, Value(towho));
        if (auto pic = ui::sprite(heroData::getCardImgAll(second.value("Display", Value())))) {
            pic->setAnchorPoint({0.0f, 0.0f});
            pic->setPosition(at(panelLeft + 21.0f, 24.0f));
            main->addChild(pic, 3);
        }
    }
    if (auto mark = ui::sprite(tex("tips.png"))) {
        mark->setAnchorPoint({1.0f, 0.0f});
        mark->setPosition(ps.width - 55.0f, 23.0f);
        panel->addChild(mark, 2, "tips");
        platform::runAction(*mark, bobbing(5.0f));
    }
    const Value playerName = qz.G_player ? qz.G_player->getName() : Value("");
    auto text = label(fillText(getUITx(r.value("Content", Value())).value_or(""), {playerName}), 20,
        ui::toColor("#3172b0"), 390.0f);
    text->setPosition(ps.width / 2, ps.height / 2);
    panel->addChild(text, 2, "text");
    autoClose();
}

void guideView::pictureStory(const std::string& which, const Value& r)
{
    const bool first = which == "14001";
    if (!first && which != "14002") {
        Log::e("tutorial: row %d names no picture story (%s)", m_rowId, which);
        return;
    }
    auto main = ui::loadLyt(first ? "lyt/guide/guide_img_1.lyt" : "lyt/guide/guide_img_2.lyt");
    if (!main)
        return;
    auto owner = m_owner.lock();
    // The skip button is out of reach while the pictures come in; the closing step of this story
    // shows it again.
    if (first && owner)
        owner->hideSkipBt();
    const auto size = screen();
    main->setPosition(size.width / 2, size.height / 2);
    layoutUt::getScale(*main);
    putOnScene(main, kTop, m_main);
    if (auto back = ui::sprite(tex("black_bg.png"))) {
        const auto bs = back->getContentSize();
        if (bs.width > 0 && bs.height > 0)
            back->setScale(size.width / bs.width, size.height / bs.height);
        back->setPosition(size.width / 2, size.height / 2);
        putOnScene(back, 0, m_backdrop);
    }
    const int count = first ? 5 : 7;
    // One slot more than the pictures, so img[1] is img_1 and index 0 stays unused. Pictures
    // absent from the layout stay null, and the steps below pass over them.
    std::vector<platform::Node*> img(8, nullptr);
    for (int i = 1; i <= 7; ++i)
        img[i] = main->findByName("img_" + std::to_string(i));
    // The first story hides only 1 to 5, so an img_6 in its layout keeps showing until the closing
    // step hides it. The second story hides all seven.
    for (int i = 1; i <= count; ++i)
        if (img[i])
            img[i]->setVisible(false);

    // Each picture comes in on its own, then calls the next step of the story.
    using Step = std::function<void(std::function<void()>)>;
    auto slide = [](platform::Node* n, platform::Vec2 from, float scaleFrom = 0.0f) -> Step {
        return [n, from, scaleFrom](std::function<void()> then) {
            // A missing picture must still call then, or the story would stop here.
            if (!n) {
                then();
                return;
            }
            // The layout position is the goal and the offset gives the start: with from (-300, 0)
            // a picture at home (400, 300) begins at (100, 300) and arrives in 0.2 seconds. A
            // scaleFrom of 0 leaves the scale alone.
            const auto home = n->getPosition();
            n->setPosition(home.x + from.x, home.y + from.y);
            n->setVisible(true);
            std::vector<platform::IntervalActionPtr> parts{platform::MoveTo::create(0.2f, home)};
            if (scaleFrom > 0) {
                n->setScale(scaleFrom);
                parts.push_back(platform::ScaleTo::create(0.2f, 1.0f));
            }
            platform::runAction(*n, platform::Sequence::create({platform::Spawn::create(std::move(parts)),
                                        platform::CallFunc::create(std::move(then))}));
        };
    };
    auto pop = [](platform::Node* n, float from, float over) -> Step {
        return [n, from, over](std::function<void()> then) {
            if (!n) {
                then();
                return;
            }
            n->setVisible(true);
            n->setScale(from);
            // Goes to 0.9, overshoots to over, then settles at 1, which takes 0.4 + 0.2 + 0.1 =
            // 0.7 seconds before the next step starts.
            platform::runAction(*n, platform::Sequence::create({platform::ScaleTo::create(0.4f, 0.9f),
                                        platform::ScaleTo::create(0.2f, over), platform::ScaleTo::create(0.1f, 1.0f),
                                        platform::CallFunc::create(std::move(then))}));
        };
    };
    auto showText = [](platform::Node* n) {
        if (!n)
            return;
        n->setVisible(true);
        if (auto* t = n->findByName<platform::ui::Text>("text"))
            t->setString(getUITx("guideTx1").value_or(""));
    };
    std::vector<Step> steps;
    std::function<void()> last;
    std::weak_ptr<guideView> weak = weak_from_this();
    if (first) {
        steps = {slide(img[1], {-300, 0}), slide(img[2], {-300, 0}), slide(img[3], {300, 0}), slide(img[4], {0, -300})};
        const std::string content = getUITx(r.value("Content", Value())).value_or("");
        last = [weak, img, content] {
            auto self = weak.lock();
            if (!self || self->m_ended)
                return;
            if (img[5]) {
                img[5]->setVisible(true);
                auto t = label(content, 20, ui::toColor("#3172B0"), 196.0f);
                // Mirrored about its left anchor, the label extends towards smaller x from a point
                // 12 short of the picture's right edge. In a picture 220 wide, 196 of text reaches
                // from 208 back to 12.
                t->setScaleX(-1.0f);
                t->setAnchorPoint({0.0f, 1.0f});
                const auto s = img[5]->getContentSize();
                t->setPosition(s.width - 12.0f, s.height - 13.0f);
                img[5]->addChild(t, 1, "story_text");
            }
            if (img[6])
                img[6]->setVisible(false);
            if (auto owner = self->m_owner.lock())
                owner->showSkipBt();
        };
    } else {
        // The fifth step only shows a text and calls then at once, so img[4] begins to slide in
        // the same moment as img[7] appears.
        steps = {pop(img[1], 1.2f, 1.1f), slide(img[2], {300, 0}), slide(img[3], {300, 0}), pop(img[6], 1.3f, 1.15f),
            [img, showText](std::function<void()> then) {
                showText(img[7]);
                then();
            },
            slide(img[4], {0, -300}, 1.1f)};
        last = [weak, img, showText] {
            auto self = weak.lock();
            if (!self || self->m_ended)
                return;
            showText(img[5]);
            // This story moves on by itself; the first sets no timer and stays until next is
            // called from outside.
            self->autoClose();
        };
    }
    // Runs the steps in order; a view ended meanwhile stops the chain.
    auto chain = std::make_shared<std::function<void(std::size_t)>>();
    *chain = [weak, steps, last, chainWeak = std::weak_ptr(chain)](std::size_t i) {
        auto self = weak.lock();
        if (!self || self->m_ended)
            return;
        if (i == steps.size()) {
            last();
            return;
        }
        // The chain refers to itself weakly; a strong reference would make it own itself and never
        // be freed.
        steps[i]([chainWeak, i] {
            if (auto c = chainWeak.lock())
                (*c)(i + 1);
        });
    };
    // The view holds the one lasting reference. Without it the chain would be freed when this
    // method returns, and the first picture's callback would find nothing to continue.
    m_storyChain = chain;
    (*chain)(0);
}

void guideView::highlight(const Value& r)
{
    // Who is "style:target" or a bare target. "3:start_bt" gives style "3", the finger, on
    // start_bt; "start_bt" alone gives an empty style and no marker.
    const std::string who = guideField(r, "Who");
    const auto colon = who.find(':');
    const std::string style = colon == std::string::npos ? std::string() : who.substr(0, colon);
    const std::string target = colon == std::string::npos ? who : who.substr(colon + 1);
    if (auto event = layerEventOf(target)) {
        m_waitEvent = *event;
        std::weak_ptr<guideView> weak = weak_from_this();
        m_waitToken = G_event->add(*event, [weak, target, style](const EventArgs&) {
            if (auto self = weak.lock())
                self->layerEndEvent(target, style);
        });
        return;
    }
    auto* running = scene();
    auto* battle = dynamic_cast<battle::eliminateGmaeScene*>(running);
    platform::Node* control = nullptr;
    if (target == "start_game_bt" || target == "cardLayer") {
        control = running ? running->findByName(target == "start_game_bt" ? "start_game_bt" : "mode11") : nullptr;
    } else if (target == "card_change_bt") {
        control = layerNode(C_::layerName::stage, "card_change_bt");
    } else if (target == "item_bg203001") {
        control = battle && battle->rightBg ? battle->rightBg->getChildByName("item_bg203001") : nullptr;
        if (control) {
            // Placed by its icon; the whole slot is lifted.
            auto* icon = control->getChildByName("itemIcon");
            const platform::Node& by = icon ? *icon : *control;
            found(*control, worldOf(by), by.getContentSize(), style);
            return;
        }
    } else if (target == "battle_sp_elem") {
        control = battle ? battle->downBg : nullptr;
    }
    if (!control) {
        Log::i("tutorial: row %d: no control \"%s\" to highlight", m_rowId, target);
        // Ending the run is the way out: the mask would otherwise stay over the scene with nothing
        // on it to press.
        endOwner();
        return;
    }
    found(*control, worldOf(*control), control->getContentSize(), style);
}

void guideView::layerEndEvent(const std::string& target, const std::string& style)
{
    // The removal below takes effect only on the next frame, so the same event can arrive again
    // before then; an empty m_waitEvent tells that it was handled.
    if (m_ended || m_waitEvent.empty())
        return;
    // Only this view's own wait goes: another view may listen to the same event.
    dropLater(std::exchange(m_waitToken, {}));
    m_waitEvent.clear();
    platform::Node* control = nullptr;
    if (target == "start_bt" || target == "item_lock_1") {
        control = layerNode(C_::layerName::stage, target);
        if (target == "item_lock_1") {
            // Has to be set before found, which adds it to the arrow's height.
            m_arrowDy = -40.0f;
            setFuncMaskDimmed(true);
        }
    } else if (target == "upLv_card") {
        control = layerNode(C_::layerName::card, "up_lv_bt");
    } else if (target == "change_card") {
        auto it = qz.layers.find(C_::layerName::stage);
        if (auto* stage = it == qz.layers.end() ? nullptr : dynamic_cast<battle::stageView*>(it->second.get()))
            control = stage->getChangCardNode();
    }
    if (!control) {
        Log::i("tutorial: row %d: no control \"%s\" came with its layer", m_rowId, target);
        endOwner();
        return;
    }
    found(*control, worldOf(*control), control->getContentSize(), style);
    if (m_ended)
        return;
    // show left out the hint while the step was waiting, so it is drawn here, at a fixed point and
    // with Content1 used as the text itself, not as a key for getUITx.
    if (Value* r = row(); r && guideField(*r, "Towho") == "0")
        drawHint({180, 310}, guideField(*r, "Content1"));
}

void guideView::found(platform::Node& control, platform::Vec2 p, platform::Size s, const std::string& style)
{
    // The place goes into the shared row, where guideMgr's clickEvent looks for x and disHide.
    // Style "1" sets disHide, which lets a tap beside the control advance the step. Width and
    // height are stored 20 smaller: 120 by 60 becomes 100 by 40.
    if (Value* r = row()) {
        (*r)["x"] = p.x;
        (*r)["y"] = p.y;
        (*r)["width"] = s.width - 20;
        (*r)["height"] = s.height - 20;
        (*r)["disHide"] = style == "1";
    }
    if (style == "2") {
        if (auto arrow = ui::sprite(tex("jiantou.png"))) {
            // The arrow's lower edge is put one full control height above p. With p.y 200, height
            // 60 and an arrow 40 high its centre is at 280, or 240 when m_arrowDy is -40.
            arrow->setPosition(p.x, p.y + s.height + arrow->getContentSize().height / 2 + m_arrowDy);
            putOnScene(arrow, kMarkZ, m_mark);
            platform::runAction(*arrow, bobbing(20.0f));
        }
    } else if (style == "3") {
        auto finger = ui::loadDB("guide_view/xinshou_shouzhi", "xinshou_shouzhi");
        finger->setPosition(p.x + 25, p.y - 35);
        putOnScene(finger, kMarkZ, m_mark);
        finger->play("start");
    }
    m_lifted = control.weak_from_this();
    changbtDis(p);
}

void guideView::changbtDis(platform::Vec2 at)
{
    auto control = m_lifted.lock();
    auto* running = scene();
    if (!control || !running)
        return;
    platform::Node* parent = control->getParent();
    // Order, position and parent are noted before the control is detached; guideEnd needs all
    // three to put it back.
    m_liftedZ = control->getLocalZOrder();
    m_liftedPos = control->getPosition();
    m_liftedParent = parent ? parent->weak_from_this() : std::weak_ptr<platform::Node>();
    control->removeFromParent(false);
    // The caller's world position replaces the one relative to the old parent, and kTop puts the
    // control above the mask. For the item slot the position is that of its icon.
    control->setPosition(at);
    running->addChild(control, kTop);
}

void guideView::drawHint(platform::Vec2 figureAt, const std::string& text)
{
    auto figure = ui::sprite(tex("tips1.png"));
    auto bubble = ui::sprite(tex("miaos_bg.png"));
    if (!figure || !bubble)
        return;
    figure->setPosition(figureAt);
    putOnScene(figure, kTop, m_figure);
    const auto fs = figure->getContentSize(), bs = bubble->getContentSize();
    // The bubble goes up and right of the figure, overlapping it by 30 each way. For a figure of
    // 100 by 120 at (163, 303) and a bubble of 260 by 100 the centre is (313, 383).
    bubble->setPosition(figureAt.x + fs.width / 2 + bs.width / 2 - 30, figureAt.y + fs.height / 2 + bs.height / 2 - 30);
    bubble->setOpacity(150);
    putOnScene(bubble, kTop, m_bubble);
    auto t = label(text, 20, {59, 128, 161}, bs.width - 15);
    t->setAnchorPoint({0.0f, 1.0f});
    t->setPosition(10.0f, bs.height - 10.0f);
    bubble->addChild(t, 1, "text");
}

void guideView::itemCard(const Value& r)
{
    // Who is "kind:id": "1:7" is element 7 of elemCfg, "2:7" is item 7 as the bag describes it.
    const std::string who = guideField(r, "Who");
    const auto colon = who.find(':');
    const std::string kind = colon == std::string::npos ? std::string() : who.substr(0, colon);
    const std::string id = colon == std::string::npos ? who : who.substr(colon + 1);
    auto main = ui::loadLyt("lyt/guide/guide_item_desc.lyt");
    if (!main)
        return;
    const auto size = screen();
    main->setPosition(size.width / 2, size.height / 2);
    layoutUt::getScale(*main);
    putOnScene(main, kTop, m_main);
    auto* bg = main->findByName("bg");
    if (!bg)
        return;
    std::string title, desc;
    platform::SpritePtr icon;
    if (kind == "1") {
        const Value& elem = cfg.getInfoById(cfg.fileName.elemCfg, Value(id));
        title = getUITx(elem.value("Name", Value())).value_or("");
        desc = getUITx(elem.value("Text", Value())).value_or("");
        icon = ui::sprite("tileMap_m2/elem/" + guideField(elem, "TilemapName") + ".png", true);
    } else if (kind == "2") {
        title = qz.G_bag ? qz.G_bag->getItemName(Value(id)) : std::string();
        desc = qz.G_bag ? qz.G_bag->getItemDesc(Value(id)) : std::string();
        const auto path = ui::getIconFilePath(Value(id));
        icon = ui::sprite(path.path, path.fromSheet);
    } else {
        // The card still appears, with empty texts and no icon, so its exit button can move the
        // run on.
        Log::e("tutorial: row %d names no item card kind (%s)", m_rowId, who);
    }
    if (auto* t = bg->findByName<platform::ui::Text>("title"))
        t->setString(title);
    if (auto* holder = bg->findByName("icon"); holder && icon) {
        const auto is = icon->getContentSize();
        // Each axis is scaled alone to fill 68 by 68: a 136 by 34 icon gets 0.5 and 2.
        if (is.width > 0 && is.height > 0)
            icon->setScale(68.0f / is.width, 68.0f / is.height);
        const auto hs = holder->getContentSize();
        icon->setPosition(hs.width / 2, hs.height / 2);
        holder->addChild(icon, 1, "item_icon");
    }
    const auto bs = bg->getContentSize();
    auto text = label(desc, 20, platform::Color3B{C_::colorMap::sysGrid.r, C_::colorMap::sysGrid.g, C_::colorMap::sysGrid.b},
        201.0f);
    text->setAnchorPoint({0.0f, 1.0f});
    text->setPosition(bs.width / 2 - 55, bs.height - 105);
    bg->addChild(text, 2, "desc");
    if (auto* exit = bg->findByName<platform::ui::Widget>("exit_bt")) {
        std::weak_ptr<guideView> weak = weak_from_this();
        buttonClick(exit, [weak](platform::ui::Widget&) {
            if (auto self = weak.lock(); self && !self->m_ended)
                self->nextOwner();
        });
    }
    setFuncMaskDimmed(true);
}

void guideView::forcedSwap(const Value& r)
{
    const auto parts = splitText(guideField(r, "Who"), '_');
    std::array<long long, 4> n{};
    // All four numbers must parse before anything is sent. "3_4_3_5" sends x 3, y 4, tx 3, ty 5;
    // "3_4_3" is logged and sends nothing; parts after the fourth are ignored.
    for (std::size_t i = 0; i < n.size(); ++i) {
        const auto v = i < parts.size() ? readInteger(Value(parts[i])) : std::nullopt;
        if (!v) {
            Log::e("tutorial: row %d: forced swap \"%s\" is not four numbers", m_rowId, guideField(r, "Who"));
            return;
        }
        n[i] = *v;
    }
    G_event->send("trigger_guide", Value{{"type", "elimin"}, {"x", n[0]}, {"y", n[1]}, {"tx", n[2]}, {"ty", n[3]}});
}

void guideView::autoClose()
{
    std::weak_ptr<guideView> weak = weak_from_this();
    m_autoClose = platform::Director::getInstance().getScheduler().scheduleOnce(
        static_cast<float>(kAutoCloseSeconds), [weak] {
            // Besides a finished view, one whose main node has vanished with its scene must not
            // advance the tutorial.
            auto self = weak.lock();
            if (self && !self->m_ended && !self->m_main.expired())
                self->nextOwner();
        });
}

void guideView::guideEnd()
{
    if (m_ended)
        return;
    // Set before any clean-up, so callbacks that run during it see the step as over, and a
    // repeated call returns at once.
    m_ended = true;
    for (auto* slot : {&m_mark, &m_main, &m_figure, &m_bubble, &m_backdrop})
        if (auto n = slot->lock())
            n->removeFromParent();
    if (auto control = m_lifted.lock()) {
        auto parent = m_liftedParent.lock();
        // The control is taken back only if it is still on the scene that show used; if other code
        // has moved it elsewhere, it stays there. The second half of the test rules out the case
        // where the scene is gone and the control has no parent, when both sides are null and
        // compare equal.
        if (control->getParent() == scene() && control->getParent()) {
            control->removeFromParent(false);
            // Back under its own parent (hidden with it when its layer closed meanwhile); a
            // control whose parent has gone is not left on the scene.
            if (parent) {
                // The saved position is in the parent's coordinates, so it replaces the world
                // position used on the scene.
                control->setPosition(m_liftedPos);
                parent->addChild(control, m_liftedZ);
            }
        }
    }
    m_lifted.reset();
    m_autoClose.cancel();
    m_storyChain.reset();
    if (!m_waitEvent.empty()) {
        dropLater(std::exchange(m_waitToken, {}));
        m_waitEvent.clear();
    }
}

void guideView::finish(std::shared_ptr<guideView>& slot)
{
    // The slot is emptied before guideEnd runs, so code reached from it finds no current view, and
    // the local pointer keeps the view alive until it returns. An empty slot is accepted.
    if (auto view = std::exchange(slot, nullptr))
        view->guideEnd();
}

} // namespace game
