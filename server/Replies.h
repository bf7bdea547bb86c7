#pragma once
// The reply bodies every service answers with, and reading fields of a request body.
#include <cstdint>
#include <optional>
#include <string>

#include "codec/Value.h"

namespace server {

/// {retStatus = 1} with retResult when given.
game::codec::Value okReply(game::codec::Value result = nullptr);
/// {retStatus = 0, retMsg = message}.
game::codec::Value failReply(const std::string& message);
/// A whole-number field of the body (a number or a numeric text); nothing without a body.
std::optional<std::int64_t> bodyField(const std::optional<game::codec::Value>& body, const char* key);
/// The orderId of a store payment's confirmation (700): 1 to 128 characters of UTF-8.
std::optional<std::string> storeOrderId(const std::optional<game::codec::Value>& body);

} // namespace server
