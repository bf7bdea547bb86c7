/*
 * Sells offers by two paths that meet in the same grant functions. A currency offer is checked,
 * reported and charged in buyDis, and the bag gets the goods within the same call. A real-money
 * offer becomes a pay request that carries what is needed to grant it later; the native bridge
 * takes it, and grantPaid reads the goods back from that payload. That happens either on the
 * success event buyRMB listens for or, after a login, in confirmPending once the server reports
 * the order as granted.
 */
#include "game/progression/shopData.h"

#include <limits>

#include "game/link/Proto.h"
#include "game/link/SDK.h"
#include "game/progression/ProgressionHooks.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/shell/Constants.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Log.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/WireNumber.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/UiKit.h"

namespace game {
namespace {

constexpr const char* kBought = "购买成功";
constexpr const char* kPayWait = "正在支付，请稍候";

knapsackData& bag() { return *knapsackData::getInstance(); }

// -1 stands for no limit, and a missing or unreadable limit counts as that too.
long long limitOf(const Value& row) { return readInteger(row.value("limit", Value(-1))).value_or(-1); }

// Until the player-info reply has set the account text, the id field's own text stands in for it.
// Order ids and the match of pending payments both use this value.
std::string account()
{
    auto p = player::getInstance();
    return p->account ? *p->account : toText(p->id);
}

/// The amount of a "currency_amount" price as a number (real-money amounts have cents).
Value priceAmount(const Value& row)
{
    const Value price = row.value("Price", Value());
    if (!price.is_string())
        return Value();
    // The price must split into exactly two parts: "1_4.99" gives 4.99, while text without an
    // underscore gives a null value.
    const auto parts = splitText(price.get_ref<const std::string&>(), '_');
    if (parts.size() != 2)
        return Value();
    const auto n = readNumber(std::string_view(parts[1]));
    return n ? Value(*n) : Value();
}

} // namespace

void shopData::initServerData()
{
    // The reply's content is ignored; its arrival is only the signal to go on. The instance is
    // looked up at that moment, so the callback holds no pointer to the shop.
    progression::sendRequest(Proto::buy::shopInfo, std::nullopt, [](const Value&, const std::string&) {
        if (auto shop = peekInstance())
            shop->confirmPending();
    });
}

void shopData::confirmPending()
{
    const std::string me = account();
    for (const Value& entry : SDK::pendingPayments()) {
        // Payments of other accounts on this device stay pending until their own account logs in.
        if (entry.value("account", Value("")) != me)
            continue;
        const Value payload = entry.value("payload", Value::object());
        const Value orderId = entry.value("orderId", Value());
        Log::i("pending payment %s confirmed again", toText(orderId));
        // The payload and order id are captured by value because the reply comes after this loop
        // and its entries are gone.
        progression::sendRequest(Proto::buy::shopBuy, Value{{"shopId", payload.value("id", Value())}, {"orderId", orderId}},
            [payload, orderId](const Value& reply, const std::string&) {
                if (!progression::isSuccess(reply))
                    return; // still pending: tried again at the next login
                // Dropped on every successful answer, granted or not, and before the grant, so the
                // next login does not confirm the same order again.
                SDK::dropPending(orderId);
                // An order the server had granted before (its answer lost) is in the state the
                // login fetched already.
                const Value& result = progression::resultOf(reply);
                if (result.is_object() && result.value("granted", false))
                    getInstance()->grantPaid(payload, result);
            });
    }
}

bool shopData::isRealMoney(const Value& row)
{
    const Value payment = row.value("Payment", Value());
    // A null or empty-text Payment marks a currency offer; any other value, a number included,
    // means real money.
    return !payment.is_null() && !(payment.is_string() && payment.get_ref<const std::string&>().empty());
}

int shopData::getLimit(const Value& offerId) const
{
    const auto id = readInteger(offerId);
    auto it = id ? buyLimitList.find(*id) : buyLimitList.end();
    return it == buyLimitList.end() ? 0 : it->second;
}

bool shopData::buyDis(const Value& row)
{
    const Value id = row.value("Id", Value());
    const long long limit = limitOf(row);
    // With a limit of 3 and 3 bought, 3 - 3 leaves 0 and the offer is refused. The limit comes
    // before the price, so a used-up offer never shows the missing-currency tip.
    if (limit != -1 && limit - getLimit(id) <= 0) {
        ui::tipsBan("购买次数不足");
        return false;
    }
    if (isRealMoney(row))
        return false;
    const auto price = progression::readIdCount(row.value("Price", Value()));
    if (!price) {
        Log::e("shop offer %s has no price", toText(id));
        return false;
    }
    // Holding exactly the price is enough.
    if (price->second > bag().getItemNumById(price->first)) {
        ui::item_tips_supr(static_cast<int>(price->first));
        return false;
    }
    progression::sendRequest(Proto::buy::shopBuy, Value{{"shopId", id}});
    // The charge is a negative grant made at once, without waiting for the reply to the request
    // above.
    bag().setItemNumById(price->first, -price->second);
    // Only offers with a limit are counted, so getLimit stays 0 for the unlimited ones.
    if (limit != -1)
        ++buyLimitList[readInteger(id).value_or(0)];
    return true;
}

void shopData::grantPiece(long long itemId, long long count)
{
    if (bag().isLimitItem(itemId)) {
        // One call per unit gives each its own running time: a count of 3 makes three grants of 1.
        // A count of 0 or less still grants one.
        for (long long k = 0; k < std::max<long long>(1, count); ++k)
            bag().setItemNumById(itemId, 1, C_::gameParameter::limitItemTim);
        return;
    }
    bag().setItemNumById(itemId, count);
}

bool shopData::buyItem(const Value& row)
{
    if (!buyDis(row))
        return false;
    buyItemRMB(row);
    return true;
}

void shopData::buyItemRMB(const Value& row)
{
    if (const auto piece = progression::readIdCount(row.value("Content", Value())))
        grantPiece(piece->first, piece->second);
    ui::tipsBan(kBought);
}

namespace {
/// Grants a package's pieces in order; false (and "购买异常") when the package row is missing.
bool grantPackage(const Value& row)
{
    const Value& gift = cfg.getInfoById(cfg.fileName.giftPackage, row.value("Content", Value()));
    if (!gift.is_object() || gift.empty()) {
        ui::tipsBan("购买异常");
        return false;
    }
    Value shown = Value::array();
    const Value content = gift.value("Content", Value(""));
    // Pieces are "id_count" joined by "|". One that cannot be read is skipped and also left out of
    // the reward panel.
    for (const auto& entry : splitText(toText(content), '|')) {
        const auto piece = progression::readIdCount(Value(entry));
        if (!piece)
            continue;
        shopData::grantPiece(piece->first, piece->second);
        shown.push_back(Value{{"id", piece->first}, {"num", piece->second}});
    }
    ui::getAwardPanle(shown);
    return true;
}
} // namespace

bool shopData::buyPackage(const Value& row)
{
    // The package row is looked up only after buyDis has charged the price.
    return buyDis(row) && grantPackage(row);
}

void shopData::buyPackageRMB(const Value& row)
{
    ui::tipsBan(kBought);
    grantPackage(row);
}

std::string shopData::nextOrderId()
{
    // The counter keeps apart orders made at the same clock value. It starts at 0 again with a new
    // shop object, where the clock value tells the orders apart.
    return account() + "-" + std::to_string(get_curtimes()) + "-" + std::to_string(++m_orders);
}

Value shopData::payRequest(const Value& row, int payType)
{
    const Value& payment = cfg.getInfoById(cfg.fileName.payment, row.value("Payment", Value()));
    Value pay = {{"act", "pay"}, {"type", payType}, {"val", payment.value("ProductId", Value(""))},
                 {"id", row.value("Id", Value())}, {"orderId", nextOrderId()}};
    // The diamond request names its goods directly in payid and count, while the other types carry
    // the whole offer row in data. grantPaid reads the same keys, so both sides must change
    // together.
    if (payType == kPayDiamond) {
        const auto piece = progression::readIdCount(row.value("Content", Value()));
        pay["payid"] = piece ? Value(piece->first) : Value();
        pay["count"] = piece ? Value(piece->second) : Value();
        pay["price"] = payment.value("Dollar", Value());
        pay["paymentId"] = row.value("Payment", Value());
    } else {
        pay["count"] = payType == kPayPackage ? "1" : "";
        pay["price"] = priceAmount(row);
        pay["data"] = row;
    }
    return pay;
}

std::vector<std::pair<int, long long>> shopData::grantAnswered(const Value& answer)
{
    std::vector<std::pair<int, long long>> granted;
    const Value cards = answer.is_object() ? answer.value("cards", Value()) : Value();
    if (!cards.is_array())
        return granted;
    for (const Value& piece : cards) {
        // A count the bag cannot hold is refused here, so the reward panel never lists a grant
        // the bag did not make.
        const auto id = wire::integerField(piece, "id", 1, std::numeric_limits<int>::max());
        // The range is 1 to 998001 (999 times 999), so a count of 0 is refused as well.
        const auto num = wire::integerField(piece, "num", 1, knapsackData::kMaxHeld);
        if (!id || !num || bag().getAllItemCfgById(Value(*id)).empty()) {
            Log::e("a paid card %s names no item; skipped", piece.dump());
            continue;
        }
        bag().setItemNumById(Value(*id), Value(*num));
        granted.emplace_back(static_cast<int>(*id), *num);
    }
    return granted;
}

void shopData::grantPaid(const Value& payload, const Value& answer)
{
    // A missing or unreadable type becomes 0, which matches no pay type and ends in the log line.
    const int type = static_cast<int>(readInteger(payload.value("type", Value())).value_or(0));
    const Value row = payload.value("data", Value::object());
    if (type == kPayDiamond) {
        const auto id = readInteger(payload.value("payid", Value()));
        const auto count = readInteger(payload.value("count", Value()));
        if (id && count)
            bag().setItemNumById(*id, *count);
        // A diamond offer may carry an extra piece in Give. It is not part of the payload, so it
        // is read from the current shop table by the offer id.
        const Value& offer = cfg.getInfoById(cfg.fileName.shopConfig, payload.value("id", Value()));
        if (const auto give = progression::readIdCount(offer.value("Give", Value())))
            bag().setItemNumById(give->first, give->second);
    } else if (type == kPayPackage) {
        buyPackageRMB(row);
    } else if (type == kPayItem) {
        buyItemRMB(row);
    } else if (type == kPayCards) {
        grantAnswered(answer);
    } else {
        Log::e("a confirmed payment of type %d has no grant here", type);
    }
}

bool shopData::canPay() const
{
    if (!SDK::payInFlight())
        return true;
    ui::tipsBan(kPayWait);
    return false;
}

// Replaces any orderId already in the request. It neither asks canPay nor installs a success
// handler; both stay with the caller.
void shopData::sendPayment(Value pay)
{
    pay["orderId"] = nextOrderId();
    SDK::setData(pay, account());
}

void shopData::buyRMB(const Value& row, int payType)
{
    if (!canPay())
        return;
    // Built once, so the handler and the bridge share one request and one orderId.
    const Value pay = payRequest(row, payType);
    const std::string event = SDK::successEvent(payType);
    if (G_event && !event.empty()) {
        // One handler per type: a newer request of the type replaces the one an earlier left.
        G_event->delelEvent(event);
        // The flag is shared by all copies of the handler and set before the grant, so an event
        // that fires twice, even during the grant, pays out once.
        auto used = std::make_shared<bool>(false);
        G_event->add(event, [pay, used](const EventArgs&) {
            if (*used)
                return;
            *used = true;
            getInstance()->grantPaid(pay);
        });
    }
    SDK::setData(pay, account());
}

} // namespace game
