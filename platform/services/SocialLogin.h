#pragma once
// The social platform's login: asks the player to log in and answers, on the main thread at a
// later input step, with the user id and an access token, or a failure. The token is a secret:
// never log it. The desktop build injects none.
#include "platform/services/RequestToken.h"

#include <functional>
#include <string>

namespace platform::services {

struct SocialLoginResult {
    bool ok = false;
    std::string userId;
    std::string accessToken; ///< secret: never logged or kept in plain storage
    std::string error;       ///< why it failed, for the log ("cancelled" when the player backed out)
};

class SocialLogin {
public:
    using Done = std::function<void(const SocialLoginResult& result)>;
    virtual ~SocialLogin() = default;

    [[nodiscard]] virtual RequestToken login(Done done) = 0;
    virtual void logout() = 0;
    virtual bool isLoggedIn() const = 0;
};

} // namespace platform::services
