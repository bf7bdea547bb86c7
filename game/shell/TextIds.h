#pragma once
// Ids in the translation table of the texts the game shows outside the named keys: the login's
// notices, the link's and the store's toasts, the hub's offline line, the guest's log-out
// question. Shown through shownText, so the English game shows English.
#include <string>

namespace game::textId {

inline constexpr long long connecting = 39901;
inline constexpr long long connectFailedOffline = 39902;
inline constexpr long long loginFailed = 39903;
inline constexpr long long cannotKeepData = 39904;
inline constexpr long long timeLeft = 39905;
inline constexpr long long reconnectFailed = 39906;
inline constexpr long long paymentFailed = 39907;
inline constexpr long long paymentUnavailable = 39908;
inline constexpr long long offlineHub = 39909;
inline constexpr long long guestLogoutQuestion = 39910;

inline constexpr long long all[] = {connecting,     connectFailedOffline, loginFailed,     cannotKeepData,
                                    timeLeft,       reconnectFailed,      paymentFailed,   paymentUnavailable,
                                    offlineHub,     guestLogoutQuestion};

} // namespace game::textId
