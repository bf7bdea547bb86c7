// The card choice after every third stage: three face-down cards, one turned by a tap or after
// 10 s, the other two shown once the server named them, and all three for sale at the turned
// card's price. The reward panel follows, whichever way the panel is left.
#include <algorithm>
#include <string>

#include "game/battle/CardRules.h"
#include "game/battle/eliminateGmaeScene.h"
#include "game/layers/CountdownMgr.h"
#include "game/link/Proto.h"
#include "game/link/SDK.h"
#include "game/progression/ProgressionHooks.h"
#include "game/progression/knapsackData.h"
#include "game/progression/shopData.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/WireNumber.h"
#include "game/shell/ui/ButtonBinding.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/UiKit.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace battle {

namespace {
// The countdown is added and removed under this key, so pickCard can stop it without holding on to
// the label.
constexpr const char* kCountdownKey = "winChooseAwardTime";
constexpr int kChooseSeconds = 10;
constexpr float kCardGap = 24.0f;
constexpr float kRevealDelay = 0.5f;

// The one way from an id to a card here. An empty result stands for an id without a usable row,
// and the callers test it before they show, price or grant anything.
std::optional<RewardCard> cardById(int id)
{
    return rewardCard(game::cfg.getInfoById(game::cfg.fileName.rewardPool, game::Value(id)));
}

} // namespace

// Opens the choice, once per scene: `opened` stays set after the panel is closed, so a later call
// does nothing.
void eliminateGmaeScene::chooseAwardPanel_win()
{
    if (m_card.opened)
        return;
    // Clears everything a choice records, such as the picked card, the reveal flags and the widget
    // pointers, before the new panel fills it in.
    m_card = CardChoice{};
    m_card.opened = true;
    std::weak_ptr<platform::Node> weak = shared_from_this();
    const auto size = platform::Director::getInstance().getVisibleSize();
    if (auto mask = game::ui::craeteMask())
        addChild(mask, 200, "chooseAward_mask");
    auto panel = platform::Node::create();
    panel->setPosition(size.width / 2, size.height / 2);
    addChild(panel, 201, "chooseAward");
    // A plain pointer, owned by the scene as a child. Null means that the choice is closed, which
    // is what the late callbacks test.
    m_card.panel = panel.get();

    float cardWidth = 200;
    for (int n = 1; n <= 3; ++n) {
        auto button = platform::ui::Button::create("tex/common/battle/award_1.png");
        button->setName("button" + std::to_string(n));
        cardWidth = std::max(1.0f, button->getContentSize().width);
        panel->addChild(button, 1);
        game::buttonClick(button.get(), [weak, this, n](platform::ui::Widget&) {
            if (!weak.expired())
                pickCard(n);
        });
        m_card.faceDown[n - 1] = button.get();
    }
    // A second pass, because the places depend on the card's width, known only once a button is
    // loaded. With a width of 200 and a gap of 24 the cards stand at x = -224, 0 and 224.
    for (int n = 1; n <= 3; ++n) {
        m_card.places[n - 1] = {static_cast<float>(n - 2) * (cardWidth + kCardGap), 40.0f};
        m_card.faceDown[n - 1]->setPosition(m_card.places[n - 1]);
    }
    const float below = 40.0f - m_card.faceDown[0]->getContentSize().height / 2 - 40.0f;
    // The text ends at x = 20 and the clock starts at x = 30, so the two read as one line whatever
    // their lengths.
    auto text = game::ui::ttfLabel(24, game::getUITx("chooseOneAward").value_or("Choose one"), platform::Vec2{1.0f, 0.5f});
    text->setPosition(20, below);
    panel->addChild(text, 1, "chooseOneAward");
    auto clock = game::ui::ttfLabel(24, game::get_counttime(kChooseSeconds), platform::Vec2{0.0f, 0.5f});
    clock->setPosition(30, below);
    panel->addChild(clock, 1, "chooseAwardTime");
    playEffById("10028");

    // The countdown takes its end in seconds while the current time comes in milliseconds. It only
    // updates the label, and no action is tied to its end.
    if (game::qz.G_countDMgr)
        game::qz.G_countDMgr->add(clock, game::get_curtimes() / 1000 + kChooseSeconds, std::string(kCountdownKey), true, {});
    // The pick at the end is the scene's own, so it goes with the scene.
    delay(kChooseSeconds, [this] {
        // A tap in time leaves this without effect. Otherwise below(3) gives 0 to 2 and the card
        // is one of 1 to 3.
        if (!m_card.picked && m_card.opened)
            pickCard(1 + static_cast<int>(m_stream.below(3)));
    });
}

