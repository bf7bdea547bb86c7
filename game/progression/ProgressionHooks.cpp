/*
 * Routes the progression records' requests to a test sender when one is set, otherwise to the
 * link, and reads the reply envelopes that come back. The hooks and the sender sit in
 * function-local statics, made on first use, so setting one replaces it for all later callers.
 */
#include "game/progression/ProgressionHooks.h"

#include "game/shell/Value.h"

#include "game/link/ServerDataMgr.h"
#include "game/shell/Log.h"
#include "game/shell/Registry.h"
#include "game/shell/Utils.h"

namespace game::progression {
namespace {

HubHooks& hooksStore()
{
    static HubHooks hooks;
    return hooks;
}

Sender& senderStore()
{
    static Sender sender;
    return sender;
}

} // namespace

void setHubHooks(HubHooks hooks) { hooksStore() = std::move(hooks); }
const HubHooks& hubHooks() { return hooksStore(); }

void setSenderForTest(Sender sender) { senderStore() = std::move(sender); }

void sendRequest(int id, std::optional<Value> body, ReplyCallback callback, bool keep)
{
    if (senderStore()) {
        senderStore()(id, std::move(body), std::move(callback), keep);
        return;
    }
    if (!qz.G_net) {
        Log::i("request %d dropped: no server link", id);
        return;
    }
    qz.G_net->send(id, std::move(body), std::move(callback), true, keep);
}

bool canSend() { return senderStore() || qz.G_net; }

bool isSuccess(const Value& reply)
{
    if (!reply.is_object())
        return false;
    auto it = reply.find("retStatus");
    return it != reply.end() && readNumber(*it) == 1.0;
}

const Value& resultOf(const Value& reply)
{
    // A static null gives the function something to refer to when there is no result. Otherwise
    // the reference points into reply and must not outlive it.
    static const Value none;
    if (!reply.is_object())
        return none;
    auto it = reply.find("retResult");
    return it == reply.end() ? none : *it;
}

const Value* resultList(const Value& reply)
{
    if (!isSuccess(reply))
        return nullptr;
    const Value& list = resultOf(reply);
    return list.is_array() ? &list : nullptr;
}

std::optional<std::pair<long long, long long>> readIdCount(const Value& text)
{
    if (!text.is_string())
        return std::nullopt;
    // The text "5_20" gives the pair 5 and 20, while "5" and "5_20_1" are refused for their part
    // count.
    const auto parts = splitText(text.get_ref<const std::string&>(), '_');
    if (parts.size() != 2)
        return std::nullopt;
    const auto id = readInteger(Value(parts[0]));
    const auto count = readInteger(Value(parts[1]));
    if (!id || !count)
        return std::nullopt;
    return std::make_pair(*id, *count);
}

} // namespace game::progression
