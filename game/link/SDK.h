#pragma once
// The bridge to the phone's native host: reports (exit, stage won, tutorial steps, adverts) and
// store payments go out as JSON payloads by `act` through the host's sendVex. A payment the
// host answers "1" is confirmed to the server 2 s later and announced by its success event,
// which carries the server's answer (retResult) as its one argument.
// With no host injected (the desktop build) nothing is sent and no payment completes.
#include <string>

#include "game/link/LinkTypes.h"

namespace game {

class SDK {
public:
    /// A map is sent as JSON text, a text as it is; a map with act "pay" becomes the last payment,
    /// kept with the account that pays (not sent) so an unconfirmed payment stays that account's.
    static void setData(const Value& payload, const std::string& account = {});
    /// Hands one text to the host with callBackVex as its answer; false when there is no host
    /// or it refused the call.
    static bool callbackNolt(const std::string& text);
    /// The host's answer to a payment: "1" paid, "2" failed, "3" no account or region.
    static void callBackVex(const std::string& result);

    /// The social login listener: a permission result of "success" sends "loginSeccess".
    static void onFacebookEvent(const std::string& name, const std::string& data, bool ok);
    /// Starts the social login; its result comes back through onFacebookEvent.
    static void facebookLogin();
    /// Whether this build offers the social login (the desktop build does not).
    static bool hasSocialLogin();
    /// The social platform's user id of the last successful login (empty when none).
    static const std::string& getFacebookUserId();
    /// The access token of that login, for the server to check (kept in memory only, never logged).
    static const std::string& getFacebookToken();

    /// The payload of the last pay request (null before any).
    static const Value& getLastPayment();
    /// The success event of a pay type ("zspaySeccess" for 1 ...); empty for another type.
    static std::string successEvent(const Value& type);

    /// True from a pay payload handed to the host until the store's answer, or, after "1", until
    /// the server's answer to its confirmation: one real-money purchase at a time.
    static bool payInFlight();

    /// Store payments the server has not confirmed yet, kept in local storage from the store's
    /// "1" on (so a game stopped before the confirmation still has them): each {orderId,
    /// account, payload}. Only payloads that carry an orderId are kept.
    static Value pendingPayments();
    /// Forgets a pending payment once the server has answered it.
    static void dropPending(const Value& orderId);

    /// Test-only: forgets the last payment and cancels waits and host calls in flight.
    static void resetForTest();
};

} // namespace game