// Turns card n, whether by a tap or by the clock. What lies under it is the server's decision; n
// only says where it is shown.
void eliminateGmaeScene::pickCard(int n)
{
    if (!m_card.opened || m_card.picked || n < 1 || n > 3 || !m_card.panel)
        return;
    // Set before the request goes out, so a second tap or the clock cannot ask for another card
    // while the answer is on its way.
    m_card.picked = n;
    playEffById("10030");
    if (game::qz.G_countDMgr)
        game::qz.G_countDMgr->remove(std::string(kCountdownKey));
    for (auto* b : m_card.faceDown)
        if (b)
            b->setTouchEnabled(false);
    if (auto* clock = m_card.panel->getChildByName("chooseAwardTime"))
        clock->removeFromParent();
    Log::i("battle: card %d turned", n);
    std::weak_ptr<platform::Node> weak = shared_from_this();
    game::progression::sendRequest(game::Proto::stage::overturn, std::nullopt, [weak, this](const game::Value& r, const std::string&) {
        // The answer may come after the scene is gone, the battle was left or the panel was
        // closed; there is then nothing to show it on.
        if (weak.expired() || m_left || !m_card.panel)
            return;
        const game::Value* list = game::progression::resultList(r);
        // The turned card's id is the second entry of the result, so a list of one entry or none
        // counts as no card.
        const auto turned = list && list->size() > 1 ? game::wire::number<int>((*list)[1], "turned card") : std::nullopt;
        const auto card = turned ? cardById(*turned) : std::nullopt;
        // A refused request and an id without a card end the same way: the player gets a message
        // and goes on to the reward panel without extras.
        if (!game::progression::isSuccess(r) || !card) {
            if (game::progression::isSuccess(r))
                Log::e("card choice: the turned card %s names no reward card", r.value("retResult", game::Value()).dump());
            game::ui::tipsBan(game::getUITx("overturnError"));
            closeCardChoice({});
            return;
        }
        cardTurned(*card);
    });
}

// Shows the turned card at once and starts the two waits that revealCards needs: the server's list
// and a short pause.
void eliminateGmaeScene::cardTurned(const RewardCard& card)
{
    const int n = m_card.picked;
    // The turned card stands first, because the price is later read from the front of the list.
    // The other two are defaults until the answer replaces the list.
    m_card.list = {card.id, kDefaultSecondCard, kDefaultThirdCard};
    m_card.faceUp[n - 1] = makeFaceUp(card.id, n, n);
    if (m_card.faceUp[n - 1])
        m_card.faceUp[n - 1]->setVisible(true);
    m_card.faceDown[n - 1]->setVisible(false);
    if (auto* text = m_card.panel->getChildByName("chooseOneAward"))
        text->setVisible(false);
    std::weak_ptr<platform::Node> weak = shared_from_this();
    const int turned = card.id;
    game::progression::sendRequest(game::Proto::stage::getAllOveInfo, std::nullopt, [weak, this, turned](const game::Value& r, const std::string&) {
        if (weak.expired() || m_left || !m_card.panel)
            return;
        const game::Value* list = game::progression::resultList(r);
        // A missing result is passed on as an empty value, and the lambda lets the merge tell
        // which ids have a card.
        m_card.list = mergeCardList(turned, list ? *list : game::Value(), [](int id) { return cardById(id).has_value(); });
        // Set after a failed answer too, so the panel cannot get stuck waiting for the other two
        // cards.
        m_card.othersKnown = true;
        revealCards();
    });
    // Both waits call revealCards and the later one gets through: an answer after 0.2 s is shown
    // at 0.5 s, one after 2 s at 2 s.
    delay(kRevealDelay, [this] {
        m_card.delayDone = true;
        revealCards();
    });
}

// Builds a card's open side at the given place, hidden until the caller shows it. The panel owns
// the widget and the returned pointer only refers to it; null comes back for an unknown card, so
// callers test it.
platform::ui::Widget* eliminateGmaeScene::makeFaceUp(int cardId, int name, int place)
{
    const auto card = cardById(cardId);
    if (!card || !m_card.panel)
        return nullptr;
    auto face = platform::ui::Button::create("tex/common/battle/award_2.png");
    face->setName("award_bg" + std::to_string(name));
    face->setPosition(m_card.places[place - 1]);
    face->setVisible(false);
    const auto fs = face->getContentSize();
    auto icon = game::ui::createClickIcon(game::Value(card->itemId), true);
    icon->setPosition(fs.width / 2, fs.height / 2 + 10);
    face->addChild(icon, 1, "icon");
    auto count = game::ui::ttfLabel(24, "x" + std::to_string(card->count), platform::Vec2{0.5f, 0.5f});
    count->setPosition(fs.width / 2, fs.height / 2 - 50);
    face->addChild(count, 1, "num");
    // Loaded only to measure a star. If the picture is missing, the loop below stops at its first
    // round and the card shows none.
    auto first = game::ui::sprite("tex/common/battle/star.png");
    const float starW = first ? first->getContentSize().width : 20.0f;
    // Three stars of 20 px with gaps of 6 make a row of 72, so their centres lie at -26, 0 and 26
    // from the card's middle.
    const float row = card->stars * starW + std::max(0, card->stars - 1) * 6.0f;
    for (int i = 0; i < card->stars; ++i) {
        auto star = game::ui::sprite("tex/common/battle/star.png");
        if (!star)
            break;
        star->setAnchorPoint({0.5f, 0.5f});
        star->setPosition(fs.width / 2 - row / 2 + starW / 2 + i * (starW + 6.0f), fs.height - 25);
        face->addChild(star, 1);
    }
    m_card.panel->addChild(face, 2);
    return face.get();
}

