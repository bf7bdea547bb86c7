#pragma once
// The table of handlers for messages the server sends unasked (`qz.G_mvc`). The game registers
// none today; the reply dispatcher consults it when no callback waits for a reply's id.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "game/link/LinkTypes.h"
#include "game/shell/Singleton.h"

namespace game::net {

/// Same name as the event bus class by design; always reached through its holder, qz.G_mvc.
class eventMgr : public KeptInstance<eventMgr> {
public:
    using Handler = std::function<void(const std::string& headData, const Value& somadata)>;


    void init() {}

    std::map<std::string, Handler> EventReceiveList;
};

} // namespace game::net
