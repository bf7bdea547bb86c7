#pragma once
// The bodies of the two logins (guest 120, social 122), built in one place for the login scene
// and the re-login. Both carry `piRun`, a random id of this run of the game, so the server can
// tell a resend of this run from a request of an earlier run that reused the same sequence
// number. The social body carries the login service's token (`piToken`) for the server to check.
// These bodies hold credentials: never log them.
#include <string>

#include "game/shell/ValueFwd.h"

namespace game {

Value guestLoginBody(const std::string& account, const std::string& password);
Value socialLoginBody();
/// The run id: 16 hex digits, drawn once per process.
const std::string& loginRunId();

} // namespace game