void eliminateGmaeScene::revealCards()
{
    // Passes only when the pause is over and the list is known, and only once, so the second of
    // the two callers never builds the cards again.
    if (!m_card.delayDone || !m_card.othersKnown || m_card.revealed || !m_card.panel)
        return;
    m_card.revealed = true;
    playEffById("10031");
    const int n = m_card.picked;
    // Entry 0 is the turned card, so the other places are filled from entry 1. With card 2 turned
    // and the list 7, 8, 9, place 1 gets 8 and place 3 gets 9.
    std::size_t next = 1;
    for (int place = 1; place <= 3; ++place) {
        if (place == n)
            continue;
        if (next < m_card.list.size())
            m_card.faceUp[place - 1] = makeFaceUp(m_card.list[next], place, place);
        ++next;
    }
    std::weak_ptr<platform::Node> weak = shared_from_this();
    const auto cardSize = m_card.faceDown[2]->getContentSize();
    auto buy = platform::ui::Button::create("tex/common/button/button_gr_1.png");
    buy->setName("buyAll_bt");
    buy->setPosition(0, m_card.places[0].y - cardSize.height / 2 - 70);
    // Both buttons stay hidden until showAll, so the offer appears together with the cards it
    // covers.
    buy->setVisible(false);
    m_card.panel->addChild(buy, 3);
    auto close = platform::ui::Button::create("tex/common/button/x.png");
    close->setName("cardClose_bt");
    close->setPosition(m_card.places[2].x + cardSize.width / 2, m_card.places[2].y + cardSize.height / 2);
    close->setVisible(false);
    m_card.panel->addChild(close, 3);
    // The price is the turned card's, whatever the other two rows say.
    if (const auto turned = cardById(m_card.list.front())) {
        const auto bs = buy->getContentSize();
        std::string text;
        // For real money the text is the dollar price from the payment table; for a game currency
        // it is the amount next to the currency's icon.
        if (turned->realMoney()) {
            const game::Value pay = game::cfg.getInfoById(game::cfg.fileName.payment, game::Value(turned->payment.value_or(0)));
            text = "$" + game::toText(pay.value("Dollar", game::Value("")));
        } else {
            auto icon = game::ui::createClickIcon(game::Value(turned->currency), true);
            icon->setScale(0.7f);
            icon->setPosition(bs.width / 2 - 40, bs.height / 2);
            buy->addChild(icon, 1, "icon");
            text = std::to_string(static_cast<long long>(turned->amount));
        }
        auto price = game::ui::ttfLabel(26, text, platform::Vec2{0.5f, 0.5f});
        price->setPosition(bs.width / 2 + (turned->realMoney() ? 0 : 20), bs.height / 2);
        buy->addChild(price, 2, "price");
    }
    game::buttonClick(buy.get(), [weak, this](platform::ui::Widget&) {
        if (!weak.expired())
            buyCards();
    });
    game::buttonClick(close.get(), [weak, this](platform::ui::Widget&) {
        if (!weak.expired())
            closeCardChoice({});
    });
    // Runs at once or at the end of the move below. The panel is tested again, since it may have
    // been closed in between.
    auto showAll = [this] {
        if (!m_card.panel)
            return;
        for (auto* f : m_card.faceUp)
            if (f)
                f->setVisible(true);
        for (auto* d : m_card.faceDown)
            if (d)
                d->setVisible(false);
        for (const char* name : {"buyAll_bt", "cardClose_bt"})
            if (auto* b = m_card.panel->getChildByName(name))
                b->setVisible(true);
        Log::i("battle: cards %s shown", game::toText(game::Value(m_card.list)));
    };
    // The turned card is already on the left, so nothing has to move.
    if (n == 1) {
        showAll();
        return;
    }
    // The turned card goes to the left; the left card takes the turned card's place.
    if (m_card.faceUp[0])
        m_card.faceUp[0]->setPosition(m_card.places[n - 1]);
    // The array follows the places on screen. With card 3 turned, the left card's open side waits
    // hidden at place 3 while the turned card slides from place 3 to place 1.
    std::swap(m_card.faceUp[0], m_card.faceUp[n - 1]);
    if (m_card.faceUp[0])
        platform::runAction(*m_card.faceUp[0], platform::MoveTo::create(kRevealDelay, m_card.places[0]));
    // The left card's back slides to the turned card's old place at the same time. Its arrival
    // uncovers the rest, so the open side already waiting there takes over in the same spot.
    platform::runAction(*m_card.faceDown[0], platform::Sequence::create({platform::MoveTo::create(kRevealDelay, m_card.places[n - 1]),
        platform::CallFunc::create(showAll)}));
}

