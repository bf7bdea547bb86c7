#pragma once
// The daily sign-in's server state: which days are signed and whether today is. This is its
// start; signing in and the calendar build on it.
#include <optional>

#include "game/shell/Singleton.h"
#include "game/shell/Value.h"

namespace game {

class signInData : public KeptInstance<signInData> {
public:
    /// Sends Proto.SignIn.signInInfo (600), then Proto.SignIn.isSignIn (603). A 603 reply of
    /// "true" marks today signed; otherwise the hub's badge is set with "setSignInTips" true.
    void initServerData();

    /// True once the server said today is signed (or the player signed); absent until then.
    std::optional<bool> getisAlrSignIn() const { return m_alrSignIn; }
    void setAlrSignIn(bool signedToday) { m_alrSignIn = signedToday; }

    /// The 600 reply's retResult (signInfo, leftMendTimes); null before one.
    Value signInfo;

private:
    std::optional<bool> m_alrSignIn;
};

} // namespace game
