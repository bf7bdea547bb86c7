#pragma once
// The link's log lines. Messages are plain text built by the caller; nothing is a format.
// Bodies are never passed here: requests and replies may carry credentials.
#include <string_view>

namespace game::linklog {

void d(std::string_view message);
void i(std::string_view message);
void e(std::string_view message);

} // namespace game::linklog
