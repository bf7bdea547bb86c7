#pragma once
// The reply bodies every service answers with, and reading fields of a request body.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace server {

/// {retStatus = 1} with retResult when given.
nlohmann::json okReply(nlohmann::json result = nullptr);
/// {retStatus = 0, retMsg = message}.
nlohmann::json failReply(const std::string& message);
/// A whole-number field of the body (a number or a numeric text); nothing without a body.
std::optional<std::int64_t> bodyField(const std::optional<nlohmann::json>& body, const char* key);
/// The orderId of a store payment's confirmation (700): 1 to 128 characters of UTF-8.
std::optional<std::string> storeOrderId(const std::optional<nlohmann::json>& body);

} // namespace server
