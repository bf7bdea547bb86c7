/*
 * Wraps outcomes in status maps and reads single fields from an optional body through the rows
 * helpers, which hold the parsing rules.
 */
#include "server/Replies.h"

#include "server/DesignRows.h"

namespace server {

game::codec::Value okReply(game::codec::Value result)
{
    game::codec::Value reply = {{"retStatus", 1}};
    // Null means no result, so a caller cannot send an explicit null retResult.
    if (!result.is_null())
        reply["retResult"] = std::move(result);
    return reply;
}

game::codec::Value failReply(const std::string& message) { return {{"retStatus", 0}, {"retMsg", message}}; }

std::optional<std::int64_t> bodyField(const std::optional<game::codec::Value>& body, const char* key)
{
    // The test comes first because dereferencing an empty optional is undefined.
    return body ? rows::field(*body, key) : std::nullopt;
}

std::optional<std::string> storeOrderId(const std::optional<game::codec::Value>& body)
{
    constexpr std::size_t kOrderIdChars = 128;
    return body ? rows::boundedText(*body, "orderId", kOrderIdChars) : std::nullopt;
}

} // namespace server
