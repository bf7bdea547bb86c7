/*
 * Records each JSON payload and keeps a channel for each accepted call, through which answer posts
 * the result. The other answering methods only choose an index and pass it to answer, which lets a
 * call be answered once.
 */
#include "platform/services/FakeNativeHost.h"

#include <algorithm>

namespace platform::services {

NativeCall FakeNativeHost::sendVex(std::string_view json, Answer onAnswer)
{
    m_payloads.emplace_back(json);
    // A refused call is in m_payloads but not in m_calls, so the indexes can differ: after one
    // refusal, the second payload belongs to call 0.
    if (!m_refuse.empty())
        return {RequestToken(), false, m_refuse};
    auto [token, channel] = AnswerChannel::open();
    m_calls.push_back({std::move(channel), std::move(onAnswer)});
    if (m_autoAnswer)
        answer(m_calls.size() - 1, *m_autoAnswer);
    return {std::move(token), true, {}};
}

std::size_t FakeNativeHost::getUnansweredCount() const
{
    return static_cast<std::size_t>(std::count_if(m_calls.begin(), m_calls.end(), [](const Call& c) { return !c.answered; }));
}

bool FakeNativeHost::answer(std::size_t index, std::string result)
{
    if (index >= m_calls.size() || m_calls[index].answered)
        return false;
    Call& call = m_calls[index];
    // Answered calls are flagged, not erased, so indexes stay valid.
    call.answered = true;
    call.channel.post([onAnswer = call.onAnswer, result = std::move(result)] {
        if (onAnswer)
            onAnswer(result);
    });
    return true;
}

bool FakeNativeHost::answerOldest(std::string result)
{
    auto it = std::find_if(m_calls.begin(), m_calls.end(), [](const Call& c) { return !c.answered; });
    return it != m_calls.end() && answer(static_cast<std::size_t>(it - m_calls.begin()), std::move(result));
}

bool FakeNativeHost::answerNewest(std::string result)
{
    auto it = std::find_if(m_calls.rbegin(), m_calls.rend(), [](const Call& c) { return !c.answered; });
    // Turns a reverse iterator into an index: with three calls and the last one answered, rend -
    // it is 2, giving index 1.
    return it != m_calls.rend() && answer(static_cast<std::size_t>(m_calls.rend() - it - 1), std::move(result));
}

} // namespace platform::services
