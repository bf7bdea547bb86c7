#pragma once
// A native host for tests: records every payload and answers as the test says: at once (queued
// for the next input step), later on demand, or never. Answering a cancelled call delivers
// nothing, as a late host answer to a closed panel must.
#include "platform/services/NativeHost.h"

#include <optional>
#include <vector>

namespace platform::services {

class FakeNativeHost : public NativeHost {
public:
    [[nodiscard]] NativeCall sendVex(std::string_view json, Answer onAnswer) override;

    /// Every later call is answered with this text at the next input step; nullopt: only
    /// answer() answers.
    void setAutoAnswer(std::optional<std::string> result) { m_autoAnswer = std::move(result); }
    /// Later calls are refused by the bridge with this error (empty: accepted again).
    void setRefuseCalls(std::string error) { m_refuse = std::move(error); }

    /// The payloads sent, in order.
    const std::vector<std::string>& getPayloads() const { return m_payloads; }
    /// Calls not yet answered (cancelled ones included: the host does not know).
    std::size_t getUnansweredCount() const;
    /// Queues the answer to call `index` (in send order); false when there is no such
    /// unanswered call. Delivery still skips a call whose token was cancelled.
    bool answer(std::size_t index, std::string result);
    /// Answers the oldest unanswered call.
    bool answerOldest(std::string result);
    bool answerNewest(std::string result);

private:
    struct Call {
        AnswerChannel channel;
        Answer onAnswer;
        bool answered = false;
    };
    std::vector<std::string> m_payloads;
    std::vector<Call> m_calls;
    std::optional<std::string> m_autoAnswer;
    std::string m_refuse;
};

} // namespace platform::services
