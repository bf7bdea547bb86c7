#pragma once
// shopData: the rules behind the shops. Currency offers are checked (purchase limit per app run,
// price) and charged here, then granted through the bag; real-money offers go to the phone's
// store through the native bridge and are granted when the server confirms the payment. A
// payment the server has not confirmed stays pending on the device (the bridge keeps it) and is
// confirmed again after the next login, granted once. Lives for the whole run.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/shell/Singleton.h"
#include "game/shell/Value.h"

namespace game {

class shopData : public KeptInstance<shopData> {
public:
    /// Pay types of the store payloads: the success event each is announced by.
    static constexpr int kPayDiamond = 1;
    static constexpr int kPayCards = 2;
    static constexpr int kPayPackage = 3;
    static constexpr int kPayItem = 4;

    /// 702; its reply (whatever it holds) sends the confirmations of the payments still pending
    /// for this player, after the player's own state has been asked for.
    void initServerData();
    void confirmPending();

    /// A row with a Payment is sold for real money.
    static bool isRealMoney(const Value& row);

    /// Currency purchases of the offer in this run; 0 when none.
    int getLimit(const Value& offerId) const;
    /// The currency payment: limit, then price; reports (700) and charges. False for a
    /// real-money offer and for every refusal (with its toast).
    bool buyDis(const Value& row);
    bool buyItem(const Value& row);
    /// True when paid and granted; a missing package row keeps the price and shows "购买异常".
    bool buyPackage(const Value& row);
    void buyItemRMB(const Value& row);
    void buyPackageRMB(const Value& row);

    /// Starts the real-money purchase of the row with a pay type: installs its success handler
    /// and hands the pay request to the bridge. While another payment awaits the store or the
    /// server, only a wait toast shows.
    void buyRMB(const Value& row, int payType);
    /// False, with the wait toast, while another payment awaits the store or the server.
    bool canPay() const;
    /// Hands a pay request built elsewhere to the bridge, with an orderId of its own.
    void sendPayment(Value pay);

    /// Grants one piece: a time-limited item as count single stacks of 86,400 s each.
    static void grantPiece(long long itemId, long long count);
    /// Grants what a confirmed pay payload paid for, by its type; the card choice's cards are
    /// what the server's answer lists.
    void grantPaid(const Value& payload, const Value& answer = Value::object());
    /// Grants each {id, num} of the answer's "cards" (a piece naming no item is skipped, logged);
    /// the pieces granted.
    static std::vector<std::pair<int, long long>> grantAnswered(const Value& answer);

    /// The pay request the bridge gets for a row (an orderId of its own included).
    Value payRequest(const Value& row, int payType);

    std::map<long long, int> buyLimitList;

private:
    std::string nextOrderId();
    int m_orders = 0;
};

} // namespace game
