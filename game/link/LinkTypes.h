#pragma once
// Types shared across the server link.
#include <functional>
#include <string>

#include "game/shell/ValueFwd.h"

namespace game {

/// A reply callback: called once with the reply body (the envelope) and the id's 3-digit text.
using ReplyCallback = std::function<void(const Value& somadata, const std::string& headData)>;

/// The 3-digit text of a message id or sequence number ("001", "150").
std::string threeDigits(int n);

} // namespace game
