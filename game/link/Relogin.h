#pragma once
// The login sent again after a reconnection, of the kind the player logged in with: the stored
// guest account ("loginType" "1"), or the social login's user id ("2"). The hub's reconnection
// hook sends it. Nothing it sends or receives is logged: both carry credentials.
#include "game/link/LinkTypes.h"

namespace game {

void sendRelogin(ReplyCallback callback);

} // namespace game
