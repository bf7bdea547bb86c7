#pragma once
// The phone's native host: one static entry point taking a JSON text, with a callback through
// which the host answers later (payments: "1" paid, "2" failed, "3" no account or region).
// Answers are delivered on the main thread at the next input step, never inside sendVex.
// The desktop build injects no host: the game then makes no native call at all.
#include "platform/services/RequestToken.h"

#include <functional>
#include <string>
#include <string_view>

namespace platform::services {

struct NativeCall {
    RequestToken token;
    /// False when the bridge refused the call; no answer will come then.
    bool ok = false;
    /// The value the host returned when ok, else the bridge's error; for the log.
    std::string message;
};

class NativeHost {
public:
    using Answer = std::function<void(const std::string& result)>;
    virtual ~NativeHost() = default;

    /// Hands the JSON text to the host. The answer, if the host gives one, runs later unless
    /// the token was cancelled or dropped first.
    [[nodiscard]] virtual NativeCall sendVex(std::string_view json, Answer onAnswer) = 0;
};

} // namespace platform::services
