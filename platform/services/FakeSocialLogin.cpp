/*
 * Answers logins through a queued callback, either at once from m_auto or when finish takes the
 * oldest waiting one. Both paths go through answer, which also updates the login state.
 */
#include "platform/services/FakeSocialLogin.h"

namespace platform::services {

RequestToken FakeSocialLogin::login(Done done)
{
    ++m_loginCalls;
    auto [token, channel] = AnswerChannel::open();
    if (m_auto)
        answer(channel, std::move(done), *m_auto);
    else
        m_waiting.push_back({std::move(channel), std::move(done)});
    return std::move(token);
}

void FakeSocialLogin::logout()
{
    ++m_logoutCalls;
    m_loggedIn = false;
}

bool FakeSocialLogin::finish(SocialLoginResult result)
{
    if (m_waiting.empty())
        return false;
    Waiting waiting = std::move(m_waiting.front());
    m_waiting.erase(m_waiting.begin());
    answer(waiting.channel, std::move(waiting.done), std::move(result));
    return true;
}

void FakeSocialLogin::answer(AnswerChannel& channel, Done done, SocialLoginResult result)
{
    // Changes at once, before the callback runs. A failed login does not end an earlier session:
    // true || false stays true, and only logout clears it.
    m_loggedIn = m_loggedIn || result.ok;
    channel.post([done = std::move(done), result = std::move(result)] {
        if (done)
            done(result);
    });
}

} // namespace platform::services
