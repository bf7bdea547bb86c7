#pragma once
// Reading the reply envelope the link delivers: retStatus 1 is a success, retResult the payload.
#include <optional>
#include <string>

#include "game/link/LinkTypes.h"
#include "game/link/ServerDataMgr.h"
#include "game/shell/Registry.h"
#include "game/shell/Value.h"

namespace game::events {

inline bool isSuccess(const Value& reply)
{
    if (!reply.is_object())
        return false;
    auto it = reply.find("retStatus");
    return it != reply.end() && it->is_number() && it->get<double>() == 1.0;
}

/// The turntable's rule: any number but 0 in `retStatus` is success.
inline bool isNotFailure(const Value& reply)
{
    if (!reply.is_object())
        return false;
    auto it = reply.find("retStatus");
    return it != reply.end() && it->is_number() && it->get<double>() != 0.0;
}

inline const Value& result(const Value& reply)
{
    static const Value none;
    if (!reply.is_object())
        return none;
    auto it = reply.find("retResult");
    return it == reply.end() ? none : *it;
}

/// A name field of a reply or a table row: the text, a number written out, else empty.
inline std::string textOf(const Value& v)
{
    if (v.is_string())
        return v.get<std::string>();
    return v.is_number() ? v.dump() : std::string();
}

/// Sends a request with no body through qz.G_net; nothing before the link exists.
inline void request(int id, ReplyCallback callback = {})
{
    if (qz.G_net)
        qz.G_net->send(id, std::nullopt, std::move(callback));
}

/// Sends a request with a body through qz.G_net; nothing before the link exists.
inline void request(int id, Value body, ReplyCallback callback = {})
{
    if (qz.G_net)
        qz.G_net->send(id, std::move(body), std::move(callback));
}

} // namespace game::events
