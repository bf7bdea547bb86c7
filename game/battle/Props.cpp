// Props in battle: the refresh acts at once, the four aimed props go through the board view's
// targeting and come back here to be taken and applied; a prop the player has none of can be
// bought on the spot. A use changes only the bag (its own report, lent copies not even that); a
// purchase is taken at once and told to the server, whose answer changes nothing.
#include <string>

#include "game/battle/ScreenMask.h"
#include "game/battle/eliminateGmaeScene.h"
#include "game/battle/eliminateView.h"
#include "game/board/eliminateData.h"
#include "game/link/Proto.h"
#include "game/progression/ProgressionHooks.h"
#include "game/progression/knapsackData.h"
#include "game/progression/views/ViewKit.h"
#include "game/shell/DesignTables.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "game/shell/ui/ButtonBinding.h"
#include "game/shell/ui/UiKit.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"

namespace battle {

namespace gs = board::gameState;
namespace items = board::elemCfgNumId;

namespace {


// Keep in step with the switches in eliminateView::isMaskedFor and judgeIsCanUseItem. An id added
// only here would mask each occupied cell and have its taps ignored.
bool aimed(int id)
{
    return id == items::hammer || id == items::forcedExchange || id == items::sonicBall || id == items::bigTen;
}

// Null when the parent is null, the child is missing or the child is not a Text.
platform::ui::Text* labelOf(platform::Node* parent, const char* name)
{
    return parent ? dynamic_cast<platform::ui::Text*>(parent->findByName(name)) : nullptr;
}

} // namespace

// Adds the lent copies to the bag's: 2 in the bag and 1 lent give 3. Without a bag only the lent
// ones count.
long long eliminateGmaeScene::propCount(int id) const
{
    const long long own = game::qz.G_bag ? game::qz.G_bag->getItemNumById(game::Value(id)) : 0;
    return own + _heroUseItem.count(id);
}

// Lent copies go first, and the bag is touched only when use() finds none. A failure is logged and
// not returned, so callers carry on.
void eliminateGmaeScene::takeProp(int id)
{
    if (_heroUseItem.use(id))
        return;
    if (!game::qz.G_bag || !game::qz.G_bag->useOnMinTimes(id))
        Log::e("battle: prop %d was used with none in the bag", id);
}

// Starts only from an idle, undecided, unpaused battle. An aimed prop is not taken here but in
// useItemEnd, once a target was hit, so giving up the aim costs nothing.
void eliminateGmaeScene::useItem(int id)
{
    if (!_eliminateData || !_eliminateView || state() != gs::nor || isOver() || m_paused)
        return;
    _eliminateView->stopIdleAc();
    setState(gs::onAction);
    // Set before createUseItemMask, which reads it to draw the card.
    _curUseId = id;
    if (aimed(id)) {
        createUseItemMask();
        setState(gs::onUseItem, false);
        _eliminateView->updateGameState(gs::onUseItem, id, this);
        return;
    }
    // An unknown id undoes both steps above; otherwise the scene would stay in onAction and refuse
    // further props.
    if (id != items::update) {
        Log::e("battle: prop %d has no use in battle", id);
        _curUseId.reset();
        setState(gs::nor);
        return;
    }
    playEffById(std::to_string(id));
    takeProp(id);
    // Sets onAction itself; the way back to nor is in its callback, after the reshuffle.
    updateAllMap(false);
    createItemView();
}

void eliminateGmaeScene::createUseItemMask()
{
    // The previous card and mask go before the check, so a repeated call never stacks them and a
    // call without a prop only removes them.
    removeChildByName("leftIconNode");
    removeChildByName("maskBt");
    if (!_curUseId)
        return;
    const int id = *_curUseId;
    auto card = platform::Node::create();
    const auto size = platform::Director::getInstance().getVisibleSize();
    // Measured from the top edge: a visible height of 1280 puts the card at y 810.
    card->setPosition(150, size.height - 470);
    for (const char* ring : {"tex/common/stage/bg_1.png", "tex/common/stage/bg_2.png"}) {
        if (auto pic = game::ui::sprite(ring)) {
            pic->setAnchorPoint({0.5f, 0.5f});
            card->addChild(pic, 0);
            // Only the second ring turns, one full circle every 4 seconds.
            if (std::string(ring).ends_with("bg_2.png"))
                platform::runAction(*pic, platform::RepeatForever::create(platform::RotateBy::create(4.0f, 360)));
        }
    }
    const auto icon = game::ui::getIconFilePath(game::Value(id));
    if (auto pic = game::ui::sprite(icon.path, icon.fromSheet)) {
        pic->setAnchorPoint({0.5f, 0.5f});
        card->addChild(pic, 1, "icon");
    }
    if (game::qz.G_bag) {
        // Anchored at the top edge, so longer text grows downwards from its position.
        auto name = game::ui::ttfLabel(30, game::qz.G_bag->getItemName(game::Value(id)), platform::Vec2{0.5f, 1.0f});
        name->setTextColor({255, 230, 60, 255});
        name->setPosition(0, -70);
        card->addChild(name, 1, "name");
        auto desc = game::ui::ttfLabel(24, game::qz.G_bag->getItemDesc(game::Value(id)), platform::Vec2{0.5f, 1.0f});
        desc->setWrapWidth(240);
        desc->setPosition(0, -110);
        card->addChild(desc, 1, "desc");
    }
    addChild(card, 20, "leftIconNode");
    // Clear, over the background and under the board: only the board and the controls above it
    // still take a touch.
    addScreenMask(*this, "maskBt", 1, true);
}

// Closes the aim, takes the prop, then applies it. With a cell, that cell is cleared along with
// whatever its special effect reaches; an exchange has already changed the board and only needs
// the follow-up check.
void eliminateGmaeScene::useItemEnd(std::optional<std::pair<int, int>> cell, bool noFire)
{
    if (!_eliminateData || !_curUseId)
        return;
    const int id = *_curUseId;
    // False keeps _curUseId and the state, because the turn is still running.
    cancelUseItem(false);
    takeProp(id);
    if (cell && id != items::forcedExchange) {
        const auto [x, y] = *cell;
        board::GridPtr e = _eliminateData->getElemList().ptr(x, y);
        board::ClearSet set;
        if (e && !e->empty()) {
            e->setState(board::elmeState::clearing);
            // noFire keeps a special element from going off, as when the hammer hits a cover above
            // it.
            if (!noFire && e->isCanClick())
                set = _eliminateData->triggerSpecEff(x, y, false);
            // Added after triggerSpecEff, whose result replaces the whole set; this way the hit
            // cell is in it whether or not anything fired.
            set[board::ClearKey(x, y)] = e;
        }
        _eliminateData->executeEliminate(set);
    } else {
        _curUseId.reset();
        const auto fell = checkSpace();
        // A fall counts as found and skips the match check. Only if nothing fell and nothing
        // matched is the state put back to nor here, since no clear will follow to end the turn.
        const auto found = fell && *fell ? std::optional<bool>(true) : _eliminateData->checkEliminate(true, true);
        if (!found || !*found)
            setState(gs::nor);
    }
    createItemView();
}

// Shared by a given-up aim (flag true) and an applied prop (flag false). It does nothing while a
// prop animation runs, so a hammer blow or swap under way cannot be called off.
void eliminateGmaeScene::cancelUseItem(bool flag)
{
    if (_onPlayItemAction)
        return;
    if (auto* mask = getChildByName("maskBt")) {
        mask->removeFromParent();
        // Raised only if a mask was really there, and lowered 0.1 seconds later. The weak pointer
        // keeps the delayed call from touching a scene that is gone by then.
        _notUseItem = true;
        std::weak_ptr<platform::Node> weak = shared_from_this();
        platform::Director::getInstance().getScheduler().scheduleOnce(*this, {}, 0.1f, [weak, this] {
            if (!weak.expired())
                _notUseItem = false;
        });
    }
    for (const char* name : {"guide_mask", "guide_finger", "leftIconNode"})
        removeChildByName(name);
    _fingerGuide = nullptr;
    // Only an aim given up goes back to nor: an applied prop and the tutorial's swap hand back in
    // mid-clear, and the turn's end forgets the prop.
    if (flag) {
        _curUseId.reset();
        setState(gs::nor);
    }
    if (_eliminateView)
        _eliminateView->cancelUseItem();
}

// One panel at a time, and none without a bag. Each offer checks the balance, changes the bag,
// sends the request and closes.
void eliminateGmaeScene::createBuyPanle(int id)
{
    if (getChildByName("buyItemPanel") || !game::qz.G_bag)
        return;
    auto& bag = *game::qz.G_bag;
    game::NodeMap nodes;
    auto holder = game::views::loadFitted(kBuyLayout, nodes);
    if (!holder)
        return;
    // One below the panel's 100, so the mask lies over the battle but under the panel.
    addScreenMask(*this, "buyItemMask", 99);
    addChild(holder, 100, "buyItemPanel");
    // Looks both nodes up by name, so calling it when they are already gone does nothing.
    auto close = [this] {
        for (const char* name : {"buyItemPanel", "buyItemMask"})
            if (auto* n = getChildByName(name))
                n->removeFromParent(true);
    };
    const game::Value key(id);
    game::views::setLabel(game::views::labelIn(game::views::find(nodes, "title_bg"), "text"), bag.getItemName(key));
    for (const char* slot : {"item_bg_1", "item_bg_2", "item_bg_3"})
        if (auto* bg = game::views::find(nodes, slot))
            if (auto icon = game::ui::createClickIcon(key, true)) {
                icon->setPosition(bg->getContentSize().width / 2, bg->getContentSize().height / 2);
                bg->addChild(icon, 1, "icon");
            }
    // These counts are only the labels; the copies really sold are in the offers table below, so
    // change both together.
    for (const auto& [name, n] : {std::pair{"num_1", 1}, std::pair{"num_2", 3}})
        if (auto* num = game::views::label(nodes, name)) {
            num->setString("x" + std::to_string(n));
            game::ui::textScale(num, 71, true);
        }
    if (auto* desc = game::views::label(nodes, "desc")) {
        desc->setString(bag.getItemDesc(key));
        desc->setWrapWidth(237);
    }

    const auto price = bag.getPriceInfo(id);
    struct Offer {
        const char* button;
        std::optional<long long> currency, amount;
        int copies;
    };
    const Offer offers[] = {{"buy_bt_1", price.currency1, price.amount1, 1}, {"buy_bt_2", price.currency2, price.amount2, 3}};
    std::weak_ptr<platform::Node> weak = shared_from_this();
    for (const Offer& offer : offers) {
        auto* bt = game::views::widget(nodes, offer.button);
        if (!bt)
            continue;
        // An offer lacking a currency or an amount is switched off, so it can never be sold for
        // nothing.
        if (!offer.currency || !offer.amount) {
            Log::e("battle: prop %d has no price for %d; %s is off", id, offer.copies, offer.button);
            bt->setEnabled(false);
            bt->setBright(false);
            continue;
        }
        game::views::setLabel(labelOf(bt, "text"), std::to_string(*offer.amount));
        // The layout's own picture stands for diamonds.
        if (*offer.currency != game::itemIdMap::diamond) {
            if (auto* icon = dynamic_cast<platform::ui::ImageView*>(bt->findByName("icon"))) {
                const auto path = game::ui::getIconFilePath(game::Value(*offer.currency));
                icon->loadTexture(path.path, path.fromSheet);
                icon->setContentSize({30, 30});
            }
        }
        // Copied into locals because the handler outlives the loop and the offers array.
        const long long currency = *offer.currency, amount = *offer.amount;
        const int copies = offer.copies;
        game::buttonClick(bt, [this, weak, id, currency, amount, copies, close](platform::ui::Widget&) {
            if (weak.expired() || !game::qz.G_bag)
                return;
            auto& bag = *game::qz.G_bag;
            // Checked at the tap, since the balance may have changed while the panel was open. If
            // it falls short, the tip shows and the panel stays.
            if (bag.getItemNumById(game::Value(currency)) < amount) {
                game::ui::item_tips_supr(static_cast<int>(currency));
                return;
            }
            // The second argument is a change, not a new total: a price of 20 passes -20, and the
            // bought copies are added.
            bag.setItemNumById(game::Value(currency), game::Value(-amount));
            bag.setItemNumById(game::Value(id), game::Value(copies));
            createItemView();
            // The reply handler captures nothing, so a late answer does no harm after the scene
            // has closed.
            game::progression::sendRequest(game::Proto::buy::item, game::Value{{"itemId", id}, {"itemNum", copies}},
                [](const game::Value& reply, const std::string&) {
                    if (!game::progression::isSuccess(reply))
                        Log::e("error 购买失败");
                });
            // Last on purpose: it removes the panel that holds this button, and nothing captured
            // is used afterwards.
            close();
        }, true);
    }
    if (auto* exit = game::views::widget(nodes, "exit_bt"))
        game::buttonClick(exit, [weak, close](platform::ui::Widget&) {
            // close holds a bare this, so the scene must be known to be alive first.
            if (!weak.expired())
                close();
        }, true);
}

} // namespace battle
