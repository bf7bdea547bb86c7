#pragma once
// The reply bodies every service answers with, and reading a whole-number field of a request body.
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

} // namespace server
