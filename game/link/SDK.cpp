/*
 * Passes JSON payloads to the phone's native host and follows a store payment from request to
 * server confirmation. setData records a pay request and hands it over through callbackNolt; the
 * host's answer enters at callBackVex, where "1" stores the order and, after a delay, starts
 * confirmPayment. A server answer with retStatus 1 removes the stored order and sends the success
 * event on the bus. The social login runs beside this and leaves its user id and token for the
 * login body. Both share one BridgeState, while pending orders live in local storage.
 */
#include "game/link/SDK.h"

#include <list>
#include <utility>

#include "game/link/LinkLog.h"
#include "game/shell/TextIds.h"
#include "game/shell/Texts.h"
#include "game/link/LinkTimer.h"
#include "game/link/Proto.h"
#include "game/link/ServerDataMgr.h"
#include "game/shell/EventMgr.h"
#include "platform/services/NativeHost.h"
#include "platform/services/Services.h"
#include "platform/services/SocialLogin.h"
#include "platform/storage/Storage.h"

namespace game {

namespace {

constexpr float kAnswerDelay = 2.0f;

constexpr const char* kPendingKey = "pendingPayments";

struct BridgeState {
    Value lastPayment;
    std::string lastAccount;
    // Set once the host takes a pay payload; cleared by an answer other than "1", or by the
    // server's reply.
    bool payInFlight = false;
    std::list<platform::services::RequestToken> calls;
    std::list<LinkTimer> waits;
    platform::services::RequestToken socialLogin;
    std::string facebookUserId;
    std::string facebookToken;
};

BridgeState& state()
{
    static BridgeState s;
    return s;
}

void toast(const std::string& text)
{
    if (const auto& show = ServerDataMgr::hooks().toast)
        show(text);
    else
        linklog::i("toast: " + text);
}

/// Runs fn after the payment answer's delay, on the scheduler.
void afterDelay(std::function<void()> fn)
{
    // The list owns the timers, so a wait outlives this call; finished ones are swept out on the
    // next use.
    auto& waits = state().waits;
    waits.remove_if([](const LinkTimer& t) { return !t.isRunning(); });
    waits.emplace_back().startOnce(kAnswerDelay, std::move(fn));
}

Value readPending()
{
    // Parsing with exceptions off turns bad text into a discarded value, which fails the array
    // check below instead of throwing.
    Value list = Value::parse(platform::Storage::getInstance().getString(kPendingKey, "[]"), nullptr, false);
    if (!list.is_array()) {
        linklog::e("pending payments unreadable; kept as they are until the next payment");
        return Value::array();
    }
    return list;
}

void writePending(const Value& list) { platform::Storage::getInstance().setString(kPendingKey, list.dump()); }

/// The store took the money: the order is kept until the server grants it.
void keepPending(const Value& payload, const std::string& account)
{
    if (!payload.is_object() || !payload.contains("orderId"))
        return;
    Value list = readPending();
    // An order already in the list is not added again, so a repeated "1" for it leaves one entry.
    for (const Value& entry : list) {
        if (entry.value("orderId", Value()) == payload.at("orderId"))
            return;
    }
    list.push_back(Value{{"orderId", payload.at("orderId")}, {"account", account}, {"payload", payload}});
    writePending(list);
}

void confirmPayment()
{
    // Copied into the reply callback, so the order dropped there is the one confirmed here even if
    // another pay request has replaced lastPayment.
    const Value last = state().lastPayment;
    // Without a pay request the confirmation still goes out, as the empty table.
    Value body = last.is_object() && last.contains("id") ? Value{{"shopId", last.at("id")}} : Value::array();
    // A string key works only on an object, hence the check on body. A payload with id 7 and
    // orderId "A1" gives {"shopId": 7, "orderId": "A1"}.
    if (last.is_object() && last.contains("orderId") && body.is_object())
        body["orderId"] = last.at("orderId");
    ServerDataMgr::getInstance()->send(Proto::buy::shopBuy, std::move(body), [last](const Value& reply, const std::string&) {
        state().payInFlight = false;
        // Refused or given up: the order stays pending for the next login.
        if (!reply.is_object() || !reply.contains("retStatus") || readNumber(reply.at("retStatus")) != 1.0)
            return;
        // Done before the type check, so an order whose type has no event is forgotten too.
        if (last.is_object() && last.contains("orderId"))
            SDK::dropPending(last.at("orderId"));
        const Value& paid = state().lastPayment;
        if (!paid.is_object() || !paid.contains("type"))
            return;
        const auto event = SDK::successEvent(paid.at("type"));
        // The server's answer goes with the event, for grants the server decides.
        if (!event.empty() && G_event)
            G_event->send(event, reply.value("retResult", Value::object()));
    });
}

} // namespace

void SDK::setData(const Value& payload, const std::string& account)
{
    const bool pay = payload.is_object() && payload.contains("act") && payload.at("act") == "pay";
    if (pay) {
        state().lastPayment = payload;
        state().lastAccount = account;
    }
    if (!platform::services::Services::nativeHost())
        return; // the desktop build has no host to tell
    // Text goes out unchanged, because dump() would add quotes and escapes to it.
    const bool handed = callbackNolt(payload.is_string() ? payload.get<std::string>() : payload.dump());
    if (pay && handed)
        state().payInFlight = true;
}

bool SDK::payInFlight() { return state().payInFlight; }

Value SDK::pendingPayments() { return readPending(); }

void SDK::dropPending(const Value& orderId)
{
    Value list = readPending();
    Value kept = Value::array();
    for (Value& entry : list) {
        if (entry.value("orderId", Value()) != orderId)
            kept.push_back(std::move(entry));
    }
    // Moving entries out does not change list's size, so the sizes differ only if an order was
    // dropped. Without a match nothing is written, which also leaves unreadable stored text alone.
    if (kept.size() != list.size())
        writePending(kept);
}

bool SDK::callbackNolt(const std::string& text)
{
    auto* host = platform::services::Services::nativeHost();
    if (!host)
        return false;
    auto& calls = state().calls;
    calls.remove_if([](const platform::services::RequestToken& t) { return !t.isPending(); });
    auto call = host->sendVex(text, [](const std::string& result) { callBackVex(result); });
    if (!call.ok) {
        linklog::e("sendVex failed: " + call.message);
        return false;
    }
    linklog::d("sendVex returned " + call.message);
    calls.push_back(std::move(call.token));
    return true;
}

void SDK::callBackVex(const std::string& result)
{
    linklog::i("pay result " + result);
    if (result == "1") {
        // Stored before the wait begins; payInFlight stays set until the server's answer reaches
        // confirmPayment's callback.
        keepPending(state().lastPayment, state().lastAccount);
        afterDelay(confirmPayment);
        return;
    }
    // Any other answer ends the payment at once and only the message waits. An unknown answer
    // shows none.
    state().payInFlight = false;
    if (result == "2")
        afterDelay([] { toast(shownText(textId::paymentFailed)); });
    else if (result == "3")
        afterDelay([] { toast(shownText(textId::paymentUnavailable)); });
}

// A type that readNumber cannot read and a number other than 1, 2, 3 or 4 both give empty text, on
// which confirmPayment sends no event.
std::string SDK::successEvent(const Value& type)
{
    const auto number = readNumber(type);
    if (!number)
        return {};
    if (*number == 1)
        return "zspaySeccess";
    if (*number == 2)
        return "fppaySeccess";
    if (*number == 3)
        return "paySeccess";
    if (*number == 4)
        return "itpaySeccess";
    return {};
}

const Value& SDK::getLastPayment()
{
    return state().lastPayment;
}

void SDK::onFacebookEvent(const std::string& name, const std::string& data, bool ok)
{
    toast(name + data + (ok ? "true" : "false"));
    if (name == "permission") {
        if (data == "success" && G_event)
            G_event->send("loginSeccess");
        return;
    }
    if (name != "login" && name != "api" && name != "share" && name != "friend" && name != "userInfo")
        linklog::i("unknown social login event " + name);
}

bool SDK::hasSocialLogin()
{
    return platform::services::Services::socialLogin() != nullptr;
}

void SDK::facebookLogin()
{
    auto* social = platform::services::Services::socialLogin();
    if (!social) {
        linklog::i("no social login on this build");
        return;
    }
    state().socialLogin = social->login([](const platform::services::SocialLoginResult& result) {
        // A failed login leaves the id and token of an earlier success in place.
        if (result.ok) {
            state().facebookUserId = result.userId;
            // A secret: kept in memory for the login body only, never logged or stored.
            state().facebookToken = result.accessToken;
        }
        // Called after the id and token are stored, so a "loginSeccess" listener can already read
        // them.
        onFacebookEvent("permission", result.ok ? "success" : result.error, result.ok);
    });
}

const std::string& SDK::getFacebookUserId()
{
    return state().facebookUserId;
}

const std::string& SDK::getFacebookToken()
{
    return state().facebookToken;
}

void SDK::resetForTest()
{
    state() = BridgeState();
}

} // namespace game