// Buys all three cards at the turned card's price. Real money goes through the shop and is
// finished by a later event; a game currency is settled right here.
void eliminateGmaeScene::buyCards()
{
    const auto turned = m_card.list.empty() ? std::nullopt : cardById(m_card.list.front());
    if (!turned || !m_card.panel)
        return;
    if (turned->realMoney()) {
        auto shop = game::shopData::getInstance();
        if (!shop->canPay())
            return;
        // One listener, replaced by a new tap; it outlives the panel (a purchase confirmed after
        // a close is still granted) and goes with the scene.
        auto bus = game::eventMgr::getInstance();
        if (m_card.payToken)
            bus->remove(*m_card.payToken);
        m_card.payToken = bus->add("fppaySeccess", [this](const game::EventArgs& args) {
            // The listener removes itself first, so one purchase event is handled once.
            if (m_card.payToken)
                game::eventMgr::getInstance()->remove(*m_card.payToken);
            m_card.payToken.reset();
            // The server says what the order granted; an order it had granted before grants
            // nothing more here.
            const game::Value* answer = args.get<game::Value>(0);
            std::vector<std::pair<int, long long>> granted;
            // Without a clear yes in the answer the list stays empty and nothing is added to the
            // bag.
            if (answer && answer->is_object() && answer->value("granted", false))
                granted = game::shopData::grantAnswered(*answer);
            Log::i("battle: paid cards granted %d pieces", static_cast<int>(granted.size()));
            // After a close the reward panel has already been made, so the purchase is granted
            // without opening it a second time.
            if (!m_left && m_card.panel)
                closeCardChoice(std::move(granted));
        });
        const game::Value pay = game::cfg.getInfoById(game::cfg.fileName.payment, game::Value(turned->payment.value_or(0)));
        shop->sendPayment(game::Value{{"act", "pay"}, {"count", "libao"}, {"type", game::shopData::kPayCards},
            {"val", pay.value("ProductId", game::Value(""))}, {"price", turned->amount}, {"id", turned->id}});
        return;
    }
    auto bag = game::knapsackData::getInstance();
    const auto amount = static_cast<long long>(turned->amount);
    // The balance is tested before anything is sent or granted; when it is short, the player is
    // told and the choice stays open.
    if (bag->getItemNumById(game::Value(turned->currency)) < amount) {
        game::ui::item_tips_supr(turned->currency);
        return;
    }
    // Sent without a callback: the cards and the price are booked in the bag right away, not when
    // an answer comes.
    game::progression::sendRequest(game::Proto::stage::buyOverturn);
    auto granted = grantCards();
    // The bag is given a change rather than a new total, hence the minus sign.
    bag->setItemNumById(game::Value(turned->currency), game::Value(-amount));
    closeCardChoice(std::move(granted));
}

// Puts every card of the list into the bag, the turned one included, and returns item and count of
// each for the reward panel. An id without a card is left out of both.
std::vector<std::pair<int, long long>> eliminateGmaeScene::grantCards()
{
    std::vector<std::pair<int, long long>> granted;
    auto bag = game::knapsackData::getInstance();
    for (int id : m_card.list)
        if (const auto card = cardById(id)) {
            bag->setItemNumById(game::Value(card->itemId), game::Value(card->count));
            granted.emplace_back(card->itemId, card->count);
        }
    return granted;
}

// The single way out of the choice, used by the close button, a failed turn and both kinds of
// purchase. The extras are what was bought and are empty in the other cases.
void eliminateGmaeScene::closeCardChoice(std::vector<std::pair<int, long long>> extras)
{
    // A second close finds no panel and returns, so the reward panel is made only once.
    if (!m_card.panel)
        return;
    // The pointers are dropped before the nodes are removed. They own nothing, and an answer or
    // timer that comes later sees the null panel and stops.
    m_card.panel = nullptr;
    m_card.faceDown = {};
    m_card.faceUp = {};
    // The panel and its mask are separate children of the scene, found by the names they were
    // added under; the cards and buttons go with the panel.
    for (const char* name : {"chooseAward", "chooseAward_mask"})
        if (auto* n = getChildByName(name))
            n->removeFromParent(true);
    createWinPanel(std::move(extras));
}

} // namespace battle
