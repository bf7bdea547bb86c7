/*
 * Token and channel share one state object with two flags: the token's side sets cancelled,
 * delivery on the main queue sets finished, and a queued answer tests both just before it runs.
 */
#include "platform/services/RequestToken.h"

#include "platform/core/MainQueue.h"

namespace platform::services {

RequestToken& RequestToken::operator=(RequestToken&& other) noexcept
{
    if (this != &other) {
        // The request held so far is cancelled first, or its answer could still arrive with no
        // token left to stop it.
        cancel();
        m_state = std::move(other.m_state);
    }
    return *this;
}

void RequestToken::cancel()
{
    if (m_state && !m_state->finished)
        m_state->cancelled = true;
    m_state.reset();
}

bool RequestToken::isPending() const
{
    return m_state && !m_state->cancelled && !m_state->finished;
}

std::pair<RequestToken, AnswerChannel> AnswerChannel::open()
{
    auto state = std::make_shared<detail::RequestState>();
    return {RequestToken(state), AnswerChannel(state)};
}

void AnswerChannel::post(std::function<void()> fn, bool last, std::string what) const
{
    MainQueue::instance().post(
        [state = m_state, fn = std::move(fn), last] {
            if (!state || state->cancelled || state->finished)
                return;
            // Set before fn runs, so isPending() is already false inside the callback.
            if (last)
                state->finished = true;
            fn();
        },
        std::move(what));
}

bool AnswerChannel::isCancelled() const
{
    return !m_state || m_state->cancelled;
}

} // namespace platform::services
