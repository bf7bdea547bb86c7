#pragma once
// The mailbox's server state and the hub's mail badge. This is its start: the list request and
// its reply; reading and claiming mail build on it.
#include "game/shell/Singleton.h"
#include "game/shell/Value.h"

namespace game {

class mailData : public KeptInstance<mailData> {
public:
    /// Sends Proto.Mail.info (500); the reply sends "setMailTips" with whether mail waits.
    void initServerData();

    /// The mails of the last successful reply (an array; empty before one).
    Value mails = Value::array();
};

} // namespace game
