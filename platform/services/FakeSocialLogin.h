#pragma once
// A social login for tests: answers at once (queued), later on demand, or never.
#include "platform/services/SocialLogin.h"

#include <optional>
#include <vector>

namespace platform::services {

class FakeSocialLogin : public SocialLogin {
public:
    [[nodiscard]] RequestToken login(Done done) override;
    void logout() override;
    bool isLoggedIn() const override { return m_loggedIn; }

    /// Later logins are answered with this at the next input step; nullopt: wait for finish().
    void setAutoResult(std::optional<SocialLoginResult> result) { m_auto = std::move(result); }
    /// Answers the oldest waiting login; false when none waits.
    bool finish(SocialLoginResult result);

    std::size_t getLoginCalls() const { return m_loginCalls; }
    std::size_t getLogoutCalls() const { return m_logoutCalls; }

private:
    void answer(AnswerChannel& channel, Done done, SocialLoginResult result);

    struct Waiting {
        AnswerChannel channel;
        Done done;
    };
    std::vector<Waiting> m_waiting;
    std::optional<SocialLoginResult> m_auto;
    bool m_loggedIn = false;
    std::size_t m_loginCalls = 0;
    std::size_t m_logoutCalls = 0;
};

} // namespace platform::services
