#pragma once
// The caller's hold on a service request whose answer comes later (a payment, a video, a login).
// Destroying or cancelling the token makes a later answer go nowhere, so a panel closed before
// its answer is never called back. Answers arrive through AnswerChannel, never inside the call
// that made the request.
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace platform::services {

namespace detail {
struct RequestState {
    bool cancelled = false;
    bool finished = false;
};
} // namespace detail

class [[nodiscard]] RequestToken {
public:
    /// An inert token: nothing to cancel (a request that was never made).
    RequestToken() = default;
    explicit RequestToken(std::shared_ptr<detail::RequestState> state) : m_state(std::move(state)) {}
    RequestToken(RequestToken&&) noexcept = default;
    RequestToken& operator=(RequestToken&& other) noexcept;
    RequestToken(const RequestToken&) = delete;
    RequestToken& operator=(const RequestToken&) = delete;
    ~RequestToken() { cancel(); }

    /// No answer is delivered from now on. A no-op once answered, cancelled or detached.
    void cancel();
    /// Lets the answer come with no way to cancel it (fire-and-forget calls).
    void detach() { m_state.reset(); }
    /// True until the request is cancelled or its last answer has been delivered.
    bool isPending() const;

private:
    std::shared_ptr<detail::RequestState> m_state;
};

/// The service's side of one request: queues its answers for the main thread.
class AnswerChannel {
public:
    /// A new request: the token goes to the caller, the channel stays with the service.
    static std::pair<RequestToken, AnswerChannel> open();

    /// Queues fn for the next input step on the main thread (core's MainQueue); it runs only if
    /// the request is still pending then. `last` marks the request answered after fn.
    /// Posting is safe from any thread; the cancel test runs on the main thread.
    /// `what` names the answer in the log if it throws.
    void post(std::function<void()> fn, bool last = true, std::string what = "service answer") const;
    /// True once the caller cancelled (or dropped) its token. Main thread only.
    bool isCancelled() const;

private:
    explicit AnswerChannel(std::shared_ptr<detail::RequestState> state) : m_state(std::move(state)) {}
    std::shared_ptr<detail::RequestState> m_state;
};

} // namespace platform::services
